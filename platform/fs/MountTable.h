#pragma once
// The host's mount table (the text of /proc/self/mountinfo) and the Windows
// drive type it gives a folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

PLATFORM_API_BEGIN
namespace platform {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;   // unescaped ("\040" becomes a blank)
    std::string fsType;       // "ext4", "tmpfs", "fuse.sshfs", ...
    std::string source;       // "/dev/sda1", "server:/export", ...
};

// Lines that do not have the mountinfo shape are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount that holds a host path: the longest mount point that is the
// path or one of its parents; of equal ones the later line, as a later mount
// covers an earlier one. The path should be absolute and normal.
std::optional<MountEntry> MountHolding(const std::vector<MountEntry>& mounts,
                                       const std::filesystem::path& hostPath);

// Where the removable flags of block devices are read: <sysRoot>/dev/block/
// MAJOR:MINOR/removable, or the flag of the whole disk for a partition.
bool IsRemovableBlockDevice(const std::filesystem::path& sysRoot, unsigned major, unsigned minor);

// CD/DVD file systems 5, RAM file systems 6, network file systems 4, a
// removable block device 2, anything else 3.
DriveType DriveTypeOfMount(const MountEntry& mount, const std::filesystem::path& sysRoot);

}  // namespace platform
PLATFORM_API_END
