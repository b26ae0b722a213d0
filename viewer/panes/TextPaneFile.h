#pragma once
// A file as the text pane shows it: its first bytes, converted to text.
// Shared by the Qt pane and the scenario driver's, so both show the same.

#include "platform/fs/FileSystem.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace viewer::textpane {

// The text pane reads no more than this of a file, so that a huge file
// cannot stall the window; a longer file shows its head only.
inline constexpr std::size_t kLargestText = 16 * 1024 * 1024;

struct TextPaneFile {
    std::string text;   // UTF-8
    bool head = false;  // the file goes on beyond kLargestText bytes
};

// The file's text, or nothing when it cannot be read.
std::optional<TextPaneFile> ReadTextPaneFile(const platform::IFileSystem& fs, std::string_view path);

}  // namespace viewer::textpane
