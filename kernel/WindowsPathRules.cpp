#include "kernel/WindowsPathRules.h"

#include "kernel/AsciiCase.h"

namespace kernel {

bool EndsWithPathSeparator(std::string_view path) { return !path.empty() && IsPathSeparator(path.back()); }

char DriveLetterOf(std::string_view path) {
    if (path.size() < 2 || path[1] != ':' || !IsAsciiLetter(path[0])) return 0;
    return AsciiUpper(path[0]);
}

std::string JoinWindowsPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !IsPathSeparator(path.back())) path += '\\';
    path += name;
    return path;
}

WindowsPathSplit SplitWindowsPath(std::string_view path) {
    WindowsPathSplit split;
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos) {
        if (DriveLetterOf(path) == 0) {
            split.name = path;
            return split;
        }
        // "C:name": the folder is the drive's current folder.
        split.hasFolder = true;
        split.folder = path.substr(0, 2);
        split.name = path.substr(2);
        return split;
    }
    split.hasFolder = true;
    split.name = path.substr(sep + 1);
    const bool root = sep == 0 || (sep == 2 && DriveLetterOf(path) != 0);
    split.folder = path.substr(0, root ? sep + 1 : sep);
    return split;
}

}  // namespace kernel
