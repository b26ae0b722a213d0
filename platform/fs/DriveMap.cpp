/*
 * Turns the VIEWER_DRIVES variable or the drives file into drive entries, falling back to a
 * default C: and Z: map. Both parsers split their input into numbered entries and cut out a
 * letter, a folder and a label. They hand these to AddEntry, which applies the shared checks and
 * either appends a DriveEntry or records an error. LoadDriveMap tries the sources in order, turns
 * each parse error into a message naming its source, and keeps the first source that yields a
 * drive, sorted by letter.
 */
#include "platform/fs/DriveMap.h"
#include "kernel/Trim.h"
#include "kernel/AsciiCase.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform {

namespace {

constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxLabel = 32;

// Dropping '\r' as well lets files with CRLF line ends parse.
std::string_view Trim(std::string_view s) { return kernel::Trim(s, " \t\r"); }

// Any byte below 0x20, tab included; the bytes of UTF-8 sequences are 0x80 or more and pass.
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Shared checks of one entry; adds it or an error.
void AddEntry(DriveMapParse& out, int line, char letter, std::string_view folder, std::string_view label,
              const std::string& home) {
    // Each entry yields at most one error: the first failing check returns, and the entry is left
    // out.
    const auto error = [&](std::string message) { out.errors.push_back({line, std::move(message)}); };
    letter = kernel::AsciiUpper(letter);
    if (!kernel::IsAsciiLetter(letter)) return error("a drive letter A to Z is expected");
    if (folder.empty()) return error(std::string("no host folder for drive ") + letter + ":");
    if (HasControl(folder)) return error("control characters in the host folder");
    std::string path(folder);
    // Only a lone "~" or a "~/" prefix is expanded: with home "/home/me", "~/win" becomes
    // "/home/me/win", while "~x" stays as it is and fails the absolute check.
    if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        if (home.empty()) return error("\"~\" used but HOME is not set");
        path = home + path.substr(1);
    }
    if (path[0] != '/') return error("the host folder \"" + path + "\" is not absolute");
    if (HasControl(label)) return error("control characters in the label");
    if (label.size() > kMaxLabel) return error("the label is longer than 32 bytes");
    // A later entry for a letter already present is refused, so the first one wins.
    for (const auto& drive : out.drives)
        if (drive.letter == letter) return error(std::string("drive ") + letter + ": is given twice");
    DriveEntry entry;
    entry.letter = letter;
    // lexically_normal resolves "." and ".." in the text only, without looking at the disk.
    entry.hostRoot = std::filesystem::path(path).lexically_normal();
    entry.label = std::string(label);
    out.drives.push_back(std::move(entry));
}

std::string HomeFolder(const GetEnvFunction& getEnv) {
    if (auto home = getEnv("HOME"); home && !home->empty()) return *home;
    return {};
}

std::filesystem::path XdgFolder(const GetEnvFunction& getEnv, const char* variable, const char* fallback) {
    // The variable is used only when it holds an absolute path; otherwise the home-based fallback
    // applies.
    if (auto value = getEnv(variable); value && !value->empty() && (*value)[0] == '/') return *value;
    std::string home = HomeFolder(getEnv);
    if (home.empty()) {
        // No HOME: the account's home folder, else a folder of this user in /tmp.
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
        if (home.empty()) home = "/tmp/viewer-" + std::to_string(::getuid());
    }
    return std::filesystem::path(home) / fallback;
}

void SortByLetter(std::vector<DriveEntry>& drives) {
    std::sort(drives.begin(), drives.end(), [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
}

}  // namespace

DriveMapParse ParseDriveMapFile(std::string_view text, const std::string& home) {
    DriveMapParse out;
    // A UTF-8 byte order mark at the start is skipped.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts, and a final newline adds no empty line,
        // since the loop stops at the end. Every line is numbered, skipped ones too, so error
        // numbers match the file's lines.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (line.size() > kMaxLine) {
            out.errors.push_back({number, "the line is too long"});
            continue;
        }
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.size() < 2 || line[1] != ':') {
            out.errors.push_back({number, "expected \"X: HOSTDIR [LABEL]\""});
            continue;
        }
        const char letter = line[0];
        std::string_view rest = line.substr(2);
        // "C:/x" is refused here, while "C:" alone reaches AddEntry with no folder and is reported
        // there.
        if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') {
            out.errors.push_back({number, "a blank is expected after the drive letter and colon"});
            continue;
        }
        rest = Trim(rest);
        std::string_view folder;
        // A quoted folder runs to the next quote, with no escapes, so it may hold blanks: in D:
        // "/media/my disc" Disk, the folder is /media/my disc and the label is Disk.
        if (!rest.empty() && rest[0] == '"') {
            const std::size_t close = rest.find('"', 1);
            if (close == std::string_view::npos) {
                out.errors.push_back({number, "the closing quote of the host folder is missing"});
                continue;
            }
            folder = rest.substr(1, close - 1);
            rest = rest.substr(close + 1);
            if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') {
                out.errors.push_back({number, "a blank is expected after the quoted host folder"});
                continue;
            }
        } else {
            // Unquoted, the folder ends at the first blank, and the rest of the line becomes the
            // label.
            std::size_t blank = rest.find_first_of(" \t");
            if (blank == std::string_view::npos) blank = rest.size();
            folder = rest.substr(0, blank);
            rest = rest.substr(blank);
        }
        AddEntry(out, number, letter, folder, Trim(rest), home);
    }
    return out;
}

DriveMapParse ParseDriveMapVariable(std::string_view text, const std::string& home) {
    DriveMapParse out;
    int number = 0;
    std::size_t start = 0;
    // Using <= also handles the entry after the last ';', so a trailing ';' yields one empty
    // entry, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view entry = Trim(text.substr(start, end - start));
        start = end + 1;
        ++number;
        // Empty entries still take a number: in "C=/a;;D=/b" the D entry is number 3.
        if (entry.empty()) continue;
        if (entry.size() < 2 || entry[1] != '=') {
            out.errors.push_back({number, "expected LETTER=HOSTDIR or LETTER=HOSTDIR|LABEL"});
            continue;
        }
        std::string_view folder = entry.substr(2);
        std::string_view label;
        // The label starts after the first '|'; both parts are trimmed.
        if (const std::size_t bar = folder.find('|'); bar != std::string_view::npos) {
            label = Trim(folder.substr(bar + 1));
            folder = folder.substr(0, bar);
        }
        AddEntry(out, number, entry[0], Trim(folder), label, home);
    }
    return out;
}

// Unset gives nullopt; a variable set to the empty string gives an empty string.
std::optional<std::string> HostGetEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

DriveMap LoadDriveMap(const GetEnvFunction& getEnv) {
    DriveMap map;
    const std::string home = HomeFolder(getEnv);
    if (auto variable = getEnv("VIEWER_DRIVES"); variable && !Trim(*variable).empty()) {
        auto parsed = ParseDriveMapVariable(*variable, home);
        for (const auto& e : parsed.errors)
            map.messages.push_back("VIEWER_DRIVES, entry " + std::to_string(e.line) + ": " + e.message);
        if (!parsed.drives.empty()) {
            map.drives = std::move(parsed.drives);
            map.source = "VIEWER_DRIVES";
            SortByLetter(map.drives);
            return map;
        }
        // The variable's messages stay in the map while the file is tried next.
        map.messages.push_back("VIEWER_DRIVES gives no drive and is not used");
    }
    const auto file = XdgFolder(getEnv, "XDG_CONFIG_HOME", ".config") / "viewer" / "drives";
    std::error_code ec;
    // With the error_code form, a missing file or a failed status check returns false instead of
    // throwing, and the file is passed over.
    if (std::filesystem::is_regular_file(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        auto parsed = ParseDriveMapFile(text.str(), home);
        for (const auto& e : parsed.errors)
            map.messages.push_back(file.string() + ":" + std::to_string(e.line) + ": " + e.message);
        if (!parsed.drives.empty()) {
            map.drives = std::move(parsed.drives);
            map.source = file.string();
            SortByLetter(map.drives);
            return map;
        }
        map.messages.push_back(file.string() + " gives no drive and is not used");
    }
    map.source = "default";
    // Only the default map sets emulatedWindows, which DefaultDriveMap takes as the sign to create
    // the folder; nothing is created here. C and Z are pushed in letter order, so no sort is
    // needed.
    map.emulatedWindows = XdgFolder(getEnv, "XDG_DATA_HOME", ".local/share") / "viewer" / "C";
    map.drives.push_back(DriveEntry{'C', map.emulatedWindows, ""});
    map.drives.push_back(DriveEntry{'Z', "/", ""});
    return map;
}

bool PrepareEmulatedWindows(const std::filesystem::path& root, std::string* message) {
    for (const char* sub : {"Windows/system32", "Temp", "Program Files"}) {
        std::error_code ec;
        std::filesystem::create_directories(root / sub, ec);
        // An error is ignored when the folder exists anyway; the first real failure stops the
        // loop.
        if (ec && !std::filesystem::is_directory(root / sub)) {
            if (message != nullptr) *message = "cannot create " + (root / sub).string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace platform
