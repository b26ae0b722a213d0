/*
 * Checks HostFileSystem, which serves Windows-style drive paths from host folders and answers as
 * Windows does. Each fixture test writes host files through TempFolder, calls the file system with
 * Windows paths, and checks both the results and the host folders directly. Names match without
 * regard to case, and an exact byte match is preferred. Listings sort by folded name and then by
 * bytes, and host characters Windows refuses appear as private-use characters. Failures come back
 * as FsError values, and tests that need their own drive table build a local HostFileSystem.
 */
#include "platform/fs/HostFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "tests/platform/fs/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Keeps only the names, in listing order, so a listing can be compared with gmock's sequence
// matchers.
std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

class HostFileSystemTest : public ::testing::Test {
protected:
    // Drive E points at a subfolder of C's folder that no test creates, so it stands for a drive
    // with no medium. Drive d is given in lower case, yet the tests reach it as both D: and d:.
    HostFileSystemTest()
        : fs_({DriveEntry{'C', c_.path(), "SYSTEM"}, DriveEntry{'d', d_.path(), ""},
               DriveEntry{'E', c_.path() / "no-medium", "CD"}}) {}

    // c_ and d_ are declared before fs_, so they are constructed first; the fs_ initializer reads
    // their paths.
    TempFolder c_;
    TempFolder d_;
    HostFileSystem fs_;
};

TEST_F(HostFileSystemTest, DrivesInLetterOrderWithUpperCaseLetters) {
    // Lower-case 'z' is listed as 'Z'. The second entry for C, given as 'c', is dropped, and '?'
    // is not a drive letter, which leaves two drives in letter order.
    HostFileSystem fs({DriveEntry{'z', "/", ""}, DriveEntry{'C', c_.path(), "A"}, DriveEntry{'c', d_.path(), "B"},
                       DriveEntry{'?', "/", ""}});
    const auto drives = fs.Drives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].label, "A");  // the first entry for a letter stays
    EXPECT_EQ(drives[1].letter, 'Z');
}

TEST_F(HostFileSystemTest, ResolvesNamesWithoutRegardToCase) {
    c_.Write("Windows/System32/Gif89.dll", "x");
    c_.Write("Docs/Отчёт.TXT", "report");
    // Each path must resolve to the spelling stored on the host. '..' at the root stays at the
    // root, a trailing separator is dropped, and '/' counts as a separator.
    struct Case {
        const char* path;
        const char* canonical;
    } const cases[] = {
        {"C:\\Windows\\System32\\Gif89.dll", "C:\\Windows\\System32\\Gif89.dll"},
        {"c:\\WINDOWS\\system32\\GIF89.DLL", "C:\\Windows\\System32\\Gif89.dll"},
        {"c:/windows/SYSTEM32/", "C:\\Windows\\System32"},
        {"C:\\docs\\ОТЧЁТ.txt", "C:\\Docs\\Отчёт.TXT"},
        {"C:\\docs\\отчёт.txt", "C:\\Docs\\Отчёт.TXT"},
        {"C:\\Docs\\new.txt", "C:\\Docs\\new.txt"},  // missing last name kept as given
        {"C:\\", "C:\\"},
        {"C:\\..\\..\\docs", "C:\\Docs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs_.Canonical(c.path).value_or("<none>"), c.canonical);
    }
    // ToHost builds the host path from the stored spelling of each name, not the caller's.
    EXPECT_EQ(fs_.ToHost("c:\\docs\\отчёт.txt"), c_.path() / "Docs" / "Отчёт.TXT");
    EXPECT_TRUE(fs_.FileExists("C:\\DOCS\\ОТЧЁТ.TXT"));
    EXPECT_EQ(fs_.ReadAll("c:\\docs\\отчёт.txt").value_or(""), "report");
}

TEST_F(HostFileSystemTest, ExactMatchFirstThenByteOrder) {
    c_.Write("readme.txt", "lower");
    c_.Write("README.txt", "upper");
    c_.Write("Readme.txt", "mixed");
    // When a name matches exactly, it wins over every other case variant.
    EXPECT_EQ(fs_.ReadAll("C:\\readme.txt").value_or(""), "lower");
    EXPECT_EQ(fs_.ReadAll("C:\\Readme.txt").value_or(""), "mixed");
    // No exact match: "README.txt" < "Readme.txt" < "readme.txt" in bytes.
    EXPECT_EQ(fs_.ReadAll("C:\\ReadMe.TXT").value_or(""), "upper");
    // With no exact match, the byte-smallest variant wins: 'E' (0x45) sorts before 'e' (0x65) and
    // 'R' (0x52) before 'r' (0x72). So README.txt is picked, and Canonical returns its spelling.
    EXPECT_EQ(fs_.Canonical("C:\\rEADME.TXT").value_or(""), "C:\\README.txt");
}

TEST_F(HostFileSystemTest, ErrorsAsWindowsReportsThem) {
    c_.Write("file.txt", "abc");
    c_.Folder("folder");
    struct Case {
        const char* path;
        FsError error;
    } const cases[] = {
        {"Q:\\a.txt", FsError::PathNotFound},           // no such drive
        {"C:\\missing\\a.txt", FsError::PathNotFound},  // a folder on the way is missing
        {"C:\\file.txt\\a.txt", FsError::PathNotFound}, // a file where a folder is expected
        {"C:\\missing.txt", FsError::FileNotFound},
        {"C:\\folder", FsError::AccessDenied},          // a folder is not read as a file
        {"C:\\bad?name", FsError::InvalidName},
        {"E:\\a.txt", FsError::DeviceNotReady},         // the drive's folder is absent: no medium
        {"relative.txt", FsError::PathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each path goes through both ReadAll and ReadHead, which must report the same error.
        // error is reset to None before each call, so a value left from the last call cannot pass.
        FsError error = FsError::None;
        EXPECT_FALSE(fs_.ReadAll(c.path, &error).has_value());
        EXPECT_EQ(error, c.error);
        error = FsError::None;
        EXPECT_FALSE(fs_.ReadHead(c.path, 2, &error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(HostFileSystemTest, ReadHeadStopsAtItsLimit) {
    c_.Write("five.bin", "12345");
    // Longer than one read of the host, so the limit cuts inside a later read.
    const std::string big(200000, 'b');
    c_.Write("big.bin", big);
    // A limit of zero still succeeds with an empty string, and a limit past the end returns the
    // whole file: a limit of 100 on five bytes gives 5, and 1000000 on 200000 gives 200000.
    struct Case {
        const char* path;
        std::size_t limit;
        std::size_t expected;
    } const cases[] = {
        {"C:\\five.bin", 0, 0}, {"C:\\five.bin", 3, 3}, {"C:\\five.bin", 5, 5}, {"C:\\five.bin", 100, 5},
        {"C:\\big.bin", 70000, 70000}, {"C:\\big.bin", 1000000, 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
        // error starts as Other, so the check for None shows that a successful read sets it.
        FsError error = FsError::Other;
        std::optional<std::string> head = fs_.ReadHead(c.path, c.limit, &error);
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(error, FsError::None);
        EXPECT_EQ(head->size(), c.expected);
    }
    // Without an error pointer, ReadHead still returns the first bytes.
    EXPECT_EQ(fs_.ReadHead("C:\\five.bin", 3), "123");
}

TEST_F(HostFileSystemTest, ExistenceAndLength) {
    c_.Write("Data/five.bin", "12345");
    c_.Write("Data/empty.bin", "");
    EXPECT_TRUE(fs_.FileExists("C:\\data\\FIVE.bin"));
    EXPECT_FALSE(fs_.FileExists("C:\\data"));
    EXPECT_FALSE(fs_.FileExists("C:\\"));
    EXPECT_FALSE(fs_.FileExists("C:\\data\\none"));
    EXPECT_TRUE(fs_.FolderExists("C:\\DATA"));
    EXPECT_TRUE(fs_.FolderExists("C:\\"));
    EXPECT_TRUE(fs_.FolderExists("d:"));
    EXPECT_FALSE(fs_.FolderExists("E:\\"));
    EXPECT_FALSE(fs_.FolderExists("C:\\data\\five.bin"));
    // FileLength is 0 for an empty file but nullopt for a folder or a missing name, so zero and
    // absence stay distinct.
    EXPECT_EQ(fs_.FileLength("C:\\data\\five.bin"), 5u);
    EXPECT_EQ(fs_.FileLength("C:\\data\\empty.bin"), 0u);
    EXPECT_EQ(fs_.FileLength("C:\\data"), std::nullopt);
    EXPECT_EQ(fs_.FileLength("C:\\data\\none"), std::nullopt);
}

TEST_F(HostFileSystemTest, ListsHiddenFilesAndSurvivesBrokenLinks) {
    c_.Write("dir/b.txt", "bb");
    c_.Write("dir/.hidden", "h");
    c_.Write("dir/A.txt", "a");
    c_.Folder("dir/Sub");
    // Three links follow: one to a missing target, one to a folder, and one to itself, which
    // resolves in a loop.
    fs::create_symlink(c_.path() / "dir" / "nowhere", c_.path() / "dir" / "broken");
    fs::create_symlink(c_.path() / "dir" / "Sub", c_.path() / "dir" / "linkToSub");
    fs::create_symlink(c_.path() / "dir" / "loop", c_.path() / "dir" / "loop");
    FsError error = FsError::Other;
    const auto entries = fs_.List("c:\\DIR", &error);
    EXPECT_EQ(error, FsError::None);
    // '.' (0x2E) sorts before every letter, so .hidden comes first; a name starting with '.' is
    // marked hidden, as the next check shows.
    EXPECT_THAT(Names(entries), ElementsAre(".hidden", "A.txt", "b.txt", "broken", "linkToSub", "loop", "Sub"));
    EXPECT_TRUE(entries[0].hidden);
    EXPECT_FALSE(entries[1].hidden);
    EXPECT_EQ(entries[2].length, 2u);
    EXPECT_FALSE(entries[3].isFolder);  // a broken link lists as an empty file
    EXPECT_EQ(entries[3].length, 0u);
    // A link to a folder lists as a folder.
    EXPECT_TRUE(entries[4].isFolder);
    EXPECT_FALSE(entries[5].isFolder);  // a link to itself, likewise
    EXPECT_TRUE(entries[6].isFolder);
    // Without lengths: the same names, kinds and hidden marks.
    const auto bare = fs_.ListWithoutLengths("C:\\dir", &error);
    EXPECT_EQ(error, FsError::None);
    ASSERT_THAT(Names(bare), ElementsAreArray(Names(entries)));
    for (std::size_t i = 0; i < bare.size(); ++i) {
        SCOPED_TRACE(bare[i].name);
        EXPECT_EQ(bare[i].isFolder, entries[i].isFolder);
        EXPECT_EQ(bare[i].hidden, entries[i].hidden);
    }
    EXPECT_FALSE(fs_.FileExists("C:\\dir\\broken"));  // it cannot be opened
    EXPECT_FALSE(fs_.FolderExists("C:\\dir\\loop"));
    // Going through the looping link as a folder fails as a missing path, while reading the broken
    // link fails as a missing file.
    EXPECT_EQ(fs_.ReadAll("C:\\dir\\loop\\x", &error), std::nullopt);
    EXPECT_EQ(error, FsError::PathNotFound);
    EXPECT_EQ(fs_.ReadAll("C:\\dir\\broken", &error), std::nullopt);
    EXPECT_EQ(error, FsError::FileNotFound);
}

TEST_F(HostFileSystemTest, ListsInOrderWithoutRegardToCase) {
    // Names are written in no sorted order, so the listing must sort them itself.
    for (const char* name : {"b", "Zed", "_x", "ab", "\xD0\x91", "A", "Ab", "a", "\xD0\xB0"}) c_.Write(std::string("s/") + name, "");
    // Folded names first ('_' before letters, 'Z' among them), then bytes.
    const std::vector<std::string> expected = {"_x", "A", "a", "Ab", "ab", "b", "Zed", "\xD0\xB0", "\xD0\x91"};
    // Folding goes to lower case: '_' is 0x5F, below 'a' at 0x61, so _x leads, and Zed sorts after
    // b. A and a fold alike and fall back to bytes, 'A' 0x41 before 'a' 0x61. The two escaped
    // names are expected in the reverse of their raw byte order (0x91 is below 0xB0), so folding
    // reaches beyond ASCII.
    EXPECT_THAT(Names(fs_.List("C:\\s")), ElementsAreArray(expected));
    EXPECT_THAT(Names(fs_.ListWithoutLengths("C:\\s")), ElementsAreArray(expected));
}

TEST_F(HostFileSystemTest, ListsNamesThatStartAlikeInOrder) {
    // Names sharing a long start, differing before, at and after the eighth
    // byte past it, some a prefix of others, some equal but for case.
    const std::vector<std::string> expected = {
        "Photo 0000001.jpg", "photo 0000001.JPG", "Photo 0000001.jpg.bak", "Photo 000001.jpg",
        "Photo 00001",       "Photo 00001.jpg",   "PHOTO 00001.jpgx",      "Photo 0001.jpg",
        "Photo 01234567",    "Photo 012345670",   "photo 01234567z",       "Photo 1",
        "Photo 9",           "Photo \xD0\xB0",    "photo \xD0\x91",
    };
    // The names are written in reverse, so an unsorted listing cannot match by chance.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) c_.Write("p/" + *it, "");
    // Photo 0000001.jpg and photo 0000001.JPG fold alike, so bytes decide: 'P' (0x50) comes before
    // 'p' (0x70). A name that is a prefix of another comes first, as Photo 00001 does before Photo
    // 00001.jpg.
    EXPECT_THAT(Names(fs_.ListWithoutLengths("C:\\p")), ElementsAreArray(expected));
    // One shared start only: a name that is all of it comes first.
    for (const char* name : {"Photo", "photo 2", "Photos"}) c_.Write(std::string("q/") + name, "");
    // Photo is the whole shared start, so it comes first; photo 2 precedes Photos because ' '
    // (0x20) is below 's'.
    EXPECT_THAT(Names(fs_.ListWithoutLengths("C:\\q")), ElementsAre("Photo", "photo 2", "Photos"));
}

TEST_F(HostFileSystemTest, ListsManyNamesInTheOrderOfTheirFoldedNames) {
    // Enough names that groups of names starting alike are put in order
    // stretch by stretch, with stretches alike over many names, names ending
    // within a stretch and names equal but for case.
    std::vector<std::string> names;
    // 7 and 400 share no factor, so i * 7 % 400 takes every value from 0 to 399 once, in scrambled
    // order, and each name carries a different number.
    for (int i = 0; i < 400; ++i) {
        const std::string number = std::to_string(i * 7 % 400);
        // Eight shapes cycle: two case variants of one stem, the same stem with no extension, two
        // case variants of a short stem, escaped non-ASCII bytes after a shared start, and one
        // long shared start.
        switch (i % 8) {
            case 0: names.push_back("Photo 0000" + number + ".jpg"); break;
            case 1: names.push_back("photo 0000" + number + ".JPG"); break;
            case 2: names.push_back("Photo 0000" + number); break;
            case 3: names.push_back("IMG_" + number); break;
            case 4: names.push_back("img_" + number + "_edit"); break;
            case 5: names.push_back("Photo 0000\xD0\x91" + number); break;
            case 6: names.push_back("photo 0000\xD0\xB1" + number); break;
            default: names.push_back("Photo 00001234567890" + number); break;
        }
    }
    for (const std::string& name : names) c_.Write("many/" + name, "");
    std::vector<std::string> expected = names;
    // The expected order follows the rule the listing must keep: folded names compare first, and
    // raw bytes break ties.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = platform::FoldCase(a), fb = platform::FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    });
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_THAT(Names(fs_.ListWithoutLengths("C:\\many")), ElementsAreArray(expected));
}

TEST_F(HostFileSystemTest, HostNamesWindowsRefusesCanStillBeReached) {
    // Host names holding ':', '?' or '\' cannot be Windows names.
    c_.Write("dir/what?.txt", "q");
    c_.Write("dir/12:30 a\\b.txt", "t");
    const auto entries = fs_.List("C:\\dir");
    // Each refused character is listed as the private-use code point 0xF000 plus its byte: ':'
    // (0x3A) becomes U+F03A, '\' (0x5C) becomes U+F05C and '?' (0x3F) becomes U+F03F.
    EXPECT_THAT(Names(entries), ElementsAre("12\uF03A30 a\uF05Cb.txt", "what\uF03F.txt"));
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        // The listed names must lead back to the host files, still without regard to case.
        EXPECT_TRUE(fs_.FileExists("C:\\DIR\\" + entry.name));
        EXPECT_EQ(fs_.FileLength("C:\\dir\\" + entry.name), 1u);
    }
    EXPECT_EQ(fs_.ReadAll("C:\\dir\\WHAT\uF03F.TXT").value_or(""), "q");
    EXPECT_EQ(fs_.Canonical("C:\\dir\\WHAT\uF03F.TXT"), "C:\\dir\\what\uF03F.txt");
    // The mapping runs backwards on write: U+F02A reaches the host as '*'.
    EXPECT_EQ(fs_.WriteAll("C:\\dir\\new\uF02A.txt", "n").error, FsError::None);
    EXPECT_EQ(c_.Read("dir/new*.txt"), "n");
    // A host name that really holds a private-use character is found too.
    c_.Write("dir/real\uF03A.txt", "r");
    EXPECT_EQ(fs_.ReadAll("C:\\dir\\REAL\uF03A.txt").value_or(""), "r");
    EXPECT_EQ(fs_.Canonical("C:\\dir\\REAL\uF03A.txt"), "C:\\dir\\real\uF03A.txt");
    // A mapped '/' never reaches the host as a separator.
    EXPECT_EQ(fs_.WriteAll("C:\\dir\\a\uF02Fb", "x").error, FsError::None);
    // So the write does not create a folder named a.
    EXPECT_FALSE(fs::exists(c_.path() / "dir" / "a"));
}

TEST_F(HostFileSystemTest, ListingErrors) {
    c_.Write("file.txt");
    FsError error = FsError::None;
    EXPECT_TRUE(fs_.List("C:\\missing", &error).empty());
    EXPECT_EQ(error, FsError::PathNotFound);
    // Listing a file rather than a folder reports PathNotFound instead of an empty success.
    EXPECT_TRUE(fs_.List("C:\\file.txt", &error).empty());
    EXPECT_EQ(error, FsError::PathNotFound);
    EXPECT_TRUE(fs_.List("E:\\", &error).empty());
    EXPECT_EQ(error, FsError::DeviceNotReady);
    // C's root holds only file.txt, since E's no-medium folder is never created.
    EXPECT_TRUE(fs_.List("C:\\", &error).size() == 1 && error == FsError::None);
}

TEST_F(HostFileSystemTest, UnreadableFolderIsAccessDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    c_.Write("locked/x.txt", "x");
    // With every permission bit removed, both listing the folder and reading a file inside it map
    // to AccessDenied.
    fs::permissions(c_.path() / "locked", fs::perms::none);
    FsError error = FsError::None;
    EXPECT_TRUE(fs_.List("C:\\locked", &error).empty());
    EXPECT_EQ(error, FsError::AccessDenied);
    EXPECT_FALSE(fs_.ReadAll("C:\\locked\\x.txt", &error));
    EXPECT_EQ(error, FsError::AccessDenied);
}

TEST(FsErrorFromErrnoTest, MapsHostErrors) {
    // ENOENT maps to FileNotFound and ENOTDIR to PathNotFound. Read-only and permission errors
    // fold into AccessDenied, quota and space exhaustion into DiskFull, and an unlisted code such
    // as EIO into Other.
    const std::pair<int, FsError> cases[] = {
        {0, FsError::None},
        {ENOENT, FsError::FileNotFound},
        {ENOTDIR, FsError::PathNotFound},
        {EACCES, FsError::AccessDenied},
        {EPERM, FsError::AccessDenied},
        {EROFS, FsError::AccessDenied},
        {EEXIST, FsError::AlreadyExists},
        {ENOTEMPTY, FsError::NotEmpty},
        {ENOMEDIUM, FsError::DeviceNotReady},
        {ENAMETOOLONG, FsError::InvalidName},
        {ENOSPC, FsError::DiskFull},
        {EDQUOT, FsError::DiskFull},
        {EIO, FsError::Other},
    };
    for (const auto& [code, error] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(FsErrorFromErrno(code), error);
    }
}

TEST_F(HostFileSystemTest, CreateAndRemoveFolders) {
    EXPECT_EQ(fs_.CreateFolder("C:\\New").error, FsError::None);
    EXPECT_TRUE(fs::is_directory(c_.path() / "New"));
    // The existence check ignores case, and a drive root counts as existing.
    EXPECT_EQ(fs_.CreateFolder("c:\\NEW").error, FsError::AlreadyExists);
    EXPECT_EQ(fs_.CreateFolder("C:\\").error, FsError::AlreadyExists);
    // Only one level is created, so a missing parent gives PathNotFound.
    EXPECT_EQ(fs_.CreateFolder("C:\\a\\b").error, FsError::PathNotFound);
    EXPECT_EQ(fs_.CreateFolder("C:\\a*").error, FsError::InvalidName);
    c_.Write("New/inside.txt");
    EXPECT_EQ(fs_.RemoveFolder("C:\\new").error, FsError::NotEmpty);
    // RemoveFolder on a file gives PathNotFound, on a missing name FileNotFound, and on a drive
    // root AccessDenied.
    EXPECT_EQ(fs_.RemoveFolder("C:\\new\\inside.txt").error, FsError::PathNotFound);
    EXPECT_EQ(fs_.RemoveFolder("C:\\gone").error, FsError::FileNotFound);
    EXPECT_EQ(fs_.RemoveFolder("C:\\").error, FsError::AccessDenied);
    // The file is removed on the host directly, which empties the folder without going through
    // DeleteFile.
    fs::remove(c_.path() / "New" / "inside.txt");
    EXPECT_EQ(fs_.RemoveFolder("C:\\new").error, FsError::None);
    EXPECT_FALSE(fs::exists(c_.path() / "New"));
}

TEST_F(HostFileSystemTest, CopyFile) {
    // Five bytes, including a NUL and CR LF, check that the copy is byte for byte with no text
    // conversion.
    c_.Write("src.bin", std::string("a\0b\r\n", 5));
    c_.Write("existing.bin", "old");
    // A last argument of true refuses an existing target. Copying from drive C to drive D works.
    EXPECT_EQ(fs_.CopyFile("C:\\SRC.bin", "D:\\copy.bin", true).error, FsError::None);
    EXPECT_EQ(d_.Read("copy.bin"), std::string("a\0b\r\n", 5));
    // Onto an existing file: refused when asked to, replaced otherwise.
    EXPECT_EQ(fs_.CopyFile("C:\\src.bin", "C:\\EXISTING.bin", true).error, FsError::AlreadyExists);
    EXPECT_EQ(c_.Read("existing.bin"), "old");
    EXPECT_EQ(fs_.CopyFile("C:\\src.bin", "C:\\EXISTING.bin", false).error, FsError::None);
    EXPECT_EQ(c_.Read("existing.bin"), std::string("a\0b\r\n", 5));
    EXPECT_FALSE(fs::exists(c_.path() / "EXISTING.bin"));  // the existing name was used
    // Onto itself: refused, the file is intact.
    EXPECT_EQ(fs_.CopyFile("C:\\src.bin", "c:\\SRC.BIN", false).error, FsError::AccessDenied);
    EXPECT_EQ(c_.Read("src.bin"), std::string("a\0b\r\n", 5));
    EXPECT_EQ(fs_.CopyFile("C:\\none.bin", "C:\\x.bin", false).error, FsError::FileNotFound);
    EXPECT_EQ(fs_.CopyFile("C:\\src.bin", "C:\\no\\x.bin", false).error, FsError::PathNotFound);
    EXPECT_EQ(fs_.CopyFile("C:\\src.bin", "E:\\x.bin", false).error, FsError::DeviceNotReady);
    c_.Folder("dir");
    // A folder is refused both as the source and as the target.
    EXPECT_EQ(fs_.CopyFile("C:\\dir", "C:\\dir2", false).error, FsError::AccessDenied);
    EXPECT_EQ(fs_.CopyFile("C:\\src.bin", "C:\\dir", false).error, FsError::AccessDenied);
    // No temporary file is left behind.
    EXPECT_THAT(Names(fs_.List("C:\\")), ElementsAre("dir", "existing.bin", "src.bin"));
}

TEST_F(HostFileSystemTest, CopyKeepsModeAndModificationTime) {
    // The mode is owner rwx plus group read and the time is a day in the past, so a copy carrying
    // fresh defaults would differ on both.
    const auto src = c_.Write("tool.sh", "#!/bin/sh\n");
    fs::permissions(src, fs::perms::owner_all | fs::perms::group_read);
    const auto time = fs::last_write_time(src) - std::chrono::hours(24);
    fs::last_write_time(src, time);
    // ASSERT_TRUE relies on the operation result converting to bool.
    ASSERT_TRUE(fs_.CopyFile("C:\\tool.sh", "D:\\tool.sh", true));
    EXPECT_EQ(fs::status(d_.path() / "tool.sh").permissions(), fs::perms::owner_all | fs::perms::group_read);
    EXPECT_EQ(fs::last_write_time(d_.path() / "tool.sh"), time);
}

TEST_F(HostFileSystemTest, MoveAndRename) {
    c_.Write("a.txt", "A");
    c_.Write("b.txt", "B");
    c_.Write("Folder/inner.txt", "I");
    EXPECT_EQ(fs_.Move("C:\\A.TXT", "C:\\renamed.txt").error, FsError::None);
    EXPECT_EQ(c_.Read("renamed.txt"), "A");
    EXPECT_FALSE(fs::exists(c_.path() / "a.txt"));
    // Never replaces.
    EXPECT_EQ(fs_.Move("C:\\renamed.txt", "C:\\B.txt").error, FsError::AlreadyExists);
    EXPECT_EQ(c_.Read("b.txt"), "B");
    // A change of letter case only is a rename.
    EXPECT_EQ(fs_.Move("C:\\renamed.txt", "C:\\Renamed.TXT").error, FsError::None);
    // Only the renamed file remains, and folding puts Folder between b.txt and Renamed.TXT.
    EXPECT_THAT(Names(fs_.List("C:\\")), ElementsAre("b.txt", "Folder", "Renamed.TXT"));
    // Across drives.
    EXPECT_EQ(fs_.Move("C:\\Renamed.TXT", "D:\\moved.txt").error, FsError::None);
    EXPECT_EQ(d_.Read("moved.txt"), "A");
    EXPECT_FALSE(fs_.FileExists("C:\\Renamed.TXT"));
    // Folders move with what is inside.
    EXPECT_EQ(fs_.Move("C:\\folder", "D:\\Moved Folder").error, FsError::None);
    EXPECT_EQ(d_.Read("Moved Folder/inner.txt"), "I");
    // Moving a folder into its own subfolder is refused.
    EXPECT_EQ(fs_.Move("D:\\Moved Folder", "D:\\Moved Folder\\inside").error, FsError::AccessDenied);
    EXPECT_EQ(fs_.Move("C:\\missing", "C:\\x").error, FsError::FileNotFound);
    EXPECT_EQ(fs_.Move("C:\\b.txt", "C:\\no\\b.txt").error, FsError::PathNotFound);
    // A drive root cannot be moved.
    EXPECT_EQ(fs_.Move("C:\\", "D:\\x").error, FsError::AccessDenied);
}

TEST_F(HostFileSystemTest, MoveAcrossHostFileSystems) {
    // /dev/shm is a RAM file system on most hosts: a move there cannot rename.
    std::error_code ec;
    // The test needs /dev/shm to be a folder with write access, and skips otherwise.
    if (!fs::is_directory("/dev/shm", ec) || ::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
    TempFolder ram("/dev/shm");
    if (ram.path().empty()) GTEST_SKIP() << "cannot write to /dev/shm";
    HostFileSystem fs({DriveEntry{'C', c_.path(), ""}, DriveEntry{'R', ram.path(), ""}});
    c_.Write("big.bin", std::string(200000, 'x'));
    c_.Folder("dir");
    // A file still moves between volumes and its source is removed, so all 200000 bytes must
    // arrive.
    EXPECT_EQ(fs.Move("C:\\big.bin", "R:\\big.bin").error, FsError::None);
    EXPECT_EQ(ram.Read("big.bin").size(), 200000u);
    EXPECT_FALSE(fs::exists(c_.path() / "big.bin"));
    // The folder check runs only when st_dev shows the two folders on different devices. On one
    // device the move is a plain rename and succeeds.
    if (fs::status(c_.path()).type() == fs::status(ram.path()).type()) {
        struct stat a, b;
        if (::stat(c_.path().c_str(), &a) == 0 && ::stat(ram.path().c_str(), &b) == 0 && a.st_dev != b.st_dev) {
            // Folders do not move between volumes, as on Windows.
            EXPECT_EQ(fs.Move("C:\\dir", "R:\\dir").error, FsError::Other);
            EXPECT_TRUE(fs::is_directory(c_.path() / "dir"));
        }
    }
}

TEST_F(HostFileSystemTest, DeleteFile) {
    c_.Write("doomed.txt", "x");
    c_.Folder("dir");
    fs::create_symlink(c_.path() / "nowhere", c_.path() / "broken");
    EXPECT_EQ(fs_.DeleteFile("C:\\DOOMED.TXT").error, FsError::None);
    EXPECT_FALSE(fs::exists(c_.path() / "doomed.txt"));
    EXPECT_EQ(fs_.DeleteFile("C:\\doomed.txt").error, FsError::FileNotFound);
    EXPECT_EQ(fs_.DeleteFile("C:\\nofolder\\doomed.txt").error, FsError::PathNotFound);
    // A folder or a drive root is not a file to delete.
    EXPECT_EQ(fs_.DeleteFile("C:\\dir").error, FsError::AccessDenied);
    EXPECT_EQ(fs_.DeleteFile("C:\\").error, FsError::AccessDenied);
    EXPECT_EQ(fs_.DeleteFile("C:\\broken").error, FsError::None);  // the link goes
    // symlink_status looks at the link itself; exists on the target would be false even before the
    // deletion.
    EXPECT_FALSE(fs::exists(fs::symlink_status(c_.path() / "broken")));
}

TEST_F(HostFileSystemTest, WriteAllCreatesOrOverwrites) {
    // 14 text bytes plus a NUL and 0xFF make 16, and the length argument keeps the NUL inside the
    // string.
    const std::string bytes("line1\r\nline2\r\n\0\xFF", 16);
    EXPECT_EQ(fs_.WriteAll("C:\\setting.ini", bytes).error, FsError::None);
    EXPECT_EQ(c_.Read("setting.ini"), bytes);
    // A shorter write truncates the file. The name differing only in case reuses setting.ini
    // rather than creating SETTING.INI.
    EXPECT_EQ(fs_.WriteAll("C:\\SETTING.INI", "short").error, FsError::None);
    EXPECT_EQ(c_.Read("setting.ini"), "short");
    EXPECT_FALSE(fs::exists(c_.path() / "SETTING.INI"));
    EXPECT_EQ(fs_.ReadAll("c:\\setting.ini").value_or(""), "short");
    EXPECT_EQ(fs_.WriteAll("C:\\no\\x.txt", "x").error, FsError::PathNotFound);
    c_.Folder("dir");
    EXPECT_EQ(fs_.WriteAll("C:\\dir", "x").error, FsError::AccessDenied);
    EXPECT_EQ(fs_.WriteAll("C:\\", "x").error, FsError::AccessDenied);
    // '|' is not allowed in a Windows name.
    EXPECT_EQ(fs_.WriteAll("C:\\a|b", "x").error, FsError::InvalidName);
}

TEST_F(HostFileSystemTest, PipesAreNotReadOrWritten) {
    // A pipe would block the caller forever.
    ASSERT_EQ(::mkfifo((c_.path() / "pipe").c_str(), 0600), 0);
    FsError error = FsError::None;
    EXPECT_FALSE(fs_.ReadAll("C:\\pipe", &error));
    EXPECT_EQ(error, FsError::AccessDenied);
    EXPECT_EQ(fs_.WriteAll("C:\\pipe", "x").error, FsError::AccessDenied);
    // A pipe has no file length either.
    EXPECT_EQ(fs_.FileLength("C:\\pipe"), std::nullopt);
}

TEST_F(HostFileSystemTest, WindowsPathsOfHostPaths) {
    // Z maps the host root, so any host path outside C's folder still has a Windows name.
    HostFileSystem fs({DriveEntry{'C', c_.path() / "win", ""}, DriveEntry{'Z', "/", ""}});
    fs::create_directories(c_.path() / "win");
    EXPECT_EQ(fs.ToWindows(c_.path() / "win" / "Temp" / "a.txt"), "C:\\Temp\\a.txt");
    // C's folder itself, with or without a trailing slash, is C's root.
    EXPECT_EQ(fs.ToWindows(c_.path() / "win"), "C:\\");
    EXPECT_EQ(fs.ToWindows(c_.path() / "win/"), "C:\\");
    EXPECT_EQ(fs.ToWindows("/usr/bin"), "Z:\\usr\\bin");
    EXPECT_EQ(fs.ToWindows("/"), "Z:\\");
    // A sibling folder whose name starts like the drive's folder is not on it.
    std::string sibling = "Z:" + (c_.path() / "win2" / "x").string();
    std::replace(sibling.begin(), sibling.end(), '/', '\\');
    EXPECT_EQ(fs.ToWindows(c_.path() / "win2" / "x"), sibling);
    EXPECT_EQ(fs.ToWindows("/a:b/c"), "Z:\\a\uF03Ab\\c");  // ':' shown as a private-use character
    HostFileSystem onlyC({DriveEntry{'C', c_.path() / "win", ""}});
    // Without a drive for the host root, a path outside every drive has no Windows name.
    EXPECT_EQ(onlyC.ToWindows("/usr/bin"), std::nullopt);
}

}  // namespace
}  // namespace platform
