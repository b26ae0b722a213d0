#pragma once
// Text rules of the main window: the title marquee, the settings file's lines and the word-processor text.

#include <optional>
#include <string>
#include <string_view>

namespace viewer {

// The title moved left by one character: its first character goes to its
// end. Characters are UTF-8 sequences, so a Cyrillic name scrolls whole.
std::string RotateLeft(std::string_view title);

// The three lines of setting.ini: last file, folder, drive.
struct SettingsLines {
    std::string file, folder, drive;
    // False when the file has fewer than three lines; the missing ones are empty.
    bool complete = false;
};

// Lines end at CR LF, LF or a lone CR. A line longer than kMaxSettingsLine
// bytes is cut there: no path is that long, and the rest is not a path.
inline constexpr std::size_t kMaxSettingsLine = 32768;
SettingsLines ParseSettings(std::string_view bytes);
// Each line followed by CR LF.
std::string FormatSettings(std::string_view file, std::string_view folder, std::string_view drive);

// The text a word-processor document shows: its bytes from offset 2560 up
// to, not including, its last byte, read as UTF-16LE (an odd byte at the
// end dropped), returned as UTF-8. Empty for files of 2561 bytes or fewer.
std::string WordDocumentText(std::string_view bytes);

}  // namespace viewer
