#pragma once
// For test programs that name host files (build outputs, temporary folders)
// by Windows paths: linking HostRootDrive.cpp makes the process's drive map
// "Z=/" before the first test, whatever map the user has, and OnHostRoot
// gives the Windows path of a host path on that drive.

#include <algorithm>
#include <string>

namespace testsupport {

// "/tmp/a b/c.dll" -> "Z:\tmp\a b\c.dll"
inline std::string OnHostRoot(std::string hostPath) {
    std::replace(hostPath.begin(), hostPath.end(), '/', '\\');
    return "Z:" + hostPath;
}

}  // namespace testsupport
