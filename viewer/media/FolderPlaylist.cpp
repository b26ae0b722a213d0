/*
 * Builds the lines added to the playlist from a folder and its file names. A single name is always
 * added as it stands. With more names, only those with a listed ending are added, each as an
 * upper-cased full path.
 */
#include "viewer/media/FolderPlaylist.h"

#include "kernel/LetterCase.h"

namespace viewer::media {

bool HasPlaylistEnding(std::string_view name) {
    for (std::string_view ending : kPlaylistEndings) {
        // ends_with is case-sensitive, so "x.Mp3" matches no listed ending.
        if (name.ends_with(ending)) return true;
    }
    return false;
}

// With folder C:\Music and names {"a.mp3", "b.txt"} only "C:\MUSIC\A.MP3" results; with {"b.txt"}
// alone, "C:\Music\b.txt".
std::vector<std::string> FolderPlaylistLines(std::string_view folder, const std::vector<std::string>& names) {
    const auto line = [folder](std::string_view name) {
        std::string path(folder);
        path += '\\';
        path += name;
        return path;
    };
    std::vector<std::string> lines;
    if (names.size() == 1) {
        lines.push_back(line(names.front()));
        return lines;
    }
    for (const std::string& name : names) {
        if (HasPlaylistEnding(name)) lines.push_back(kernel::ToUpper(line(name)));
    }
    return lines;
}

}  // namespace viewer::media
