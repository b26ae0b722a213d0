// The reduced program against the full one: the same window with fewer
// controls, menus and windows, its own start-up, and a file selection that
// neither hides panes in advance nor writes setting.ini.
#include "viewer/shell/Application.h"

#include "tests/viewer/shell/ShellFixture.h"
#include "viewer/reduced/ReducedWindows.h"

namespace viewer::testing {
namespace {

// OpenAs resets the old Application before building the new one. The new one uses the same fixture
// Services, so the fake panes, dialogs, clipboard and files carry over between editions.
class ReducedProgramTest : public ShellFixture {
protected:
    // Load runs the edition's start-up, so component copying and settings restore happen inside
    // OpenAs.
    Form1& OpenAs(Edition edition) {
        app.reset();
        app = std::make_unique<Application>(Services(), edition);
        form = &app->Main();
        form->Load();
        return *form;
    }
};

TEST_F(ReducedProgramTest, LacksTheControlsMenusAndWindowsTheFullProgramHas) {
    struct Case {
        const char* name;
        bool inFull;
        bool inReduced;
    };
    // Each case gives a name and whether the main form of each edition has it. A false expectation
    // requires Find to return null.
    const Case cases[] = {
        {"PDF1", true, false},      {"DjVu1", true, false},      {"Label8", true, false},
        {"cmdRead", true, false},   {"List1", true, false},      {"LstNext", true, false},
        {"Timer2", true, false},    {"ScreenShot", true, false}, {"MM1", true, true},
        {"Timer1", true, true},     {"Command5", true, true},    {"zakladki", true, false},
        {"Another", true, false},   {"PlayList", true, false},   {"direc", true, false},
        {"AnotherShutDown", true, false}, {"failikExplorer", true, false}, {"musicStop", true, true},
        {"infoAbout", true, true},  {"navigation2", true, true},
    };
    ShipComponents();
    for (Edition edition : {Edition::Full, Edition::Reduced}) {
        Form1& f = OpenAs(edition);
        for (const Case& c : cases) {
            const bool expected = edition == Edition::Full ? c.inFull : c.inReduced;
            EXPECT_EQ(f.Find(c.name) != nullptr, expected) << c.name << (edition == Edition::Full ? " full" : " reduced");
        }
        // The bookmarks window loads only in the full program, while About loads in both.
        const bool bookmarks = app->Load("zakladkiFrm") != nullptr;
        EXPECT_EQ(bookmarks, edition == Edition::Full);
        EXPECT_NE(app->Load("About"), nullptr);
    }
    // After the loop, form is the reduced edition's, so the menu bar and file menu checked here
    // are the reduced ones.
    std::vector<std::string> bar;
    for (forms::MenuItem* menu : form->MenuBar()) bar.push_back(menu->Caption());
    EXPECT_EQ(bar, (std::vector<std::string>{"Файл", "Навигация", "Картинка", "Музыка", "Информация"}));
    std::vector<std::string> fileMenu;
    for (forms::MenuItem* item : form->failik.Items()) fileMenu.push_back(item->Name());
    EXPECT_EQ(fileMenu, (std::vector<std::string>{"failik2", "failik1", "failik3", "failik4", "failikDel", "failikInfo",
                                                  "failikSeparator", "exit"}));
}

TEST_F(ReducedProgramTest, StartsWithItsOwnComponentsAndRestoresNothing) {
    ShipComponents();
    // MCI32.oca is the reduced program's own component. The checks after OpenAs show it copied
    // into system32, while flash.oca is not.
    c.Write(std::string(kProgramFolder) + "/MCI32.oca", "component");
    c.Write(std::string(kProgramFolder) + "/setting.ini", "C:\\Temp\\a.txt\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    c.Write("Temp/a.txt", "abc");
    Form1& f = OpenAs(Edition::Reduced);
    EXPECT_TRUE(std::filesystem::exists(c.path() / "Windows/system32/MCI32.oca"));
    EXPECT_FALSE(std::filesystem::exists(c.path() / "Windows/system32/flash.oca"));
    EXPECT_TRUE(dialogs.Log().empty());
    // setting.ini names C:\Temp\a.txt, which exists, yet Label1 stays empty and the caption keeps
    // its start value. The reduced start-up restores no selection.
    EXPECT_EQ(f.Label1.Caption(), "");
    EXPECT_EQ(f.Caption(), "Вьювер");
    EXPECT_EQ(f.backColor, forms::kSystemInactiveBorder);

    // Without MCI32.oca the start-up names it and ends there.
    std::filesystem::remove(c.path() / "Windows/system32/MCI32.oca");
    // The component is removed from system32 and from the program folder, and MCI32.ocx is removed
    // too. No copy of it is left anywhere for start-up to find.
    std::filesystem::remove(c.path() / kProgramFolder / "MCI32.oca");
    std::filesystem::remove(c.path() / "Windows/system32/MCI32.ocx");
    OpenAs(Edition::Reduced);
    // The only message the start-up shows is the missing component's name.
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{"MCI32.oca"});
    EXPECT_FALSE(std::filesystem::exists(c.path() / "Windows/system32/MCI32.ocx"));
}

TEST_F(ReducedProgramTest, SelectionKeepsThePreviousPaneAndWritesNoSettings) {
    ShipComponents();
    c.Write(std::string(kProgramFolder) + "/MCI32.oca", "component");
    c.Write("Temp/photo.jpg", viewer::script::MakeBmp(20, 10));
    // A 2048-byte file of a kind that is not handled shows that the picture pane from the previous
    // selection stays visible.
    c.Write("Temp/data.bin", std::string(2048, 'x'));
    Form1& f = OpenAs(Edition::Reduced);
    ASSERT_EQ(f.Dir1.SetPath("C:\\Temp"), platform::FsError::None);
    Select("photo.jpg");
    EXPECT_TRUE(f.Image1.Visible());
    EXPECT_EQ(f.Label1.Caption(), "C:\\Temp\\photo.jpg");
    Select("data.bin");
    EXPECT_TRUE(f.Image1.Visible());
    EXPECT_EQ(f.Label1.Caption(), "C:\\Temp\\data.bin");
    EXPECT_EQ(f.Label6.Caption(), "Размер файла: 2048 байт");
    EXPECT_EQ(f.Caption(), "Вьювер");
    // Neither selection wrote setting.ini, unlike the full program, which writes it on each
    // selection.
    EXPECT_FALSE(std::filesystem::exists(c.path() / kProgramFolder / "setting.ini"));
}

// The full-screen picture window of the reduced program holds the picture
// alone: centred at its own size while the screen is wider or taller than
// it, stretched otherwise (1024 x 768 pixels of 15 twips here).
TEST_F(ReducedProgramTest, FullScreenPictureIsCentredOrStretchedAndOnlyAKeyClosesIt) {
    // Cases are checked against a 1024 x 768 pixel screen, which is 15360 x 11520 twips at 15
    // twips a pixel.
    struct Case {
        int width, height;  // pixels
        bool stretched;
        int left, top, boxWidth, boxHeight;  // twips
    };
    // For 20 x 10 the box is 300 x 150 twips. Left is (15360 - 300) / 2 = 7530 and top is (11520 -
    // 150) / 2 = 5685.
    const Case cases[] = {
        {20, 10, false, 7530, 5685, 300, 150},
        {1023, 768, false, 7680 - 7672, 0, 15345, 11520},  // narrower only: still at its own size
        {2000, 100, false, 7680 - 15000, 5760 - 750, 30000, 1500},  // wider, but the screen is taller
        {1024, 768, true, 0, 0, 15360, 11520},
        {1100, 800, true, 0, 0, 15360, 11520},
    };
    ShipComponents();
    c.Write(std::string(kProgramFolder) + "/MCI32.oca", "component");
    Form1& f = OpenAs(Edition::Reduced);
    ASSERT_EQ(f.Dir1.SetPath("C:\\Temp"), platform::FsError::None);
    for (const Case& k : cases) {
        const std::string name = "p" + std::to_string(k.width) + "x" + std::to_string(k.height) + ".bmp";
        c.Write("Temp/" + name, viewer::script::MakeBmp(k.width, k.height));
        Select(name);
        ASSERT_TRUE(f.FULL.Visible()) << name;
        // Other clipboard text is set first. The checks then show that the click passed the path
        // through the clipboard and left it empty.
        clipboard.SetText("something else");
        f.FULL.RaiseClick();
        auto* window = dynamic_cast<ReducedFullImage*>(app->Find("FullImage"));
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(window->Visible());
        ASSERT_TRUE(window->Image1.Picture().has_value()) << name;
        EXPECT_EQ(window->Image1.Picture()->path, "C:\\Temp\\" + name);
        EXPECT_EQ(window->Image1.Stretch(), k.stretched) << name;
        EXPECT_EQ(window->Image1.Left(), k.left) << name;
        EXPECT_EQ(window->Image1.Top(), k.top) << name;
        EXPECT_EQ(window->Image1.Width(), k.boxWidth) << name;
        EXPECT_EQ(window->Image1.Height(), k.boxHeight) << name;
        // The path went through the clipboard, which is left empty.
        EXPECT_EQ(clipboard.GetText(), "");
        // No list, no slide show, the pointer stays; a click does not close.
        EXPECT_EQ(window->Find("List1"), nullptr);
        EXPECT_EQ(window->Find("Timer1"), nullptr);
        EXPECT_TRUE(cursor.Visible());
        // Clicks on the window and on its picture leave the window loaded.
        window->RaiseClick();
        window->Image1.RaiseClick();
        ASSERT_NE(app->Find("FullImage"), nullptr);
        // Only a key-down on the picture unloads the window.
        window->Image1.RaiseKeyDown(27);
        EXPECT_EQ(app->Find("FullImage"), nullptr) << name;
    }
}

// The movie window gets the path through the clipboard, which it then leaves empty. It sets the
// main form's Flash1 pane's movie to "0".
TEST_F(ReducedProgramTest, FullScreenMovieGetsItsPathFromTheClipboard) {
    ShipComponents();
    c.Write(std::string(kProgramFolder) + "/MCI32.oca", "component");
    c.Write("Temp/Movie.swf", "FWS");
    Form1& f = OpenAs(Edition::Reduced);
    ASSERT_EQ(f.Dir1.SetPath("C:\\Temp"), platform::FsError::None);
    Select("Movie.swf");
    f.FULL.RaiseClick();
    auto* window = dynamic_cast<ReducedFullFLASH*>(app->Find("FullFLASH"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    ASSERT_NE(window->ShockwaveFlash1.Object(), nullptr);
    EXPECT_EQ(window->ShockwaveFlash1.Object()->Movie(), "C:\\Temp\\Movie.swf");
    // The player box fills the 15360 x 11520-twip screen.
    EXPECT_EQ(window->ShockwaveFlash1.Width(), 15360);
    EXPECT_EQ(window->ShockwaveFlash1.Height(), 11520);
    EXPECT_EQ(panes.Flash1.movie, "0");
    EXPECT_EQ(clipboard.GetText(), "");
    // Command1 unloads the movie window.
    window->Command1.RaiseClick();
    EXPECT_EQ(app->Find("FullFLASH"), nullptr);
}

// A key that reaches the window itself holds the player; one taken by a
// control of the window does not. The full program's window has no such key.
TEST_F(ReducedProgramTest, AKeyOnTheWindowPausesThePlayer) {
    // The song is selected so the player is playing before each edition's key test.
    ShipComponents();
    c.Write(std::string(kProgramFolder) + "/MCI32.oca", "component");
    c.Write("Temp/song.mp3", "ID3");
    for (Edition edition : {Edition::Full, Edition::Reduced}) {
        Form1& f = OpenAs(edition);
        ASSERT_EQ(f.Dir1.SetPath("C:\\Temp"), platform::FsError::None);
        Select("song.mp3");
        ASSERT_EQ(panes.MM1.status, platform::panes::kPlayerPlaying);
        panes.MM1.calls.clear();
        // A key taken by the file list never reaches the player.
        f.File1.RaiseKeyDown(32);
        EXPECT_TRUE(panes.MM1.calls.empty());
        // A key on the form itself pauses the player in the reduced edition only. The full
        // edition's form ignores it.
        f.RaiseKeyDown(32);
        if (edition == Edition::Full) {
            EXPECT_TRUE(panes.MM1.calls.empty());
            EXPECT_EQ(panes.MM1.status, platform::panes::kPlayerPlaying);
        } else {
            EXPECT_EQ(panes.MM1.calls, std::vector<std::string>{"controls.pause()"});
            EXPECT_EQ(panes.MM1.status, platform::panes::kPlayerPaused);
            // Again: still held; and with no file, nothing to hold.
            f.RaiseKeyDown(80);
            EXPECT_EQ(panes.MM1.status, platform::panes::kPlayerPaused);
            f.musicStop.RaiseClick();
            // After musicStop, the player is ready and a key leaves it ready.
            f.RaiseKeyDown(32);
            EXPECT_EQ(panes.MM1.status, platform::panes::kPlayerReady);
        }
        // A player that refuses changes nothing and the window goes on.
        panes.MM1.refuse = true;
        // With the player refusing, the test only requires that the key-down returns. Nothing is
        // checked about the player.
        f.RaiseKeyDown(32);
        panes.MM1.refuse = false;
    }
}

// Delete and go-to-folder: the reduced program neither lets the player go
// before deleting nor offers the clipboard's folder.
TEST_F(ReducedProgramTest, DeleteKeepsThePlayerAndGoToFolderOffersTheFolder) {
    ShipComponents();
    c.Write(std::string(kProgramFolder) + "/MCI32.oca", "component");
    c.MakeFolder("Temp/Other");
    for (Edition edition : {Edition::Full, Edition::Reduced}) {
        // Both files are written again in each pass, because the pass before deleted gone.txt.
        c.Write("Temp/song.mp3", "ID3");
        c.Write("Temp/gone.txt", "x");
        Form1& f = OpenAs(edition);
        ASSERT_EQ(f.Dir1.SetPath("C:\\Temp"), platform::FsError::None);
        Select("song.mp3");
        const std::string playing = panes.MM1.url;
        ASSERT_FALSE(playing.empty());
        Select("gone.txt");
        panes.MM1.calls.clear();
        // The queued Ok answers the delete confirmation.
        dialogs.QueueReply(platform::ui::MsgBoxResult::Ok);
        f.failikDel.RaiseClick();
        EXPECT_FALSE(std::filesystem::exists(c.path() / "Temp/gone.txt"));
        if (edition == Edition::Full) {
            // The full program clears the player's URL before deleting, while the reduced one
            // leaves the playing URL as it was.
            EXPECT_EQ(panes.MM1.calls, std::vector<std::string>{"URL="});
        } else {
            EXPECT_TRUE(panes.MM1.calls.empty());
            EXPECT_EQ(panes.MM1.url, playing);
        }

        clipboard.SetText("C:\\Temp\\Other");
        // The log size before the click is recorded so the next entry is the box this click opens.
        const std::size_t shown = dialogs.Log().size();
        f.Navigation1.RaiseClick();
        ASSERT_GT(dialogs.Log().size(), shown);
        const auto& box = dialogs.Log()[shown];
        // The full program offers the clipboard's folder, while the reduced one offers the current
        // folder. Dir1 ends at whichever text was offered.
        EXPECT_EQ(box.defaultText, edition == Edition::Full ? "C:\\Temp\\Other" : "C:\\Temp");
        EXPECT_EQ(f.Dir1.Path(), edition == Edition::Full ? "C:\\Temp\\Other" : "C:\\Temp");
        // Neither edition changes the clipboard when going to a folder.
        EXPECT_EQ(clipboard.GetText(), "C:\\Temp\\Other");
    }
}

}  // namespace
}  // namespace viewer::testing
