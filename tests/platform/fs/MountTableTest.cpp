/*
 * Checks the mount-table parser and drive typing against a fixed table text and a fake
 * /sys/dev/block tree built in a temporary folder. ParseMountInfo turns the text into mounts,
 * MountHolding picks the mount that holds a host path, and DriveTypeOfMount classes that mount
 * with help from the fake tree. HostFileSystem is tested with the same table and tree fed in
 * through its MountSource, so only the last test reads the real machine's mounts.
 */
#include "platform/fs/MountTable.h"

#include <gtest/gtest.h>

#include "platform/fs/HostFileSystem.h"
#include "tests/platform/fs/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

// A mount table as the kernel writes it, with one mount of every kind.
constexpr const char* kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "30 22 0:25 / /tmp rw shared:5 - tmpfs tmpfs rw,size=100k\n"
    "31 22 0:26 / /dev/shm rw - ramfs none rw\n"
    "40 22 11:0 / /media/cdrom ro,relatime shared:9 - iso9660 /dev/sr0 ro\n"
    "41 22 7:0 / /media/dvd ro - udf /dev/loop0 ro\n"
    "50 22 0:40 / /net/nfs rw - nfs4 server:/export rw\n"
    "51 22 0:41 / /net/smb rw - cifs //server/share rw\n"
    "52 22 0:42 / /net/ssh rw master:3 master:4 - fuse.sshfs me@host:/ rw\n"
    "53 22 0:43 / /net/smb3 rw - smb3 //server/s rw\n"
    "60 22 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n"
    "61 22 8:32 / /media/whole rw - ext4 /dev/sdc rw\n"
    "62 22 8:2 / /home rw - ext4 /dev/sda2 rw\n"
    "70 22 8:2 /sub /with\\040blank rw - ext4 /dev/sda2 rw\n"
    "71 62 0:50 / /home/me/ram rw - tmpfs tmpfs rw\n"
    "garbage line\n"
    "80 22 x:y / /broken rw - ext4 /dev/x rw\n"
    "81 22 8:1 / /nodash rw ext4\n";

// /sys/dev/block as the kernel lays it out: the removable flag belongs to
// the whole disk, partitions are folders below it.
void MakeSysBlock(const TempFolder& sys) {
    // sda holds the root and /home partitions and is not removable, so mounts on 8:1 and 8:2 are
    // expected to come out Fixed.
    sys.Write("devices/sda/removable", "0\n");
    sys.Write("devices/sda/sda1/partition", "1\n");
    sys.Write("devices/sda/sda2/partition", "2\n");
    // sdb is removable but only its partition sdb1 (8:17) is mounted, so /media/stick needs the
    // flag found on the parent disk.
    sys.Write("devices/sdb/removable", "1\n");
    sys.Write("devices/sdb/sdb1/partition", "1\n");
    // sdc has no partition folders; /media/whole mounts the whole disk 8:32 directly.
    sys.Write("devices/sdc/removable", "1\n");
    sys.Folder("dev/block");
    // Each link is named major:minor, as in the mount table's third field, and points at that
    // device's folder.
    fs::create_directory_symlink(sys.path() / "devices/sda/sda1", sys.path() / "dev/block/8:1");
    fs::create_directory_symlink(sys.path() / "devices/sda/sda2", sys.path() / "dev/block/8:2");
    fs::create_directory_symlink(sys.path() / "devices/sdb/sdb1", sys.path() / "dev/block/8:17");
    fs::create_directory_symlink(sys.path() / "devices/sdc", sys.path() / "dev/block/8:32");
}

TEST(MountTableTest, ParsesMountInfo) {
    // Of the 18 lines, the one without fields, the one whose device number is not numeric and the
    // one with no dash separator are dropped; the rest keep their order, so the indexes below
    // follow the table.
    const auto mounts = ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 15u);  // the three faulty lines are skipped
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/sda1");
    EXPECT_EQ(mounts[0].major, 8u);
    EXPECT_EQ(mounts[0].minor, 1u);
    EXPECT_EQ(mounts[10].fsType, "vfat");
    // The third field 8:17 splits into major 8 and minor 17.
    EXPECT_EQ(mounts[10].minor, 17u);
    EXPECT_EQ(mounts[8].fsType, "fuse.sshfs");  // optional fields before the dash
    // The kernel writes a blank in a mount point as the octal escape \040, which parsing turns
    // back into a space.
    EXPECT_EQ(mounts[13].mountPoint, "/with blank");
}

TEST(MountTableTest, DriveTypeOfEachKindOfMount) {
    TempFolder sys;
    MakeSysBlock(sys);
    struct Case {
        const char* hostRoot;
        DriveType type;
    } const cases[] = {
        {"/", DriveType::Fixed},
        {"/usr/share", DriveType::Fixed},
        {"/home/me", DriveType::Fixed},
        {"/tmp", DriveType::RamDisk},
        {"/tmp/deeper/still", DriveType::RamDisk},
        {"/tmpfoo", DriveType::Fixed},  // not below /tmp
        {"/dev/shm", DriveType::RamDisk},
        {"/media/cdrom", DriveType::CdRom},
        {"/media/dvd/VIDEO_TS", DriveType::CdRom},
        {"/net/nfs", DriveType::Remote},
        {"/net/smb/x", DriveType::Remote},
        {"/net/ssh", DriveType::Remote},
        {"/net/smb3", DriveType::Remote},
        {"/media/stick", DriveType::Removable},  // partition of a removable disk
        {"/media/whole/a", DriveType::Removable}, // a whole removable disk
        {"/home/me/ram/x", DriveType::RamDisk},   // the innermost mount decides
        {"/with blank/x", DriveType::Fixed},
    };
    // The sys folder is passed to DriveTypeOfMount as the sysfs folder, so the links made by
    // MakeSysBlock decide the removable cases.
    const auto mounts = ParseMountInfo(kMountInfo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostRoot);
        const auto mount = MountHolding(mounts, c.hostRoot);
        // Every case path has a mount, since / holds them all.
        ASSERT_TRUE(mount.has_value());
        EXPECT_EQ(DriveTypeOfMount(*mount, sys.path()), c.type);
    }
}

TEST(MountTableTest, LaterMountOnTheSamePointWins) {
    const auto mounts = ParseMountInfo(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:5 / /mnt rw - ext4 /dev/sda3 rw\n"
        "3 1 0:6 / /mnt rw - tmpfs tmpfs rw\n");
    // /mnt appears twice; /mnt/x must resolve to the last line, because the later mount hides the
    // earlier one on the same point.
    const auto mount = MountHolding(mounts, "/mnt/x");
    ASSERT_TRUE(mount.has_value());
    EXPECT_EQ(mount->fsType, "tmpfs");
    // An empty table holds nothing, not even /, so the lookup gives no value.
    EXPECT_FALSE(MountHolding({}, "/x").has_value());
}

TEST(MountTableTest, FileSystemAsksTheFedTable) {
    TempFolder sys;
    MakeSysBlock(sys);
    // The reader returns the fixed table text instead of the host's, and the second member takes
    // the place of /sys, so drive types come from the fake tree.
    HostFileSystem::MountSource source{[] { return std::string(kMountInfo); }, sys.path()};
    HostFileSystem fs({DriveEntry{'A', "/media/stick", ""}, DriveEntry{'C', "/home/me", ""},
                       DriveEntry{'D', "/media/cdrom", ""}, DriveEntry{'N', "/net/nfs", ""},
                       DriveEntry{'R', "/tmp/none", ""}},
                      source);
    struct Case {
        const char* root;
        DriveType type;
    } const cases[] = {
        {"A:\\", DriveType::Removable}, {"c:\\", DriveType::Fixed}, {"C:", DriveType::Fixed},
        {"c: ", DriveType::Fixed},      // the start of a drive list entry "c: [LABEL]"
        {"C:/", DriveType::Fixed},      {"D:\\", DriveType::CdRom},   {"N:\\", DriveType::Remote},
        {"R:\\", DriveType::RamDisk},   // a missing folder still has its mount
        {"B:\\", DriveType::NoRootDir}, {"", DriveType::NoRootDir},   {"C:\\Windows", DriveType::NoRootDir},
        {"?:\\", DriveType::NoRootDir},
    };
    // Roots are accepted with either slash, in either letter case and with or without a separator,
    // while a path below a root, an empty string, an unmapped letter or a non-letter gives
    // NoRootDir.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(fs.GetDriveType(c.root), c.type);
    }
}

TEST(MountTableTest, OverriddenTypeWinsForMappedDrivesOnly) {
    // With a sys folder that does not exist, no removable flag can be read, yet C is still
    // expected to be Fixed.
    HostFileSystem::MountSource source{[] { return std::string(kMountInfo); }, "/nonexistent-sys"};
    HostFileSystem fs({DriveEntry{'C', "/home/me", ""}, DriveEntry{'D', "/home/me/cd", ""}}, source);
    // The lower-case 'd' sets the override for D, as the lookup of "D:\\" below shows.
    fs.OverrideDriveType('d', DriveType::CdRom);
    fs.OverrideDriveType('Q', DriveType::Remote);  // not mapped: stays without a root
    EXPECT_EQ(fs.GetDriveType("C:\\"), DriveType::Fixed);
    EXPECT_EQ(fs.GetDriveType("D:\\"), DriveType::CdRom);
    EXPECT_EQ(fs.GetDriveType("Q:\\"), DriveType::NoRootDir);
    // A second override for the same letter replaces the first.
    fs.OverrideDriveType('D', DriveType::Remote);
    EXPECT_EQ(fs.GetDriveType("d:"), DriveType::Remote);
}

TEST(MountTableTest, RealMountTableGivesAType) {
    // Uses the host's real mount table and sysfs, so only a range of types is asserted, not one
    // exact type.
    HostFileSystem fs({DriveEntry{'Z', "/", ""}});
    const DriveType type = fs.GetDriveType("Z:\\");
    EXPECT_GE(static_cast<int>(type), 2);
    EXPECT_LE(static_cast<int>(type), 6);
}

}  // namespace
}  // namespace platform
