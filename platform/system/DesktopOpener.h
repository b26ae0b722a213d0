#pragma once
// The desktop's opener: the host program that opens a file, a folder or a
// web address with the application the desktop associates with it, as the
// Windows shell does for explorer.exe. The opener is started and not waited
// for; it hands the target to the application and ends.

#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

// A program on the host's PATH (a full path), or empty.
std::optional<std::string> FindOnPath(const std::string& program);

// The command that opens `target` (a host path or an address): xdg-open,
// else "gio open" of GLib. Empty when the host has neither.
std::vector<std::string> DesktopOpenerCommand(const std::string& target);

}  // namespace platform
PLATFORM_API_END
