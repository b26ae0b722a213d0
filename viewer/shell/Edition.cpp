/*
 * Holds the two editions' data tables and the lookups on them. TraitsOf hands out one of two
 * constant objects, so the reference it returns stays valid for the whole run.
 */
#include "viewer/shell/Edition.h"

#include "platform/forms/Control.h"

#include <algorithm>

namespace viewer {
namespace {

constexpr std::string_view kReducedComponents[] = {
    "ieframe.oca", "Gif89.dll", "Gif89.oca", "ieframe.dll",  "flash.ocx",
    "MCI32.DEP",   "MCI32.oca", "MCI32.ocx", "RICHTX32.DEP", "RICHTX32.ocx"};

constexpr std::string_view kReducedAbsent[] = {"PDF1",     "DjVu1",  "Label8", "cmdRead", "List1",
                                               "LSTcLear", "LstDel", "LstNext", "LstPrev", "Timer2",
                                               "ScreenShot"};

// The left column without the drive-type line.
constexpr ControlPlace kReducedPlaces[] = {
    {"Drive1", 0, 48, 266, 24},    {"Dir1", 0, 72, 266, 231},      {"FULL", 0, 303, 89, 25},
    {"Command4", 0, 303, 89, 25},  {"Command2", 0, 303, 89, 25},   {"Command3", 89, 303, 89, 25},
    {"Command7", 178, 303, 89, 25}, {"File1", 0, 328, 266, 288},
};

constexpr std::string_view kFullWindows[] = {"FullImage", "FullFLASH", "FULLPDF", "About", "zakladkiFrm"};
constexpr std::string_view kReducedWindows[] = {"FullImage", "FullFLASH", "About"};

// Fields in declaration order: edition, title, colour, status interval in milliseconds,
// components, absent controls, changed places, windows, last-file memory.
constexpr EditionTraits kFull{Edition::Full,   kInitialTitle, platform::forms::kColorBlack, 500, kComponents, {}, {},
                              kFullWindows,    true};
constexpr EditionTraits kReduced{Edition::Reduced, "Вьювер",          platform::forms::kSystemInactiveBorder, 1000, kReducedComponents,
                                 kReducedAbsent,   kReducedPlaces,   kReducedWindows,       false};

}  // namespace

// A control is present unless it is listed as absent, so the full edition, with an empty list, has
// every control.
bool EditionTraits::Has(std::string_view control) const {
    return std::find(absentControls.begin(), absentControls.end(), control) == absentControls.end();
}

// The main window is in neither list; Application::Load finds it already open before asking. For
// example, "FULLPDF" is in the full list only, so the reduced program cannot load it.
bool EditionTraits::HasWindow(std::string_view window) const {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

const EditionTraits& TraitsOf(Edition edition) { return edition == Edition::Reduced ? kReduced : kFull; }

}  // namespace viewer
