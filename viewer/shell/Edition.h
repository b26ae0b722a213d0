#pragma once
// The two programs built from this tree: the full viewer and the reduced
// one, which has the same main window with fewer panes, menus and windows.
// Everything in which the reduced program differs by data is listed here,
// once; the handlers ask the edition where it differs by behaviour.

#include <cstdint>
#include <span>
#include <string_view>

namespace viewer {

enum class Edition { Full, Reduced };

inline constexpr std::string_view kInitialTitle = "Вьювер   ";

// The support files the full program's panes need, copied into the system
// folder at start.
inline constexpr std::string_view kComponents[] = {
    "ieframe.oca", "Gif89.dll", "Gif89.oca",    "ieframe.dll", "flash.oca",
    "flash.ocx",   "MCI32.DEP", "MCI32.ocx",    "RICHTX32.DEP", "RICHTX32.ocx"};

struct ControlPlace {
    std::string_view name;
    int left, top, width, height;
};

struct EditionTraits {
    Edition edition;
    std::string_view title;     // the main window's title at start
    std::int64_t backColor;     // of the main window
    int statusInterval;         // Timer1's, in milliseconds
    // The support files the start-up copies into the system folder, in order.
    std::span<const std::string_view> components;
    // Controls of the main window the program does not have.
    std::span<const std::string_view> absentControls;
    // Places that differ from the full program's.
    std::span<const ControlPlace> places;
    // Windows besides the main one the program has.
    std::span<const std::string_view> windows;
    // The program remembers its last file in setting.ini, brings it back
    // and runs the drive change at start.
    bool remembersLastFile;

    bool Has(std::string_view control) const;
    bool HasWindow(std::string_view window) const;
};

const EditionTraits& TraitsOf(Edition edition);

}  // namespace viewer
