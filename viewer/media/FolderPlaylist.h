#pragma once
// Which lines the command "add every audio/video file of the folder to the
// playlist" appends, for the file list's entries in list order.

#include <string>
#include <string_view>
#include <vector>

namespace viewer::media {

// The endings a file name is tested against, in the order they are tested.
// Compared exactly, letter case included, over their own length: no dot is
// needed in front, and only the case forms listed match.
inline constexpr std::string_view kPlaylistEndings[] = {
    "flv",  "amr",  "AMR",  "MP4",  "mp4",  "3gp",  "MPEG", "mpeg", "MPG",  "mpg",  "vob",  "VOB",  "QT",
    "qt",   "MOV",  "mov",  "wms",  "wmz",  "IVF",  "ivf",  "CDA",  "cda",  "SND",  "snd",  "AU",   "au",
    "AIFC", "aifc", "AIFF", "aiff", "AIF",  "aif",  "RMI",  "rmi",  "mpv2", "MPV2", "MPE",  "mpe",  "MPA",
    "mpa",  "MP2",  "mp2",  "ogg",  "OGG",  "AVI",  "avi",  "WMD",  "wmd",  "WMX",  "wmx",  "WPL",  "wpl",
    "WVX",  "wvx",  "wax",  "WAX",  "ASX",  "asx",  "asf",  "ASF",  "wma",  "WMA",  "wmv",  "WMV",  "wm",
    "WM",   "KAR",  "kar",  "mp3",  "MP3",  "WAV",  "wav",  "mid",  "MID",  "midi", "MIDI"};

bool HasPlaylistEnding(std::string_view name);

// One entry: folder, "\" and the name as they are, whatever its kind.
// More: every entry with a playlist ending, as folder, "\" and name in upper
// case. None: nothing. The "\" is put in even after a folder that ends in
// one (the root of a drive), as the lines have always been written.
std::vector<std::string> FolderPlaylistLines(std::string_view folder, const std::vector<std::string>& names);

}  // namespace viewer::media
