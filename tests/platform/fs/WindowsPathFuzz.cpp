// Windows path parsing, case folding and patterns on any bytes. Parsing the
// formatted form of a parsed path must give the same path again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/FileSystem.h"
#include "platform/fs/WindowsPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = platform::ParseWindowsPath(text);
    if (parsed.error == platform::FsError::None) {
        const std::string formatted = platform::FormatWindowsPath(parsed.path);
        const auto again = platform::ParseWindowsPath(formatted);
        if (again.error != platform::FsError::None || platform::FormatWindowsPath(again.path) != formatted)
            __builtin_trap();
    }
    // Every host name (no '/', no NUL, no private-use stand-in of its own)
    // survives the trip to Windows and back.
    if (text.find('/') == std::string_view::npos && text.find('\0') == std::string_view::npos &&
        text.find("\xEF\x80") == std::string_view::npos && text.find("\xEF\x81") == std::string_view::npos) {
        const std::string windows = platform::HostNameToWindows(text);
        if (!platform::IsValidWindowsName(windows) || platform::WindowsNameToHost(windows) != text) __builtin_trap();
    }
    const std::string folded = platform::FoldCase(text);
    if (platform::FoldCase(folded) != folded) __builtin_trap();
    // The first half as a name, the second as a pattern.
    const std::string_view name = text.substr(0, size / 2);
    const std::string_view pattern = text.substr(size / 2);
    const bool matches = platform::MatchesPattern(name, pattern);
    if (!name.empty() && name.find(';') == std::string_view::npos && !platform::MatchesPattern(name, "*"))
        __builtin_trap();
    (void)matches;
    return 0;
}
