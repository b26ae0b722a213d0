#pragma once
// Small media files made in memory, for tests that play real sound and
// film without shipping binary files.

#include <cstdint>
#include <string>

namespace testsupport {

// A WAV file: mono 16-bit PCM at 8000 samples a second, a 440 Hz tone
// lasting `milliseconds`.
std::string MakeWav(int milliseconds);

// An uncompressed AVI film of `frames` frames of w x h pixels at 10 frames
// a second, every pixel of colour 0xRRGGBB.
std::string MakeAvi(int width, int height, int frames, std::uint32_t rgb);

}  // namespace testsupport
