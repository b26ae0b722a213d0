/*
 * Rotates a title by one UTF-8 character, splits settings bytes into at most three lines and joins
 * them back with CR LF, and reads a word-processor file's UTF-16LE body out as UTF-8. The
 * functions share no state.
 */
#include "viewer/shell/TextRules.h"

#include "kernel/Utf16.h"
#include "kernel/Utf8.h"

namespace viewer {

std::string RotateLeft(std::string_view title) {
    if (title.empty()) return {};
    // The first character's byte length decides the cut, so "abc" becomes "bca".
    const std::size_t len = kernel::NextUtf8(title, 0).length;  // a stray byte moves on its own
    std::string out(title.substr(len));
    out += title.substr(0, len);
    return out;
}

SettingsLines ParseSettings(std::string_view bytes) {
    SettingsLines lines;
    std::string* targets[] = {&lines.file, &lines.folder, &lines.drive};
    std::size_t at = 0;
    int read = 0;
    while (read < 3 && at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        std::size_t lineEnd = end == std::string_view::npos ? bytes.size() : end;
        *targets[read] = std::string(bytes.substr(at, std::min(lineEnd - at, kMaxSettingsLine)));
        ++read;
        if (end == std::string_view::npos) {
            at = bytes.size();
        } else {
            at = end + 1;
            // A CR LF pair counts as one ending, so "a\r\nb" gives file "a" and folder "b", with
            // complete false.
            if (bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
        }
    }
    lines.complete = read == 3;
    return lines;
}

std::string FormatSettings(std::string_view file, std::string_view folder, std::string_view drive) {
    std::string out;
    for (std::string_view line : {file, folder, drive}) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string WordDocumentText(std::string_view bytes) {
    constexpr std::size_t kStart = 2560;
    // The body runs from offset 2560 up to, not including, the last byte; 2565 bytes give a
    // four-byte body, two UTF-16 units.
    if (bytes.size() <= kStart + 1) return {};
    const std::string_view body = bytes.substr(kStart, bytes.size() - 1 - kStart);
    return *kernel::Utf16ToUtf8(kernel::Utf16Units(body, kernel::ByteOrder::LittleEndian), kernel::BadText::Replace);
}

}  // namespace viewer
