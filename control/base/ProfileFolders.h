#pragma once
// The ordered list of profile folders in which the message catalogue looks
// for its files: language folders first, then the base folders, then the
// "osi" folders.

#include <string>
#include <string_view>
#include <vector>

#include "control/base/CatalogueEnvironment.h"

namespace control::base {

inline constexpr char kConfigDirVariable[] = "DJVU_CONFIG_DIR";
inline constexpr char kProfilesKey[] = "Software\\Vantrell\\DjVu\\Profiles";
inline constexpr char kFixedProfilesFolder[] = "C:/Program Files/Vantrell/Profiles";
// The registry value is read into a buffer of 1024 bytes with its terminator.
inline constexpr std::size_t kMaxProfilesValueBytes = 1023;

struct ProfileSearch {
    std::vector<std::string> folders;
    // The message text of an error that ended the search (a "languages.xml"
    // that could not be read); the folder list is then empty.
    std::string error;
};

// Runs the whole search once with the given surroundings.
ProfileSearch SearchProfileFolders(const CatalogueEnvironment& env);

// The base folders alone, in order, without repeats: the configuration
// variable, the program's folder and its "profiles" relatives, the two
// registry values, the fixed folder.
std::vector<std::string> BaseProfileFolders(const CatalogueEnvironment& env);

// The forms of a locale name tried in turn: the whole name, then the part
// before the first '@', '.', '_' and ' ' (each only when that character
// occurs and does not start the name).
std::vector<std::string> LocaleVariants(std::string_view localeName);

}  // namespace control::base
