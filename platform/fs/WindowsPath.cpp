/*
 * Maps host file names to Windows names and back, and turns the kernel's path normalisation errors
 * into file system errors. On the way out, each refused byte becomes the code point U+F000 plus
 * that byte. On the way back, the text is decoded as UTF-8 and only those code points are
 * reversed; all other bytes are copied as they are.
 */
#include "platform/fs/WindowsPath.h"

#include <algorithm>
#include <utility>

#include "kernel/Utf8.h"
#include "kernel/WindowsPathRules.h"

namespace platform {

namespace {

using kernel::AppendUtf8;
using kernel::DecodeUtf8;

// Base of the private-use range: a refused byte b is shown as U+F000 + b, e.g. ':' (0x3A) becomes
// U+F03A, which takes three UTF-8 bytes.
constexpr char32_t kPrivateBase = 0xF000;

}  // namespace

std::string HostNameToWindows(std::string_view hostName) {
    // Most names hold no character to replace and are taken as they are.
    if (std::none_of(hostName.begin(), hostName.end(),
                     [](char ch) { return ch != 0 && kernel::IsRefusedInWindowsName(ch); }))
        return std::string(hostName);
    std::string out;
    out.reserve(hostName.size());
    for (const char ch : hostName) {
        const auto c = static_cast<unsigned char>(ch);
        // NUL is excluded from the mapping here as in the fast path above, so a NUL byte is copied
        // as it is.
        if (c != 0 && kernel::IsRefusedInWindowsName(ch))
            AppendUtf8(out, kPrivateBase + c);
        else
            out += ch;
    }
    return out;
}

std::string WindowsNameToHost(std::string_view windowsName) {
    std::string out;
    out.reserve(windowsName.size());
    std::size_t i = 0;
    while (i < windowsName.size()) {
        char32_t c;
        // A returned length of 0 is treated as one raw byte copied unchanged, so the loop always
        // moves forward and malformed input passes through.
        const std::size_t length = DecodeUtf8(windowsName, i, c);
        // Never a '/': that would split the host name.
        if (length == 3 && c > kPrivateBase && c < kPrivateBase + 0x80 && c != kPrivateBase + '/' &&
            kernel::IsRefusedInWindowsName(static_cast<char>(c - kPrivateBase))) {
            // Only code points strictly between U+F000 and U+F080 whose byte is refused map back,
            // so U+F000 itself is never turned into a NUL.
            out += static_cast<char>(c - kPrivateBase);
        } else {
            out.append(windowsName.substr(i, length == 0 ? 1 : length));
        }
        i += length == 0 ? 1 : length;
    }
    return out;
}

WindowsPathResult ParseWindowsPath(std::string_view text) {
    kernel::NormalisedWindowsPath normalised = kernel::NormaliseWindowsPath(text);
    WindowsPathResult result{std::move(normalised.path), FsError::None};
    // InvalidName keeps its meaning and NoDrive is reported as PathNotFound; the normalised path
    // is returned even when an error is set.
    switch (normalised.error) {
    case kernel::WindowsPathError::None: break;
    case kernel::WindowsPathError::InvalidName: result.error = FsError::InvalidName; break;
    case kernel::WindowsPathError::NoDrive: result.error = FsError::PathNotFound; break;
    }
    return result;
}

}  // namespace platform
