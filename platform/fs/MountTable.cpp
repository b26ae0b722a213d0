/*
 * Turns the text of a Linux mountinfo table into MountEntry records, finds the mount that holds a
 * host path, and derives a Windows drive type for a mount. ParseMountInfo feeds the other two.
 * MountHolding picks the longest mount point, and DriveTypeOfMount decides by file system type
 * before asking sysfs under sysRoot whether the block device is removable.
 */
#include "platform/fs/MountTable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

// Runs of blanks and tabs count as one separator, so no field is empty.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > i) fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

// The kernel writes blanks, tabs, newlines and backslashes in names as
// three octal digits after a backslash.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const char a = text[i + 1], b = text[i + 2], c = text[i + 3];
            // A first digit of at most 3 keeps the value within a byte: \040 gives 32, a blank. A
            // backslash without three such digits is kept as it is.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool ParseUnsigned(std::string_view text, unsigned& out) {
    // Nine digits at most keep the value below 10^9, so an unsigned cannot wrap; out is left
    // untouched on failure.
    if (text.empty() || text.size() > 9) return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    out = value;
    return true;
}

bool ReadFlag(const std::filesystem::path& file) {
    std::ifstream in(file);
    char c = 0;
    // True only when the file opens and starts with '1'.
    return in.get(c) && c == '1';
}

bool IsUnder(const std::string& mountPoint, const std::string& path) {
    // Both paths come without a trailing slash; the boundary check keeps /mnt/a from holding
    // /mnt/ab, and the root mount holds every absolute path.
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    if (path.size() < mountPoint.size() || path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const auto fields = SplitFields(text.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        if (fields.size() < 7) continue;
        // Optional fields start at index 6 and end at the lone dash; the type must follow it,
        // while the source may be absent. Lines breaking these rules are skipped, not reported.
        const auto dash = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
        if (dash == fields.end() || fields.end() - dash < 2) continue;
        MountEntry entry;
        const std::string_view device = fields[2];
        const std::size_t colon = device.find(':');
        if (colon == std::string_view::npos || !ParseUnsigned(device.substr(0, colon), entry.major) ||
            !ParseUnsigned(device.substr(colon + 1), entry.minor))
            continue;
        entry.mountPoint = Unescape(fields[4]);
        // Only absolute mount points are kept, then trailing slashes are trimmed with the root
        // keeping its one slash, so IsUnder can compare plainly.
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/') continue;
        while (entry.mountPoint.size() > 1 && entry.mountPoint.back() == '/') entry.mountPoint.pop_back();
        entry.fsType = Unescape(dash[1]);
        if (fields.end() - dash >= 3) entry.source = Unescape(dash[2]);
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

std::optional<MountEntry> MountHolding(const std::vector<MountEntry>& mounts,
                                       const std::filesystem::path& hostPath) {
    // Normalized and stripped like the mount points; a relative path matches no mount.
    std::string path = hostPath.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const MountEntry* best = nullptr;
    for (const auto& mount : mounts) {
        if (!IsUnder(mount.mountPoint, path)) continue;
        // The longest mount point holding the path wins, and through >= a later entry for the same
        // mount point replaces an earlier one.
        if (best == nullptr || mount.mountPoint.size() >= best->mountPoint.size()) best = &mount;
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

bool IsRemovableBlockDevice(const std::filesystem::path& sysRoot, unsigned major, unsigned minor) {
    if (major == 0) return false;  // no block device behind it
    std::error_code ec;
    const auto device = sysRoot / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor));
    // Missing sysfs files or a filesystem error leave the device counted as not removable.
    if (std::filesystem::exists(device / "removable", ec)) return ReadFlag(device / "removable");
    // A partition: the flag belongs to the disk, the folder above it.
    if (std::filesystem::exists(device / "partition", ec)) {
        // canonical follows the link to the partition's own folder, which sits inside its disk's
        // folder.
        const auto real = std::filesystem::canonical(device, ec);
        if (!ec) return ReadFlag(real.parent_path() / "removable");
    }
    return false;
}

DriveType DriveTypeOfMount(const MountEntry& mount, const std::filesystem::path& sysRoot) {
    static constexpr std::array<std::string_view, 4> kOptical = {"iso9660", "udf", "cd9660", "hsfs"};
    static constexpr std::array<std::string_view, 3> kRam = {"tmpfs", "ramfs", "devtmpfs"};
    static constexpr std::array<std::string_view, 14> kNetwork = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "afs", "ncpfs",
        "ceph", "glusterfs", "fuse.glusterfs", "davfs"};
    const auto in = [&](const auto& list) {
        return std::find(list.begin(), list.end(), std::string_view(mount.fsType)) != list.end();
    };
    // The file system type decides first, so RAM and network mounts never reach sysfs.
    if (in(kOptical)) return DriveType::CdRom;
    if (in(kRam)) return DriveType::RamDisk;
    // rfind at position 0 is a prefix test, so every fuse.smb type counts as remote.
    if (in(kNetwork) || mount.fsType.rfind("fuse.smb", 0) == 0 || mount.fsType == "fuse.davfs2" ||
        mount.fsType == "fuse.rclone" || mount.fsType == "fuse.s3fs")
        return DriveType::Remote;
    if (IsRemovableBlockDevice(sysRoot, mount.major, mount.minor)) return DriveType::Removable;
    return DriveType::Fixed;
}

}  // namespace platform
