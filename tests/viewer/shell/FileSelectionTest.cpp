// The file selection for every kind, the size line, the settings file and
// the picture presentation.
#include "tests/viewer/shell/ShellFixture.h"
#include "viewer/panes/FullImage.h"
#include "kernel/LetterCase.h"
#include "viewer/shell/TextRules.h"

namespace viewer::testing {
namespace {

// Builds on ShellFixture. Each test starts with the components in place, the main window open, an
// empty message log and the folder list at C:\Temp, where the tests write their files.
class FileSelectionTest : public ShellFixture {
protected:
    void SetUp() override {
        ShipComponents();
        Open();
        dialogs.ClearLog();
        // Every later selection in these tests depends on this folder, so a failure here stops the
        // test at once.
        ASSERT_EQ(form->Dir1.SetPath("C:\\Temp"), platform::FsError::None);
    }
    // Shorthand for the main window opened by the fixture.
    Form1& f() { return *form; }

    // What the full-screen picture window shows when it opens now.
    std::string FullScreenPicture() {
        // The window is loaded fresh here and unloaded below, so each call starts from a closed
        // window. An empty result means there was no window or no picture.
        auto* full = dynamic_cast<FullImage*>(app->Load("FullImage"));
        EXPECT_NE(full, nullptr);
        std::string path = full && full->Image1.Picture() ? full->Image1.Picture()->path : "";
        app->Unload("FullImage");
        return path;
    }

    // Names of the controls of the right-hand area and the button row that are visible.
    std::vector<std::string> VisiblePanes() {
        std::vector<std::string> names;
        // The order of this list fixes the order of the returned names, so the expected lists in
        // the tests must follow it.
        for (const char* n : {"FULL", "Command4", "Command2", "cmdRead", "Image1", "Gif", "Flash1", "Web1", "RTF1",
                              "PDF1", "DjVu1", "MM1", "List1", "LSTcLear", "LstDel", "LstPrev", "LstNext"}) {
            if (f().Find(n)->Visible()) names.emplace_back(n);
        }
        return names;
    }
};

using Names = std::vector<std::string>;

// One row: the file, its expected visible controls in VisiblePanes order, the FULL caption, the
// Label1 caption, and the last call expected on the pane named in pane.
struct KindCase {
    const char* file;
    Names visible;
    const char* fullCaption;  // nullptr: left as it was ("unchanged")
    const char* label1;
    const char* call;  // expected last call of the pane named first in `visible` that takes the file
    // Name of the fake pane whose calls are checked. nullptr skips that check together with call.
    const char* pane;
};

// The rows show that Label1 holds the upper-cased path for some files. It holds the path as listed
// for Notes.Txt, disc.iso, Book.DjVu, Letter.doc and Movie.swf.
TEST_F(FileSelectionTest, EveryKindShowsItsPaneAndLoadsTheFile) {
    c.Write("Temp/anim.gif", viewer::script::MakeGif(40, 30));
    c.Write("Temp/book.pdf", "%PDF");
    c.Write("Temp/run.bat", "echo hi");
    c.Write("Temp/setup.exe", "MZ");
    c.Write("Temp/page.htm", "<html>");
    c.Write("Temp/photo.jpg", viewer::script::MakeBmp(64, 32));
    c.Write("Temp/song.mp3", "ID3");
    c.Write("Temp/Notes.Txt", "text");
    c.Write("Temp/disc.iso", "CD001");
    c.Write("Temp/Book.DjVu", "AT&T");
    c.Write("Temp/Letter.doc", std::string(3000, '\0'));
    c.Write("Temp/Movie.swf", "FWS");
    c.Write("Temp/data.bin", "??");
    const KindCase cases[] = {
        {"anim.gif", {"cmdRead"}, nullptr, "C:\\TEMP\\ANIM.GIF", "FileName=C:\\TEMP\\ANIM.GIF", "Gif"},
        {"book.pdf", {"FULL", "PDF1"}, "На весь экран", "C:\\TEMP\\BOOK.PDF", "LoadFile(C:\\TEMP\\BOOK.PDF)", "PDF1"},
        {"run.bat", {"FULL", "RTF1"}, "Запустить", "C:\\TEMP\\RUN.BAT", "LoadFile(C:\\TEMP\\RUN.BAT)", "RTF1"},
        {"setup.exe", {"FULL"}, "Запустить", "C:\\TEMP\\SETUP.EXE", nullptr, nullptr},
        {"page.htm", {"Command4", "Web1"}, nullptr, "C:\\TEMP\\PAGE.HTM", "Navigate(C:\\TEMP\\PAGE.HTM)", "Web1"},
        {"photo.jpg", {"FULL", "Image1"}, "На весь экран", "C:\\TEMP\\PHOTO.JPG", nullptr, nullptr},
        {"song.mp3", {"FULL", "MM1", "List1", "LSTcLear", "LstDel", "LstPrev", "LstNext"}, nullptr,
         "C:\\TEMP\\SONG.MP3", "URL=C:\\TEMP\\SONG.MP3", "MM1"},
        {"Notes.Txt", {"Command2", "RTF1"}, nullptr, "C:\\Temp\\Notes.Txt", "LoadFile(C:\\Temp\\Notes.Txt)", "RTF1"},
        {"disc.iso", {"Command2", "RTF1"}, nullptr, "C:\\Temp\\disc.iso", "Text=0 bytes", "RTF1"},
        {"Book.DjVu", {"Command2", "DjVu1"}, nullptr, "C:\\Temp\\Book.DjVu", "SRC=file://C:\\Temp\\Book.DjVu", "DjVu1"},
        {"Letter.doc", {"Command2", "RTF1"}, nullptr, "C:\\Temp\\Letter.doc", "Text=219 bytes", "RTF1"},
        {"Movie.swf", {"FULL", "Command2", "Flash1"}, "На весь экран", "C:\\Temp\\Movie.swf", "Movie=C:\\Temp\\Movie.swf",
         "Flash1"},
        {"data.bin", {"cmdRead"}, nullptr, "C:\\TEMP\\DATA.BIN", nullptr, nullptr},
    };
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.file);
        // FULL gets a marker caption before each selection. A row with a null fullCaption then
        // proves the selection left the caption alone.
        f().FULL.SetCaption("unchanged");
        Select(k.file);
        // The gif pane is shown; "cmdRead" only because no button belongs to the kind.
        Names expected = k.visible;
        if (std::string(k.file) == "anim.gif") expected = {"Gif"};
        if (std::string(k.file) == "data.bin") expected = {"cmdRead"};
        EXPECT_EQ(VisiblePanes(), expected);
        EXPECT_EQ(f().FULL.Caption(), k.fullCaption ? k.fullCaption : "unchanged");
        EXPECT_EQ(f().Label1.Caption(), k.label1);
        // The window caption is the file name between dashes, followed by four spaces.
        EXPECT_EQ(f().Caption(), "-" + std::string(k.file) + "-    ");
        // Of all the rows, only the jpg picture enables pic.
        EXPECT_EQ(f().pic.Enabled(), std::string(k.file) == "photo.jpg");
        if (k.pane != nullptr) {
            const auto& calls = panes.ByName(k.pane)->calls;
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back(), k.call);
        }
        // The settings file records the selection, line by line with CR LF.
        EXPECT_EQ(ReadHost("Program Files/Viewer/setting.ini"),
                  std::string(k.label1) + "\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    }
}

// A picture is selected first and then the timer, the overlay button and the Flash calls are
// changed by hand. Selecting an mp3 afterwards must undo all of that: Command5 goes back to 65 x
// 65 and hidden, Flash1 gets Movie=0, and RTF1 is first emptied with "Text=0 bytes".
TEST_F(FileSelectionTest, EverySelectionResetsTheRightHandArea) {
    c.Write("Temp/song.mp3", "ID3");
    c.Write("Temp/a.jpg", viewer::script::MakeBmp(10, 10));
    Select("a.jpg");
    // Cleared so that the only Flash1 call left is the one made by the next selection.
    panes.Flash1.calls.clear();
    f().Timer2.SetEnabled(true);
    f().Command5.Move(272, 48, 8, 8);
    f().Command5.SetVisible(true);
    Select("song.mp3");
    EXPECT_FALSE(f().Image1.Visible());
    EXPECT_FALSE(f().pic.Enabled());
    EXPECT_FALSE(f().Timer2.Enabled());
    EXPECT_EQ(f().Command5.Width(), 65);
    EXPECT_EQ(f().Command5.Height(), 65);
    EXPECT_FALSE(f().Command5.Visible());
    EXPECT_EQ(panes.Flash1.calls, std::vector<std::string>{"Movie=0"});
    EXPECT_EQ(f().Label7.Caption(), "");
    EXPECT_EQ(panes.RTF1.calls.front(), "Text=0 bytes");
}

// Both the resolution line and the Gif control's width reflect the 40 x 30 picture once it is
// loaded.
TEST_F(FileSelectionTest, GifResolutionComesFromTheControlsOwnSize) {
    c.Write("Temp/anim.gif", viewer::script::MakeGif(40, 30));
    Select("anim.gif");
    EXPECT_EQ(f().Label7.Caption(), "Разрешение картинки: 40 x 30");
    EXPECT_EQ(f().Gif.Width(), 40);
}

// Each media file is appended to List1 in order of selection and the index moves to the newest
// one, here 1. The player is sized 500 x 500 and plays the last file.
TEST_F(FileSelectionTest, MediaFileGoesToThePlayerAndThePlaylist) {
    c.Write("Temp/a.mp3", "1");
    c.Write("Temp/b.WAV", "2");
    Select("a.mp3");
    Select("b.WAV");
    EXPECT_EQ(f().List1.Items(), (std::vector<std::string>{"C:\\TEMP\\A.MP3", "C:\\TEMP\\B.WAV"}));
    EXPECT_EQ(f().List1.ListIndex(), 1);
    EXPECT_EQ(f().MM1.Width(), 500);
    EXPECT_EQ(f().MM1.Height(), 500);
    EXPECT_EQ(panes.MM1.url, "C:\\TEMP\\B.WAV");
    // stop() comes before the new URL.
    const auto& calls = panes.MM1.calls;
    // At least two calls are needed before the next-to-last one can be read.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "controls.stop()");
}

// Each RaiseClick toggles one option. The steps walk from musicAll checked, through musicAll
// unchecked, to musicNot on, then off again with musicDontAdd toggled.
TEST_F(FileSelectionTest, MusicOptionsDecideWhetherPlaybackGoesOn) {
    c.Write("Temp/a.mp3", "1");
    c.Write("Temp/pic.bmp", viewer::script::MakeBmp(10, 10));
    Select("a.mp3");
    // musicAll checked: the player keeps playing, hidden at 0 x 0.
    Select("pic.bmp");
    EXPECT_EQ(panes.MM1.url, "C:\\TEMP\\A.MP3");
    EXPECT_EQ(f().MM1.Width(), 0);
    EXPECT_EQ(f().MM1.Height(), 0);
    EXPECT_FALSE(f().MM1.Visible());
    // musicAll unchecked: the music stops.
    f().musicAll.RaiseClick();
    Select("a.mp3");
    Select("pic.bmp");
    EXPECT_EQ(panes.MM1.url, "");
    // musicNot: the player shows but does not play, nothing is added.
    f().musicNot.RaiseClick();
    // The count is taken before musicNot takes effect, so the selections after it can be shown to
    // add no line.
    const int lines = f().List1.ListCount();
    Select("a.mp3");
    EXPECT_EQ(panes.MM1.url, "");
    EXPECT_TRUE(f().MM1.Visible());
    EXPECT_EQ(f().List1.ListCount(), lines);
    // musicDontAdd unchecked: played, not added.
    f().musicNot.RaiseClick();
    f().musicDontAdd.RaiseClick();
    Select("a.mp3");
    EXPECT_EQ(panes.MM1.url, "C:\\TEMP\\A.MP3");
    EXPECT_EQ(f().List1.ListCount(), lines);
}

// 1536 bytes are 1.5 KB, shown with the regional separator as "1,5". Exactly 1024 gives "1" with
// no fraction. 1023 stays in bytes. Label6 sits 2 below Label1 at the same left edge, and Label7
// shares its row at left 750.
TEST_F(FileSelectionTest, SizeLineUnderThePathLabel) {
    c.Write("Temp/a.txt", std::string(1536, 'x'));
    c.Write("Temp/b.txt", std::string(1024, 'x'));
    c.Write("Temp/c.txt", std::string(1023, 'x'));
    Select("a.txt");
    EXPECT_EQ(f().Label6.Caption(), "Размер файла: 1,5 Кбайт");
    EXPECT_EQ(f().Label6.Left(), f().Label1.Left());
    EXPECT_EQ(f().Label6.Top(), f().Label1.Top() + f().Label1.Height() + 2);
    EXPECT_EQ(f().Label7.Left(), 750);
    EXPECT_EQ(f().Label7.Top(), f().Label6.Top());
    Select("b.txt");
    EXPECT_EQ(f().Label6.Caption(), "Размер файла: 1 Кбайт");
    // With "." as the separator, the same 1536 bytes read as "1.5".
    regional.decimalSeparator = ".";
    Select("a.txt");
    EXPECT_EQ(f().Label6.Caption(), "Размер файла: 1.5 Кбайт");
    Select("c.txt");
    EXPECT_EQ(f().Label6.Caption(), "Размер файла: 1023 Байт");
}

// A list index of -1 means there is no current file. The caption becomes "--    ", only cmdRead
// stays visible, and Label1 keeps just the upper-cased folder with its trailing backslash. Label6
// still shows a.txt's size.
TEST_F(FileSelectionTest, NoCurrentFileHidesEverythingAndKeepsTheSizeText) {
    c.Write("Temp/a.txt", "abc");
    Select("a.txt");
    f().File1.SetListIndex(-1);
    f().File1.RaiseClick();
    EXPECT_EQ(f().Caption(), "--    ");
    EXPECT_EQ(VisiblePanes(), Names{"cmdRead"});
    EXPECT_EQ(f().Label1.Caption(), "C:\\TEMP\\");
    EXPECT_EQ(f().Label6.Caption(), "Размер файла: 3 Байт");
}

// In the root, the folder and the name are joined with a single backslash. BMP, TXT and DJVU paths
// are upper-cased, while the swf path keeps its listed case.
TEST_F(FileSelectionTest, RootFolderGetsASingleBackslash) {
    c.Write("notes.txt", "x");
    c.Write("PIC.BMP", viewer::script::MakeBmp(2, 2));
    c.Write("Movie.swf", "x");
    c.Write("Book.djvu", "x");
    ASSERT_EQ(f().Dir1.SetPath("C:\\"), platform::FsError::None);
    Select("notes.txt");
    EXPECT_EQ(f().Label1.Caption(), "C:\\NOTES.TXT");
    Select("PIC.BMP");
    EXPECT_EQ(f().Label1.Caption(), "C:\\PIC.BMP");
    Select("Movie.swf");
    EXPECT_EQ(f().Label1.Caption(), "C:\\Movie.swf");
    Select("Book.djvu");
    EXPECT_EQ(f().Label1.Caption(), "C:\\BOOK.DJVU");
    EXPECT_EQ(panes.DjVu1.src, "file://C:\\BOOK.DJVU");
}

// Upper-casing reaches the Cyrillic letters of the name too. 70 bytes is the length of the 2 x 2
// picture MakeBmp writes, as the size line shows.
TEST_F(FileSelectionTest, CyrillicNamesAreUpperCasedWhole) {
    c.Write("Temp/фото.jpg", viewer::script::MakeBmp(2, 2));
    Select("фото.jpg");
    EXPECT_EQ(f().Label1.Caption(), "C:\\TEMP\\ФОТО.JPG");
    EXPECT_TRUE(f().Image1.Visible());
    EXPECT_EQ(f().Label6.Caption(), "Размер файла: 70 Байт");
}

// long.doc has 2560 zero bytes, then "H", "i" each followed by a zero byte, then "Z", and its pane
// shows "Hi". short.doc is only 2561 bytes long, and the pane must be emptied rather than keep
// "Hi".
TEST_F(FileSelectionTest, ShortWordDocumentNeverShowsThePreviousText) {
    std::string longDoc(2560, '\0');
    for (char ch : std::string("Hi")) {
        longDoc += ch;
        longDoc += '\0';
    }
    longDoc += 'Z';
    c.Write("Temp/long.doc", longDoc);
    c.Write("Temp/short.doc", std::string(2561, 'x'));
    Select("long.doc");
    EXPECT_EQ(panes.RTF1.text, "Hi");
    Select("short.doc");
    EXPECT_EQ(panes.RTF1.text, "");
    EXPECT_TRUE(f().RTF1.Visible());
}

// With refuse set, the fake panes fail their calls. The selection still shows the pane, updates
// the size line, writes the settings file and adds the mp3 to the playlist.
TEST_F(FileSelectionTest, BrokenOrMissingPanesSkipOnlyTheirOwnSteps) {
    c.Write("Temp/a.txt", "abc");
    c.Write("Temp/b.mp3", "abc");
    panes.RTF1.refuse = true;
    panes.MM1.refuse = true;
    panes.Flash1.refuse = true;
    Select("a.txt");
    EXPECT_TRUE(f().RTF1.Visible());
    EXPECT_EQ(f().Label6.Caption(), "Размер файла: 3 Байт");
    EXPECT_EQ(ReadHost("Program Files/Viewer/setting.ini"), "C:\\Temp\\a.txt\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    Select("b.mp3");
    EXPECT_TRUE(f().MM1.Visible());
    EXPECT_EQ(f().List1.ListCount(), 1);

    // A window whose components could not be created at all.
    ShellServices services = Services();
    // An empty pane set gives the second Application no components at all. Selecting must still
    // set Label1 and show RTF1.
    services.panes = {};
    Application bareProgram(services);
    Form1& bare = bareProgram.Main();
    bare.Load();
    bare.Dir1.SetPath("C:\\Temp");
    // The first list entry here is a.txt, as the Label1 check below confirms.
    bare.File1.SetListIndex(0);
    bare.File1.RaiseClick();
    EXPECT_EQ(bare.Label1.Caption(), "C:\\Temp\\a.txt");
    EXPECT_TRUE(bare.RTF1.Visible());
}

// The link points to a file that does not exist. On systems whose listing leaves such links out,
// the test is skipped rather than failed.
TEST_F(FileSelectionTest, BrokenLinkIsSelectedWithoutHarm) {
    c.Write("Temp/a.txt", "abc");
    std::filesystem::create_symlink(c.path() / "Temp/nowhere.txt", c.path() / "Temp/broken.txt");
    Select("a.txt");
    f().File1.Refresh();
    bool listed = false;
    for (int i = 0; i < f().File1.ListCount(); ++i) listed |= *f().File1.List(i) == "broken.txt";
    if (!listed) GTEST_SKIP() << "the file system does not list broken links";
    Select("broken.txt");
    EXPECT_EQ(f().Label1.Caption(), "C:\\Temp\\broken.txt");
    EXPECT_TRUE(f().RTF1.Visible());
    EXPECT_EQ(panes.RTF1.text, "");  // emptied, nothing loaded
    EXPECT_EQ(f().Label6.Caption(), "Размер файла: 3 Байт");  // the length cannot be read
    EXPECT_TRUE(dialogs.Log().empty());
}

// Without the program folder, the settings file cannot be written. The selection still completes
// and no message box appears.
TEST_F(FileSelectionTest, UnwritableProgramFolderLosesOnlyTheSettingsFile) {
    c.Write("Temp/a.txt", "abc");
    std::filesystem::remove_all(c.path() / kProgramFolder);
    Select("a.txt");
    EXPECT_EQ(f().Label1.Caption(), "C:\\Temp\\a.txt");
    EXPECT_TRUE(dialogs.Log().empty());
}

// One row: the picture's size, the size it is shown at, whether it is stretched, and the size of
// the Command5 overlay.
struct PictureCase {
    int w, h;
    int shownW, shownH;
    bool stretched;
    int overlayW, overlayH;
};

// Pictures wider than the pane are stretched: 1600 x 1200 shows as 1000 x 897 and 2000 x 500 as
// 1000 x 500. The overlay stays 65 x 65 when both sides are at least 100. Otherwise it is the
// shorter side divided by 6: 60 x 300 gives 10, 99 x 100 gives 17, and 100 x 100 keeps 65.
TEST_F(FileSelectionTest, PicturePresentationFitsThePaneAndShrinksTheOverlay) {
    const PictureCase cases[] = {
        {640, 480, 640, 480, false, 65, 65},  {1600, 1200, 1000, 897, true, 65, 65},
        {2000, 500, 1000, 500, true, 65, 65}, {60, 300, 60, 300, false, 10, 10},
        {300, 60, 300, 60, false, 10, 10},    {48, 48, 48, 48, false, 8, 8},
        // A sixth rounded to the nearest whole pixel, halves up: 40 / 6 is
        // 6.67, 99 / 6 is 16.5, 45 / 6 is 7.5, 38 / 6 is 6.33.
        {40, 200, 40, 200, false, 7, 7},      {200, 99, 200, 99, false, 17, 17},
        {45, 38, 45, 38, false, 6, 6},        {99, 100, 99, 100, false, 17, 17},
        {100, 100, 100, 100, false, 65, 65},
    };
    for (const PictureCase& p : cases) {
        SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h));
        std::string name = "p" + std::to_string(p.w) + "x" + std::to_string(p.h) + ".bmp";
        c.Write("Temp/" + name, viewer::script::MakeBmp(p.w, p.h));
        // The file was written after the last listing, so the list is refreshed before it is
        // looked up.
        f().File1.Refresh();
        Select(name);
        // Every picture, fitted or not, is anchored at 272, 48.
        EXPECT_EQ(f().Image1.Left(), 272);
        EXPECT_EQ(f().Image1.Top(), 48);
        EXPECT_EQ(f().Image1.Width(), p.shownW);
        EXPECT_EQ(f().Image1.Height(), p.shownH);
        EXPECT_EQ(f().Image1.Stretch(), p.stretched);
        EXPECT_EQ(f().Command5.Width(), p.overlayW);
        EXPECT_EQ(f().Command5.Height(), p.overlayH);
        const std::string resolution = "Разрешение картинки: " + std::to_string(p.w) + " x " + std::to_string(p.h);
        EXPECT_EQ(f().Label7.Caption(), resolution);
        // The full-screen window shows the picture just presented.
        EXPECT_EQ(FullScreenPicture(), "C:\\TEMP\\" + kernel::ToUpper(name));
    }
}

// The metafile's own size is reported as 200 x 100. The jpg holds plain text, so the loader cannot
// read it.
TEST_F(FileSelectionTest, MetafileAndUnreadablePictures) {
    c.Write("Temp/Drawing.Wmf", viewer::script::MakeWmf(200, 100));
    c.Write("Temp/fake.jpg", "not a picture at all");
    Select("Drawing.Wmf");
    EXPECT_EQ(f().Label7.Caption(), "Разрешение картинки: 200 x 100");
    // A file the loader cannot read keeps the previous picture and its size.
    Select("fake.jpg");
    EXPECT_TRUE(f().Image1.Visible());
    ASSERT_TRUE(f().Image1.Picture());
    EXPECT_EQ(f().Image1.Picture()->path, "C:\\TEMP\\DRAWING.WMF");
    EXPECT_EQ(f().Label7.Caption(), "Разрешение картинки: 200 x 100");
    // The unreadable file is the current picture all the same: the
    // full-screen window has nothing to show, not the previous picture.
    EXPECT_EQ(FullScreenPicture(), "");

    // After a picture that had to be fitted, an unreadable one still reports
    // the shown picture's own size, and that picture stays fitted to the pane.
    c.Write("Temp/big.bmp", viewer::script::MakeBmp(1600, 1200));
    // After a fitted 1600 x 1200 picture, the unreadable jpg leaves that picture in place with its
    // size line, its 1000 x 897 size and its stretch.
    Select("big.bmp");
    Select("fake.jpg");
    EXPECT_EQ(f().Image1.Picture()->path, "C:\\TEMP\\BIG.BMP");
    EXPECT_EQ(f().Label7.Caption(), "Разрешение картинки: 1600 x 1200");
    EXPECT_EQ(f().Image1.Width(), 1000);
    EXPECT_EQ(f().Image1.Height(), 897);
    EXPECT_TRUE(f().Image1.Stretch());
}

}  // namespace
}  // namespace viewer::testing
