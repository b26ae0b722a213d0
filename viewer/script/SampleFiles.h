#pragma once
// Small picture files made in memory, for scenarios and tests that need
// real pictures without shipping binary files.

#include <string>

namespace viewer::script {

// A 24-bit Windows bitmap of w x h pixels, all one colour.
std::string MakeBmp(int w, int h);
// A GIF of w x h pixels, all one colour (Qt writes no GIF of its own).
std::string MakeGif(int w, int h);
// A placeable Windows metafile whose box is w x h pixels at 96 an inch.
std::string MakeWmf(int w, int h);

}  // namespace viewer::script
