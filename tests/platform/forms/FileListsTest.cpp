/*
 * Tests the drive, folder and file list boxes over drive maps that point lettered drives at
 * temporary host folders. It also tests the folder-reading cache that lets one user action list a
 * folder only once. FileListsTest builds drive C with folders, a hidden folder, a dot file, and
 * mixed-case and non-ASCII file names, plus a removable drive D holding only folders. Each of its
 * tests constructs its boxes after SetUp has filled them. The FolderReadingTest cases instead use
 * an in-memory file system whose call log counts List operations, so they can assert how often a
 * folder was actually read.
 */
#include "platform/forms/FileLists.h"
#include "platform/forms/FolderReading.h"
#include "platform/fs/MemoryFileSystem.h"
#include "tests/support/StandInFileSystem.h"

#include <gtest/gtest.h>

namespace platform::forms {
namespace {

using testsupport::StandInFileSystem;
using testsupport::TempFolder;

class FileListsTest : public testing::Test {
protected:
    void SetUp() override {
        c.MakeFolder("Temp");
        c.MakeFolder("Program Files/Viewer");
        c.MakeFolder("Windows/system32");
        c.MakeFolder(".hiddenfolder");
        c.Write("Temp/B.txt", "b");
        c.Write("Temp/a.JPG", "a");
        c.Write("Temp/.dotfile", "x");
        c.Write("Temp/Фото.jpg", "x");
        d.MakeFolder("Data/Deep");
        // Each drive entry gives a host root, a label and a type; D's empty label is why its list
        // entry shows no brackets.
        fs.drives['C'] = {c.path(), "SYSTEM", DriveType::Fixed};
        fs.drives['D'] = {d.path(), "", DriveType::Removable};
    }
    TempFolder c, d;
    StandInFileSystem fs;
};

TEST_F(FileListsTest, DriveEntriesCarryLowerCaseLetterAndLabel) {
    DriveListBox drives("Drive1", fs);
    ASSERT_EQ(drives.ListCount(), 2);
    // An entry is the lower-case letter and a colon, plus the label in brackets when it is not
    // empty; the first drive is selected at construction.
    EXPECT_EQ(*drives.List(0), "c: [SYSTEM]");
    EXPECT_EQ(*drives.List(1), "d:");
    EXPECT_EQ(drives.Drive(), "c: [SYSTEM]");
}

TEST_F(FileListsTest, DriveChangeEventOnlyForAnotherDrive) {
    DriveListBox drives("Drive1", fs);
    int changes = 0;
    drives.OnChange = [&] { ++changes; };
    // Only the drive letter of the text counts, and C is already current, so no change event is
    // raised.
    EXPECT_EQ(drives.SetDrive("C:\\Temp"), FsError::None);  // same drive
    EXPECT_EQ(drives.SetDrive("d:"), FsError::None);
    EXPECT_EQ(drives.Drive(), "d:");
    EXPECT_EQ(drives.ListIndex(), 1);
    // An unknown letter or empty text fails and leaves the drive as it was.
    EXPECT_EQ(drives.SetDrive("q:"), FsError::PathNotFound);
    EXPECT_EQ(drives.SetDrive(""), FsError::PathNotFound);
    EXPECT_EQ(drives.Drive(), "d:");
    EXPECT_EQ(changes, 1);
}

TEST_F(FileListsTest, FolderPathIsFoundWithoutRegardToCaseAndKeptAsOnDisk) {
    DirListBox dir("Dir1", fs);
    int changes = 0;
    dir.OnChange = [&] { ++changes; };
    // The lookup ignores case and accepts forward slashes, while Path() reports the spelling on
    // disk with backslashes.
    EXPECT_EQ(dir.SetPath("c:/program files/VIEWER"), FsError::None);
    EXPECT_EQ(dir.Path(), "C:\\Program Files\\Viewer");
    EXPECT_EQ(dir.SetPath("C:\\Program Files\\Viewer\\"), FsError::None);  // same folder: no event
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dir.SetPath("C:\\Nowhere"), FsError::PathNotFound);
    EXPECT_EQ(dir.SetPath("Q:\\"), FsError::PathNotFound);
    EXPECT_EQ(dir.SetPath(""), FsError::PathNotFound);
    EXPECT_EQ(dir.Path(), "C:\\Program Files\\Viewer");
    // ".." goes up from the current folder, and "\\" goes to the root of the current drive.
    EXPECT_EQ(dir.SetPath(".."), FsError::None);
    EXPECT_EQ(dir.Path(), "C:\\Program Files");
    EXPECT_EQ(dir.SetPath("\\"), FsError::None);
    EXPECT_EQ(dir.Path(), "C:\\");
}

TEST_F(FileListsTest, FolderListIndexesAncestorsNegativeAndSubfoldersFromZero) {
    DirListBox dir("Dir1", fs);
    ASSERT_EQ(dir.SetPath("C:\\Program Files\\Viewer"), FsError::None);
    // Viewer has no subfolders, so ListCount is 0. Negative indexes climb from the open folder at
    // -1 to the root at -3, and -4 lies past the root.
    EXPECT_EQ(dir.ListCount(), 0);
    EXPECT_EQ(*dir.List(-1), "C:\\Program Files\\Viewer");
    EXPECT_EQ(*dir.List(-2), "C:\\Program Files");
    EXPECT_EQ(*dir.List(-3), "C:\\");
    EXPECT_FALSE(dir.List(-4));
    EXPECT_EQ(dir.FirstIndex(), -3);
    // EntryText gives the short display name, except for the root, which shows the whole "C:\".
    EXPECT_EQ(*dir.EntryText(-3), "C:\\");
    EXPECT_EQ(*dir.EntryText(-2), "Program Files");

    ASSERT_EQ(dir.SetPath("C:\\"), FsError::None);
    // Hidden folders stay out of the folder list.
    ASSERT_EQ(dir.ListCount(), 3);
    // Sorted, the root's three folders are Program Files, Temp and Windows, so index 1 below is
    // Temp.
    EXPECT_EQ(*dir.List(0), "C:\\Program Files");
    EXPECT_EQ(*dir.List(2), "C:\\Windows");
    EXPECT_EQ(*dir.List(-1), "C:\\");
    EXPECT_FALSE(dir.List(-2));
    int clicks = 0;
    dir.OnClick = [&] { ++clicks; };
    EXPECT_EQ(dir.SetProperty("ListIndex", "1"), SetResult::Ok);
    EXPECT_EQ(dir.ListIndex(), 1);
    EXPECT_EQ(dir.Path(), "C:\\");  // a click selects, it does not open
    EXPECT_EQ(clicks, 1);
}

TEST_F(FileListsTest, DriveEntryMeansTheFolderLastShownOnThatDrive) {
    DirListBox dir("Dir1", fs);
    ASSERT_EQ(dir.SetPath("D:\\"), FsError::None);
    ASSERT_EQ(dir.SetPath("C:\\Temp"), FsError::None);
    // Only the letter of a drive entry counts: D has no label, yet "D: [LABEL]" still reaches it.
    ASSERT_EQ(dir.SetPath("D: [LABEL]"), FsError::None);
    EXPECT_EQ(dir.Path(), "D:\\");
    ASSERT_EQ(dir.SetPath("D:\\Data\\Deep"), FsError::None);
    // A bare drive returns to the last folder shown on that drive, here C:\Temp rather than C's
    // root.
    ASSERT_EQ(dir.SetPath("C:"), FsError::None);
    EXPECT_EQ(dir.Path(), "C:\\Temp");
    ASSERT_EQ(dir.SetPath("D:"), FsError::None);
    EXPECT_EQ(dir.Path(), "D:\\Data\\Deep");
}

TEST_F(FileListsTest, DriveWhoseFolderIsMissingIsNotReady) {
    // E's host root does not exist, so the drive reports DeviceNotReady rather than PathNotFound.
    fs.drives['E'] = {c.path() / "no-medium", "", DriveType::CdRom};
    DirListBox dir("Dir1", fs);
    EXPECT_EQ(dir.SetPath("E:"), FsError::DeviceNotReady);
}

TEST_F(FileListsTest, FileListFiltersByPatternAndShowsHiddenFilesOnlyWhenAsked) {
    FileListBox files("File1", fs);
    ASSERT_EQ(files.SetPath("c:\\temp"), FsError::None);
    EXPECT_EQ(files.Path(), "C:\\Temp");
    // The three files are B.txt, a.JPG and Фото.jpg. The dot file counts as hidden, appears only
    // after SetHidden(true), and then sorts first.
    EXPECT_EQ(files.ListCount(), 3);
    files.SetHidden(true);
    ASSERT_EQ(files.ListCount(), 4);
    EXPECT_EQ(*files.List(0), ".dotfile");
    // "*.jpg" also matches a.JPG, so the pattern ignores case.
    files.SetPattern("*.jpg");
    ASSERT_EQ(files.ListCount(), 2);
    EXPECT_EQ(*files.List(0), "a.JPG");
    EXPECT_EQ(*files.List(1), "Фото.jpg");
    EXPECT_EQ(files.FileName(), "");
    ASSERT_TRUE(files.SetListIndex(1));
    EXPECT_EQ(files.FileName(), "Фото.jpg");
    EXPECT_EQ(files.SelectedPath(), "C:\\Temp\\Фото.jpg");
    // Index 2 is past the two matching entries.
    EXPECT_FALSE(files.SetListIndex(2));
}

TEST_F(FileListsTest, FileNameWithFolderPointsTheListAtThatOneFile) {
    FileListBox files("File1", fs);
    int pathChanges = 0;
    files.OnPathChange = [&] { ++pathChanges; };
    // The folder part, found without regard to case, becomes Path. The name becomes the Pattern as
    // written, and the one match is listed in its spelling on disk.
    ASSERT_EQ(files.SetFileName("C:\\TEMP\\B.TXT"), FsError::None);
    EXPECT_EQ(files.Path(), "C:\\Temp");
    EXPECT_EQ(files.Pattern(), "B.TXT");
    ASSERT_EQ(files.ListCount(), 1);
    EXPECT_EQ(*files.List(0), "B.txt");
    EXPECT_EQ(pathChanges, 1);

    // A file that no longer exists leaves the list empty.
    ASSERT_EQ(files.SetFileName("C:\\Temp\\gone.txt"), FsError::None);
    EXPECT_EQ(files.ListCount(), 0);
    EXPECT_FALSE(files.SetListIndex(0));
    // A missing folder gives PathNotFound, and a folder with no file name gives FileNotFound.
    EXPECT_EQ(files.SetFileName("C:\\Missing\\a.txt"), FsError::PathNotFound);
    EXPECT_EQ(files.SetFileName("C:\\Temp\\"), FsError::FileNotFound);
    // A bare pattern keeps the current folder C:\Temp, where only B.txt matches.
    ASSERT_EQ(files.SetFileName("*.txt"), FsError::None);
    EXPECT_EQ(files.ListCount(), 1);
    ASSERT_EQ(files.SetFileName("C:\\a.JPG"), FsError::None);
    // A file named in the root moves the path to C:\.
    EXPECT_EQ(files.Path(), "C:\\");
}

TEST_F(FileListsTest, RefreshKeepsTheSelectedNameAndSeesNewFiles) {
    FileListBox files("File1", fs);
    files.SetPattern("*");
    ASSERT_EQ(files.SetPath("C:\\Temp"), FsError::None);
    // Sorted without regard to case, the list is a.JPG, B.txt, Фото.jpg, so index 1 is B.txt.
    ASSERT_TRUE(files.SetListIndex(1));
    EXPECT_EQ(files.FileName(), "B.txt");
    c.Write("Temp/0first.txt", "0");
    files.Refresh();
    EXPECT_EQ(files.ListCount(), 4);
    EXPECT_EQ(files.FileName(), "B.txt");
    // 0first.txt sorts first, so the selection follows B.txt to index 2.
    EXPECT_EQ(files.ListIndex(), 2);
}

TEST_F(FileListsTest, FolderWithThousandsOfFilesListsThemAll) {
    for (int i = 0; i < 3000; ++i) d.Write("Data/f" + std::to_string(i) + ".txt", "");
    FileListBox files("File1", fs);
    files.SetPattern("*");
    ASSERT_EQ(files.SetPath("D:\\Data"), FsError::None);
    EXPECT_EQ(files.ListCount(), 3000);
}

// A folder change, and a restore of folder, file and all files, read the
// folder once; an explicit refresh, or a pattern change outside such an
// action, reads it again and sees what changed.
TEST(FolderReadingTest, OneActionReadsAFolderOnce) {
    MemoryFileSystem mem;
    mem.AddDrive('C');
    mem.AddFolder("C:\\Start");
    mem.AddFolder("C:\\Photos\\Trips");
    mem.AddFile("C:\\Photos\\a.jpg", "a");
    mem.AddFile("C:\\Photos\\b.txt", "b");
    DirListBox dir("Dir1", mem);
    FileListBox files("File1", mem);
    // Forwarding the folder change to the file box mirrors how a form wires the two together.
    dir.OnChange = [&] { files.SetPath(dir.Path()); };
    ASSERT_EQ(dir.SetPath("C:\\Start"), FsError::None);
    // Counts only List calls made since the last ClearCalls.
    const auto listings = [&] { return mem.CallsOf(FsOperation::List).size(); };

    mem.ClearCalls();
    ASSERT_EQ(dir.SetPath("C:\\Photos"), FsError::None);
    // One listing serves both the folder box's subfolders and the file box's files.
    EXPECT_EQ(listings(), 1u);
    EXPECT_EQ(dir.ListCount(), 1);
    EXPECT_EQ(dir.List(0), "C:\\Photos\\Trips");
    EXPECT_EQ(files.ListCount(), 2);

    mem.AddFile("C:\\Photos\\c.jpg", "c");
    mem.ClearCalls();
    files.SetPattern("*.jpg");  // not inside an action: read anew
    EXPECT_EQ(listings(), 1u);
    // c.jpg was added before the pattern change, so a.jpg and c.jpg both appear.
    EXPECT_EQ(files.ListCount(), 2);
    mem.AddFile("C:\\Photos\\d.jpg", "d");
    files.Refresh();
    // Refresh reads again and finds d.jpg as well: a, c, d.
    EXPECT_EQ(files.ListCount(), 3);

    {
        FolderReadingScope restore;
        ASSERT_EQ(dir.SetPath("C:\\Start"), FsError::None);
        mem.ClearCalls();
        ASSERT_EQ(dir.SetPath("C:\\Photos"), FsError::None);
        // "b.txt" is filtered from the reading already shared within the scope.
        ASSERT_EQ(files.SetFileName("b.txt"), FsError::None);
        EXPECT_EQ(files.ListCount(), 1);
        files.SetPattern("*");
        EXPECT_EQ(listings(), 1u);
        // a.jpg, b.txt, c.jpg and d.jpg come from the one listing counted since ClearCalls; the
        // move to C:\Start happened before it.
        EXPECT_EQ(files.ListCount(), 4);
        // An explicit refresh inside the action still reads the disk.
        mem.AddFile("C:\\Photos\\e.jpg", "e");
        files.Refresh();
        EXPECT_EQ(files.ListCount(), 5);
        files.SetPattern("*.jpg");  // and later steps share that reading
        // a, c, d and e.jpg come from the Refresh's reading. The two listings are the folder
        // change and that Refresh.
        EXPECT_EQ(files.ListCount(), 4);
        EXPECT_EQ(listings(), 2u);
    }
}

TEST(FolderReadingTest, AFolderReadAheadIsWhereTheChangeGoesAndIsNotReadAgain) {
    MemoryFileSystem mem;
    mem.AddDrive('C');
    mem.AddDrive('D');
    mem.AddFolder("C:\\Photos\\Trips");
    mem.AddFolder("D:\\Music");
    mem.AddFile("C:\\Photos\\a.jpg", "a");
    DirListBox dir("Dir1", mem);
    FileListBox files("File1", mem);
    dir.OnChange = [&] { files.SetPath(dir.Path()); };
    ASSERT_EQ(dir.SetPath("D:\\Music"), FsError::None);
    // D's current folder stays D:\Music, which the "D:" case below relies on.
    ASSERT_EQ(dir.SetPath("C:\\Photos"), FsError::None);

    // Where SetPath would go, as Path() would then read.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"C:\\Photos", "C:\\Photos"},
        {"c:\\PHOTOS\\", "C:\\Photos"},
        {"Trips", "C:\\Photos\\Trips"},
        {"..", "C:\\"},
        {"D:", "D:\\Music"},  // the drive's current folder
        {"C:\\Nope", std::nullopt},
        {"C:\\Photos\\a.jpg", std::nullopt},
        {"Q:\\", std::nullopt},
        {"", std::nullopt},
    };
    // FolderFor only predicts; the check after the loop confirms that the path did not move.
    for (const auto& [text, expected] : cases) EXPECT_EQ(dir.FolderFor(text), expected) << text;
    EXPECT_EQ(dir.Path(), "C:\\Photos");

    // A reading made ahead, standing in for the disk: the change lists what
    // it holds and reads nothing.
    const auto ahead = std::make_shared<const std::vector<DirEntry>>(std::vector<DirEntry>{
        DirEntry{"Sub", true, false, 0}, DirEntry{"x.jpg", false, false, 0}, DirEntry{"y.txt", false, false, 0}});
    mem.ClearCalls();
    {
        FolderReadingScope change;
        // "trips" is resolved to the spelling on disk first, so the adopted reading is filed under
        // the folder that SetPath will open.
        AdoptReading(mem, *dir.FolderFor("trips"), ahead);
        ASSERT_EQ(dir.SetPath("trips"), FsError::None);
    }
    EXPECT_TRUE(mem.CallsOf(FsOperation::List).empty());
    EXPECT_EQ(dir.Path(), "C:\\Photos\\Trips");
    // "Sub" is the only entry marked as a folder. The file box, reached through OnChange, lists
    // x.jpg and y.txt.
    ASSERT_EQ(dir.ListCount(), 1);
    EXPECT_EQ(dir.List(0), "C:\\Photos\\Trips\\Sub");
    ASSERT_EQ(files.ListCount(), 2);
    EXPECT_EQ(files.List(1), "y.txt");

    // Outside a scope a reading made ahead is dropped: the disk is read.
    AdoptReading(mem, "C:\\Photos", ahead);
    ASSERT_EQ(dir.SetPath("C:\\Photos"), FsError::None);
    // The one List call is the disk read, so the file box shows the real a.jpg rather than the
    // adopted entries.
    EXPECT_EQ(mem.CallsOf(FsOperation::List).size(), 1u);
    EXPECT_EQ(files.ListCount(), 1);
    EXPECT_EQ(files.List(0), "a.jpg");
}

}  // namespace
}  // namespace platform::forms
