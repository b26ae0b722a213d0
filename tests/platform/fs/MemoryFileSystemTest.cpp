// The file system in memory answers as the host file system does for the
// same files (one table run against both keeps it honest), records what it
// is asked, and fails where it is told to.
#include "platform/fs/MemoryFileSystem.h"

#include "platform/fs/HostFileSystem.h"
#include "tests/platform/fs/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform {
namespace {

using platform::testing::TempFolder;
using Fault = MemoryFileSystem::Fault;
using FaultKind = MemoryFileSystem::FaultKind;

// What one operation answered, as text, so both file systems compare alike.
struct OperationCase {
    // The label SCOPED_TRACE shows when the two answers differ.
    const char* what;
    // Takes the interface, so the same lambda drives both MemoryFileSystem and HostFileSystem.
    std::function<std::string(IFileSystem&)> run;
};

// Uses the enum's number, so both sides render an error identically.
std::string ErrorText(FsError e) { return "error " + std::to_string(static_cast<int>(e)); }

std::string Names(const std::vector<DirEntry>& entries) {
    std::string text;
    // Folders end in '/' and files in '=' with their length, so kinds and lengths are compared
    // along with names and order.
    for (const DirEntry& e : entries) text += e.name + (e.isFolder ? "/" : "=" + std::to_string(e.length)) + " ";
    return text;
}

// Every entry starts from the same files: Docs\Report.txt holding report, plus the empty folder
// Docs\Sub. The paths mix case, '/' and '.' parts, missing names, and a drive Q that does not
// exist.
const OperationCase kOperations[] = {
    {"canonical", [](IFileSystem& fs) { return fs.Canonical("c:/DOCS\\.\\report.TXT").value_or("-"); }},
    {"canonical new", [](IFileSystem& fs) { return fs.Canonical("C:\\docs\\New.txt").value_or("-"); }},
    {"exists", [](IFileSystem& fs) {
         return std::to_string(fs.FileExists("C:\\DOCS\\REPORT.TXT")) + std::to_string(fs.FileExists("C:\\Docs")) +
                std::to_string(fs.FolderExists("C:\\docs")) + std::to_string(fs.FolderExists("C:\\")) +
                std::to_string(fs.FolderExists("Q:\\"));
     }},
    {"length", [](IFileSystem& fs) { return std::to_string(fs.FileLength("C:\\Docs\\Report.txt").value_or(99)); }},
    {"list", [](IFileSystem& fs) { return Names(fs.List("C:\\docs")); }},
    {"list missing", [](IFileSystem& fs) {
         FsError e = FsError::None;
         fs.List("C:\\none", &e);
         return ErrorText(e);
     }},
    {"read head", [](IFileSystem& fs) { return fs.ReadHead("C:\\Docs\\Report.txt", 3).value_or("-"); }},
    {"read errors", [](IFileSystem& fs) {
         std::string text;
         // Reads a folder, a missing file, a missing folder, an invalid name and a missing drive
         // in turn.
         for (const char* p : {"C:\\docs", "C:\\missing.txt", "C:\\none\\a.txt", "C:\\bad?", "Q:\\a"}) {
             FsError e = FsError::None;
             fs.ReadAll(p, &e);
             text += ErrorText(e) + " ";
         }
         return text;
     }},
    {"write then read", [](IFileSystem& fs) {
         return ErrorText(fs.WriteAll("C:\\docs\\out.txt", "new").error) +
                fs.ReadAll("C:\\DOCS\\OUT.TXT").value_or("-") + ErrorText(fs.WriteAll("C:\\none\\out.txt", "x").error);
     }},
    {"copy", [](IFileSystem& fs) {
         // The second copy with true must fail, since the first one made the target.
         return ErrorText(fs.CopyFile("C:\\docs\\report.txt", "C:\\copy.txt", true).error) +
                ErrorText(fs.CopyFile("C:\\docs\\report.txt", "C:\\copy.txt", true).error) +
                ErrorText(fs.CopyFile("C:\\missing", "C:\\c2.txt", false).error) +
                fs.ReadAll("C:\\copy.txt").value_or("-");
     }},
    {"move", [](IFileSystem& fs) {
         // After the folder move, the listing of Papers shows its contents; moving Sub onto an
         // existing file must fail the same way on both.
         return ErrorText(fs.Move("C:\\docs", "C:\\Papers").error) + Names(fs.List("C:\\papers")) +
                ErrorText(fs.Move("C:\\papers\\sub", "C:\\papers\\report.txt").error);
     }},
    {"folders", [](IFileSystem& fs) {
         // Creates a folder in docs, then tries to remove the non-empty docs, then creates New,
         // removes it, and removes it again once it is missing.
         return ErrorText(fs.CreateFolder("C:\\docs\\Sub").error) + ErrorText(fs.RemoveFolder("C:\\docs").error) +
                ErrorText(fs.CreateFolder("C:\\New").error) + ErrorText(fs.RemoveFolder("C:\\new").error) +
                ErrorText(fs.RemoveFolder("C:\\new").error);
     }},
    {"delete", [](IFileSystem& fs) {
         // Deletes a file, tries a folder, then deletes the same file again.
         return ErrorText(fs.DeleteFile("C:\\docs\\report.txt").error) + ErrorText(fs.DeleteFile("C:\\docs").error) +
                ErrorText(fs.DeleteFile("C:\\docs\\report.txt").error);
     }},
};

TEST(MemoryFileSystemTest, AnswersAsTheHostFileSystemDoes) {
    for (const OperationCase& op : kOperations) {
        SCOPED_TRACE(op.what);
        // Files and both file systems are rebuilt for each operation, because several operations
        // change what is stored.
        TempFolder c;
        c.Write("Docs/Report.txt", "report");
        c.Folder("Docs/Sub");
        HostFileSystem host({DriveEntry{'C', c.path(), "SYSTEM"}});
        MemoryFileSystem memory;
        memory.AddDrive('C', "SYSTEM");
        memory.AddFile("C:\\Docs\\Report.txt", "report");
        memory.AddFolder("C:\\Docs\\Sub");
        // The two calls act on separate stores, so the order in which they are evaluated does not
        // matter.
        EXPECT_EQ(op.run(memory), op.run(host));
    }
}

class MemoryFileSystemFaults : public ::testing::Test {
protected:
    // Drive C has no label and holds one file, a.txt, with abc.
    MemoryFileSystemFaults() {
        fs.AddDrive('C');
        fs.AddFile("C:\\a.txt", "abc");
    }
    MemoryFileSystem fs;
};

TEST_F(MemoryFileSystemFaults, RecordsEveryCallWithItsPath) {
    fs.FileExists("C:\\A.TXT");
    fs.ReadHead("c:\\a.txt", 2);
    fs.WriteAll("C:\\b.txt", "x");
    // Paths are recorded exactly as passed, before any case folding.
    EXPECT_EQ(fs.Calls(), (std::vector<MemoryFileSystem::Call>{{FsOperation::FileExists, "C:\\A.TXT"},
                                                               {FsOperation::ReadHead, "c:\\a.txt"},
                                                               {FsOperation::WriteAll, "C:\\b.txt"}}));
    // Content finds a file without regard to case.
    EXPECT_EQ(fs.Content("C:\\B.TXT"), "x");
    EXPECT_EQ(OperationName(FsOperation::ReadHead), "ReadHead");
}

TEST_F(MemoryFileSystemFaults, FailsAsToldAndChangesNothing) {
    fs.Inject({FsOperation::WriteAll, "C:\\A.TXT", FaultKind::Fail, FsError::DiskFull});
    // The empty path still strikes the delete of C:\a.txt, and the trailing 1 limits the fault to
    // one strike.
    fs.Inject({FsOperation::DeleteFile, "", FaultKind::Fail, FsError::AccessDenied, 1});
    // The fault's path matches despite differing case, and the failed write leaves the content as
    // abc.
    EXPECT_EQ(fs.WriteAll("c:\\a.txt", "new").error, FsError::DiskFull);
    EXPECT_EQ(fs.Content("C:\\a.txt"), "abc");
    EXPECT_EQ(fs.WriteAll("C:\\other.txt", "new").error, FsError::None);  // another path
    EXPECT_EQ(fs.DeleteFile("C:\\a.txt").error, FsError::AccessDenied);
    EXPECT_TRUE(fs.FileExists("C:\\a.txt"));
    EXPECT_EQ(fs.DeleteFile("C:\\a.txt").error, FsError::None);  // struck once only
    // After ClearFaults, the write to a.txt no longer fails.
    fs.ClearFaults();
    EXPECT_EQ(fs.WriteAll("C:\\a.txt", "again").error, FsError::None);
}

TEST_F(MemoryFileSystemFaults, AFileVanishesJustBeforeTheCallThatNeedsIt) {
    // Vanish lets earlier calls see the file, then removes it at the FileLength call, which finds
    // nothing.
    fs.Inject({FsOperation::FileLength, "C:\\a.txt", FaultKind::Vanish});
    EXPECT_TRUE(fs.FileExists("C:\\a.txt"));
    EXPECT_EQ(fs.FileLength("C:\\a.txt"), std::nullopt);
    EXPECT_FALSE(fs.FileExists("C:\\a.txt"));
    // Once vanished, the file stays gone for later calls, and reads report FileNotFound.
    FsError error = FsError::None;
    EXPECT_FALSE(fs.ReadAll("C:\\a.txt", &error));
    EXPECT_EQ(error, FsError::FileNotFound);
}

}  // namespace
}  // namespace platform
