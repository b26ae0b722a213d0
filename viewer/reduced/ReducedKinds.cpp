/*
 * Holds the reduced program's eight file kinds as one constant table. Each row gives a kind,
 * whether its endings are tested against the file's name or the path label, and the endings that
 * select it. ReducedKinds hands out the table in order, and Matches tests one row. Endings are
 * compared exactly, so each ending is listed in every letter case it should accept: "jpeg" and
 * "JPEG" match, but "Jpeg" matches no row.
 */
#include "viewer/reduced/ReducedKinds.h"

#include "viewer/shell/FileKinds.h"

namespace viewer {
namespace {

// "png" belongs to the animated kind and not to kPicture, so a PNG file goes to the Gif pane
// rather than to the picture presentation.
constexpr std::string_view kAnimated[] = {"GIF", "gif", "png", "PNG"};
constexpr std::string_view kBatch[] = {"bat", "BAT"};
constexpr std::string_view kProgram[] = {"exe", "EXE"};
constexpr std::string_view kWeb[] = {"html", "htm", "HTM", "HTML"};
constexpr std::string_view kPicture[] = {"bmp", "JPG", "BMP", "jpg", "jpeg", "JPEG"};
constexpr std::string_view kAudioVideo[] = {
    "QT",   "qt",   "MOV",  "mov",  "wms",  "wmz",  "IVF",  "ivf",  "CDA",  "cda",  "SND",  "snd",
    "AU",   "au",   "AIFC", "aifc", "AIFF", "aiff", "AIF",  "aif",  "RMI",  "rmi",  "M3U",  "m3u",
    "mpv2", "MPV2", "MPE",  "mpe",  "MPA",  "mpa",  "MP2",  "mp2",  "ogg",  "OGG",  "MPEG", "mpeg",
    "MPG",  "mpg",  "AVI",  "avi",  "WMD",  "wmd",  "WMX",  "wmx",  "WPL",  "wpl",  "WVX",  "wvx",
    "wax",  "WAX",  "ASX",  "asx",  "asf",  "ASF",  "wma",  "WMA",  "wmv",  "WMV",  "wm",   "WM",
    "KAR",  "kar",  "mp3",  "MP3",  "WAV",  "wav",  "mid",  "MID",  "midi", "MIDI"};
constexpr std::string_view kText[] = {"txt", "TXT", "frm", "FRM", "LOG", "log",
                                      "ini", "INI", "inf", "INF", "rtf", "RTF"};
constexpr std::string_view kFlash[] = {"swf", "SWF"};

// Order matters. ReducedFileSelection walks these rows in this order and rewrites the path label
// just before the WebPage row. The AudioVideo and Text rows come after it, so the label they test
// is already rewritten.
constexpr ReducedKindRow kRows[] = {
    {ReducedKind::AnimatedPicture, ReducedTested::Name, kAnimated},
    {ReducedKind::BatchFile, ReducedTested::Name, kBatch},
    {ReducedKind::Program, ReducedTested::Name, kProgram},
    {ReducedKind::WebPage, ReducedTested::Name, kWeb},
    {ReducedKind::Picture, ReducedTested::Name, kPicture},
    {ReducedKind::AudioVideo, ReducedTested::PathLabel, kAudioVideo},
    {ReducedKind::Text, ReducedTested::PathLabel, kText},
    {ReducedKind::FlashMovie, ReducedTested::Name, kFlash},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const ReducedKindRow> ReducedKinds() { return kRows; }

bool Matches(const ReducedKindRow& row, std::string_view text) {
    // Stops at the first ending that matches. A row with no endings never matches.
    for (std::string_view ending : row.endings) {
        if (HasEnding(text, ending, EndingMode::Exact)) return true;
    }
    return false;
}

}  // namespace viewer
