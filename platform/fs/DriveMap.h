#pragma once
// Which host folder each drive letter stands for.
//
// The default map:
//   C:  a per-user emulated Windows folder, $XDG_DATA_HOME/viewer/C
//       (~/.local/share/viewer/C when XDG_DATA_HOME is unset), created on
//       first use with Windows\system32, Temp and Program Files in it;
//   Z:  the whole host file system, "/".
//
// The map is replaced, as a whole, by
//   1. the environment variable VIEWER_DRIVES, when set and not empty:
//        VIEWER_DRIVES='C=/home/me/win;D=/media/cdrom|Диск;Z=/'
//      entries separated by ';', each LETTER=HOSTDIR with an optional
//      "|LABEL" after it;
//   2. otherwise the file $XDG_CONFIG_HOME/viewer/drives
//      (~/.config/viewer/drives), when it exists: one drive a line,
//        C: /home/me/win
//        D: "/media/my disc" Диск
//      a letter and a colon, the host folder (in double quotes when it
//      holds blanks), then the volume label, the rest of the line. Lines
//      starting with '#' and blank lines are skipped.
// Host folders must be absolute; "~" at their start stands for $HOME. A
// letter given twice keeps its first folder. Faulty entries are reported
// with their line (or entry) number and left out; a source that gives no
// drive at all is passed over for the next one.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

PLATFORM_API_BEGIN
namespace platform {

struct DriveMapError {
    int line = 0;              // line of the file or entry of the variable, from 1
    std::string message;
};

struct DriveMapParse {
    std::vector<DriveEntry> drives;   // in the order given
    std::vector<DriveMapError> errors;
};

// `home` replaces a leading "~"; when empty, "~" is an error.
DriveMapParse ParseDriveMapFile(std::string_view text, const std::string& home);
DriveMapParse ParseDriveMapVariable(std::string_view text, const std::string& home);

struct DriveMap {
    std::vector<DriveEntry> drives;           // in letter order
    std::string source;                       // "default", "VIEWER_DRIVES" or the file's path
    std::vector<std::string> messages;        // problems met while loading, one line each
    std::filesystem::path emulatedWindows;    // host folder of the default C:, empty for other maps
};

// Looks a variable up; the real one reads the process environment.
using GetEnvFunction = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> HostGetEnv(const std::string& name);

// Builds the map from the variable, the file or the defaults, in that order.
// Reads only; nothing is created.
DriveMap LoadDriveMap(const GetEnvFunction& getEnv = HostGetEnv);

// Creates the emulated Windows folder (Windows\system32, Temp, Program
// Files) under `root` where missing. Returns false, with a message, when a
// folder cannot be created.
bool PrepareEmulatedWindows(const std::filesystem::path& root, std::string* message = nullptr);

// The map the process-wide file system was built from (loaded on first use).
const DriveMap& DefaultDriveMap();

}  // namespace platform
PLATFORM_API_END
