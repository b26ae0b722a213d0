#pragma once
// For test programs that reach the process's own file system or registry:
// linking TempUserFolders.cpp points the per-user data and configuration
// folders (XDG_DATA_HOME, XDG_CONFIG_HOME) at a fresh temporary folder and
// clears VIEWER_DRIVES before the first test, so that nothing is written
// into, or read from, the home folder of whoever runs the tests.

#include <filesystem>

namespace testsupport {

// The temporary folder that stands for the user's folders in this run.
const std::filesystem::path& TempUserFolder();

}  // namespace testsupport
