// The lines the folder-to-playlist command appends.
#include "viewer/media/FolderPlaylist.h"

#include <gtest/gtest.h>

namespace viewer::media {
namespace {

TEST(FolderPlaylistTest, EndingsMatchExactlyOverTheirOwnLength) {
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"a.mp3", true},    {"a.MP3", true},    {"a.Mp3", false},   {"a.mP3", false},
        {"a.QT", true},     {"a.qt", true},     {"a.Qt", false},    {"a.au", true},
        {"a.aiff", true},   {"a.MPV2", true},   {"a.Mpv2", false},  {"a.flv", true},
        {"a.FLV", false},   {"a.3gp", true},    {"a.3GP", false},   {"a.wms", true},
        {"a.WMS", false},   {"a.wmz", true},    {"a.WMZ", false},   {"a.midi", true},
        {"a.MIDI", true},   {"a.wav", true},    {"a.WAV", true},    {"a.txt", false},
        {"amp3", true},     {"mp3", true},      // no dot needed in front
        {"a.m3u", false},   {"a.M3U", false},   // the dispatcher's list has these, this one not
        {"a.mkv", false},   {"", false},        {"a.mp3 ", false},
        {"clip.wm", true},  {"clip.WM", true},  {"clip.Wm", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasPlaylistEnding(c.name), c.matches) << c.name;
}

TEST(FolderPlaylistTest, EveryListedEndingMatchesAndItsOtherCaseFormsDoNot) {
    for (std::string_view ending : kPlaylistEndings) {
        EXPECT_TRUE(HasPlaylistEnding("x." + std::string(ending))) << ending;
        // A mixed-case form (first letter flipped) is never in the list.
        std::string mixed(ending);
        mixed[0] = static_cast<char>(std::isupper(static_cast<unsigned char>(mixed[0])) ? std::tolower(mixed[0])
                                                                                          : std::toupper(mixed[0]));
        if (mixed.size() > 1 && mixed != ending && !std::isdigit(static_cast<unsigned char>(ending[0])))
            EXPECT_FALSE(HasPlaylistEnding("x." + mixed)) << mixed;
    }
}

TEST(FolderPlaylistTest, LinesForAFolder) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* folder;
        Lines names;
        Lines lines;
    } cases[] = {
        {"C:\\Music", {}, {}},
        // One entry: appended as it is, whatever its kind.
        {"C:\\Music", {"Notes.txt"}, {"C:\\Music\\Notes.txt"}},
        {"C:\\Music", {"Song.Mp3"}, {"C:\\Music\\Song.Mp3"}},
        // More: only the matching ones, in upper case, in list order.
        {"C:\\Music",
         {"b.mp3", "Notes.txt", "a.Mp3", "c.WAV", "clip.avi"},
         {"C:\\MUSIC\\B.MP3", "C:\\MUSIC\\C.WAV", "C:\\MUSIC\\CLIP.AVI"}},
        // Endings are compared over their own length: "aifc" and "midi" are
        // endings of their own, not "aif" or "mid" with a letter more.
        {"C:\\Music", {"x.aifc", "y.midi", "z.aifcx"}, {"C:\\MUSIC\\X.AIFC", "C:\\MUSIC\\Y.MIDI"}},
        // At a drive's root the folder already ends in "\": two in a row.
        {"C:\\", {"a.mp3", "b.mp3"}, {"C:\\\\A.MP3", "C:\\\\B.MP3"}},
        {"C:\\", {"only.txt"}, {"C:\\\\only.txt"}},
        // Cyrillic names are upper-cased too.
        {"C:\\Музыка", {"песня.mp3", "x.txt"}, {"C:\\МУЗЫКА\\ПЕСНЯ.MP3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderPlaylistLines(c.folder, c.names), c.lines) << c.folder;
}

}  // namespace
}  // namespace viewer::media
