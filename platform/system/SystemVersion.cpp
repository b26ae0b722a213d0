/*
 * Builds a SystemVersion from uname's release string and an os-release file. ParseKernelRelease
 * reads up to three dot-separated numbers; OsReleaseName prefers PRETTY_NAME to NAME after Unquote
 * strips quotes and escapes; Version falls back to uname's system name when no name was found.
 */
#include "platform/system/SystemVersion.h"

#include <sys/utsname.h>

#include <fstream>
#include <iterator>

namespace platform {
namespace {

// A number above this reads 0; the cap also keeps the accumulating value from overflowing.
constexpr int kMaxNumber = 1000000;
// Files longer than this are read only up to this many bytes.
constexpr std::size_t kMaxOsRelease = 64 * 1024;

// The value of KEY=VALUE, unquoted as the file's shell-like syntax writes it.
std::string Unquote(std::string_view value) {
    // Trailing carriage returns, spaces and tabs go first, so a CRLF line still shows its closing
    // quote.
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        const char quote = value.front();
        value = value.substr(1, value.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Only inside double quotes does a backslash escape the next character: "a\"b" gives
            // a"b, single quotes keep backslashes, and a final lone backslash stays.
            if (quote == '"' && value[i] == '\\' && i + 1 < value.size()) ++i;
            out.push_back(value[i]);
        }
        return out;
    }
    return std::string(value);
}

std::string ReadOsRelease() {
    // The first file that opens is used even if it names nothing; the second is read only when the
    // first cannot be opened.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::string text;
        text.resize(kMaxOsRelease);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // gcount shrinks the buffer to the bytes actually read.
        text.resize(static_cast<std::size_t>(in.gcount()));
        return text;
    }
    return {};
}

}  // namespace

void ParseKernelRelease(std::string_view release, SystemVersion& version) {
    int* fields[] = {&version.major, &version.minor, &version.build};
    std::size_t at = 0;
    for (int* field : fields) {
        *field = 0;
        // Example: "6.1.0-18-amd64" reads 6 and 1, then 0 stops at '-', giving 6.1.0.
        if (at >= release.size() || release[at] < '0' || release[at] > '9') {
            // The rest reads 0 too: "6" is 6.0.0, "6.x" is 6.0.0.
            at = release.size();
            continue;
        }
        long value = 0;
        while (at < release.size() && release[at] >= '0' && release[at] <= '9') {
            // Digits past the cap are still consumed, but the value stops growing and the field
            // reads 0.
            if (value <= kMaxNumber) value = value * 10 + (release[at] - '0');
            ++at;
        }
        *field = value > kMaxNumber ? 0 : static_cast<int>(value);
        // Anything but a dot after a number ends parsing, and the remaining fields stay 0.
        if (at < release.size() && release[at] == '.') ++at;
        else at = release.size();
    }
}

std::string OsReleaseName(std::string_view osRelease) {
    std::string pretty, name;
    std::size_t at = 0;
    while (at < osRelease.size()) {
        std::size_t end = osRelease.find('\n', at);
        if (end == std::string_view::npos) end = osRelease.size();
        std::string_view line = osRelease.substr(at, end - at);
        at = end + 1;
        // A key counts only at the start of a line; a later line with the same key replaces an
        // earlier one.
        if (line.rfind("PRETTY_NAME=", 0) == 0) pretty = Unquote(line.substr(12));
        else if (line.rfind("NAME=", 0) == 0) name = Unquote(line.substr(5));
    }
    return pretty.empty() ? name : pretty;
}

SystemVersion HostSystemVersion::Version() const {
    SystemVersion version;
    struct utsname names {};
    const bool known = uname(&names) == 0;
    if (known) ParseKernelRelease(names.release, version);
    version.name = OsReleaseName(ReadOsRelease());
    // The system name comes from uname only when neither os-release key gave a non-empty name.
    if (version.name.empty() && known) version.name = names.sysname;
    return version;
}

}  // namespace platform
