// The main window: layout, start-up, the lists, the timers, shut-down.
#include "tests/viewer/shell/ShellFixture.h"

namespace viewer::testing {
namespace {

using platform::ui::MsgBoxIcon;

// Adds nothing to ShellFixture, so each test gets a fresh temporary C: drive and fresh fakes, and
// every Open call builds a new Application.
class Form1Test : public ShellFixture {};

// One expected rectangle and visibility for a control, looked up by its name through Form1::Find.
struct Place {
    const char* name;
    int left, top, width, height;
    bool visible;
};

// Opens without Load, so only the state set when the window is built is checked and no start-up
// handler has run.
TEST_F(Form1Test, EveryControlStartsAtItsPlace) {
    Form1& f = Open(false);
    // The panes Image1 to DjVu1 share one rectangle at 272,48 and all start hidden. FULL, Command4
    // and Command2 lie under cmdRead at 0,416 but are hidden, so only cmdRead shows there. The
    // three visible buttons step right by their width of 89.
    const Place places[] = {
        {"Label3", 16, 16, 129, 25, true},   {"Label2", 153, 20, 92, 20, true},   {"Drive1", 0, 48, 266, 21, true},
        {"Label8", 0, 72, 266, 30, true},    {"Dir1", 0, 102, 266, 294, true},    {"FULL", 0, 416, 89, 25, false},
        {"Command4", 0, 416, 89, 25, false}, {"Command2", 0, 416, 89, 25, false}, {"cmdRead", 0, 416, 89, 25, true},
        {"Command3", 89, 416, 89, 25, true}, {"Command7", 178, 416, 89, 25, true}, {"File1", 0, 448, 266, 482, true},
        {"Image1", 272, 48, 1000, 897, false}, {"Gif", 272, 48, 1000, 897, false},
        {"Flash1", 272, 48, 1000, 897, false}, {"Web1", 272, 48, 1000, 897, false},
        {"RTF1", 272, 48, 1000, 897, false}, {"PDF1", 272, 48, 1000, 897, false},
        {"DjVu1", 272, 48, 1000, 897, false}, {"MM1", 272, 48, 500, 500, false},
        {"Command5", 272, 48, 65, 65, false}, {"Picture1", 272, 48, 273, 225, false},
        {"Label4", 272, 0, 49, 17, false},   {"Label5", 272, 19, 49, 17, false},  {"Text1", 323, 0, 57, 19, false},
        {"Text2", 323, 19, 57, 19, false},   {"Command1", 382, 0, 105, 17, false}, {"Command6", 382, 19, 105, 17, false},
        {"Command8", 488, 0, 62, 36, false}, {"List1", 777, 48, 500, 470, false},
        {"LSTcLear", 777, 517, 126, 30, false}, {"LstDel", 903, 517, 126, 30, false},
        {"LstNext", 1029, 517, 126, 30, false}, {"LstPrev", 1155, 517, 123, 30, false},
    };
    for (const Place& p : places) {
        forms::Control* c = f.Find(p.name);
        // A missing name stops the test here, because the checks below would go through a null
        // pointer.
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->Left(), p.left) << p.name;
        EXPECT_EQ(c->Top(), p.top) << p.name;
        EXPECT_EQ(c->Width(), p.width) << p.name;
        EXPECT_EQ(c->Height(), p.height) << p.name;
        EXPECT_EQ(c->Visible(), p.visible) << p.name;
    }
    // Only the left edge of these three labels is fixed.
    EXPECT_EQ(f.Label1.Left(), 272);
    EXPECT_EQ(f.Label6.Left(), 592);
    EXPECT_EQ(f.Label7.Left(), 850);
    // The trailing spaces are part of the title that the marquee turns; InitialTitleScrollsToo
    // shows one turn of this text.
    EXPECT_EQ(f.Caption(), "Вьювер   ");
    EXPECT_EQ(f.State(), forms::WindowState::Maximized);
    // Timer1 runs from the start at 500 ms and drives the clock and the marquee; Timer2 is set to
    // 1000 ms but starts disabled.
    EXPECT_EQ(f.Timer1.Interval(), 500);
    EXPECT_TRUE(f.Timer1.Enabled());
    EXPECT_EQ(f.Timer2.Interval(), 1000);
    EXPECT_FALSE(f.Timer2.Enabled());
    // The file list also shows hidden and system files.
    EXPECT_TRUE(f.File1.Hidden());
    EXPECT_TRUE(f.File1.System());
    EXPECT_EQ(f.cmdRead.Caption(), "Просмотр");
    // The lists start on the program's folder; no handler has run yet.
    EXPECT_EQ(f.Dir1.Path(), "C:\\Program Files\\Viewer");
    EXPECT_EQ(f.File1.Path(), "C:\\Program Files\\Viewer");
    // Label8 is filled by the drive change, which has not run, so it is still empty.
    EXPECT_EQ(f.Label8.Caption(), "");
    EXPECT_EQ(f.RefreshCount(), 0);
    // Every text on the black window is readable: no black-on-black label.
    for (const forms::Control* c : {static_cast<forms::Control*>(&f.Label1), static_cast<forms::Control*>(&f.Label2),
                                    static_cast<forms::Control*>(&f.Label3), static_cast<forms::Control*>(&f.Label6),
                                    static_cast<forms::Control*>(&f.Label7), static_cast<forms::Control*>(&f.Label8)})
        EXPECT_NE(c->foreColor, forms::kColorBlack) << c->Name();
}

// Walks the shared pane table. Each named pane must be an OLE control whose type name is the row's
// progId. The name lookups in the table and in the fake pane set must both lead back to the row's
// id.
TEST_F(Form1Test, EveryPaneOfTheTableIsAControlHoldingItsComponent) {
    Form1& f = Open(false);
    // The component set is taken once. Services handed these same components to the Application,
    // so each control should hold the matching member.
    const platform::panes::PaneSet set = panes.Set();
    for (const platform::panes::PaneInfo& pane : platform::panes::kPaneTable) {
        // Every failure inside this iteration is tagged with the pane's name.
        SCOPED_TRACE(std::string(pane.name));
        // A missing name and a control that is not OLE-based both give null here, and the
        // assertion catches either.
        auto* control = dynamic_cast<forms::OleControlBase*>(f.Find(pane.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->TypeName(), pane.progId);
        EXPECT_EQ(platform::panes::PaneByName(pane.name), pane.id);
        EXPECT_EQ(panes.ByName(pane.name), &panes.Of(pane.id));
    }
    // Each control holds the component of its own row.
    EXPECT_EQ(f.MM1.Object(), set.MM1);
    EXPECT_EQ(f.Gif.Object(), set.Gif);
    EXPECT_EQ(f.CD1.Object(), set.CD1);
    EXPECT_EQ(f.Win1.Object(), set.Win1);
    EXPECT_EQ(f.Win1.TypeName(), "MSWinsockLib.Winsock");
    // Image1 exists as a control but has no row in the pane table, so a lookup by its name finds
    // no pane.
    EXPECT_EQ(platform::panes::PaneByName("Image1"), std::nullopt);
}

TEST_F(Form1Test, MenusCarryTheirCaptionsShortcutsAndMarks) {
    Form1& f = Open(false);
    std::vector<std::string> bar;
    for (forms::MenuItem* m : f.MenuBar()) bar.push_back(m->Name());
    // The order of the top-level menus is fixed.
    EXPECT_EQ(bar, (std::vector<std::string>{"failik", "Navigation", "pic", "Music", "direc", "PlayList", "zakladki",
                                             "Another", "Info"}));
    std::vector<std::string> file;
    for (forms::MenuItem* m : f.failik.Items()) file.push_back(m->Name());
    // The File menu's order, with its separator placed just before exit.
    EXPECT_EQ(file, (std::vector<std::string>{"failik2", "failikExplorer", "failik1", "failikInfo", "failikOpenAs",
                                              "failik4", "failikDel", "failikAddAllToPlayList", "failikCopyPath",
                                              "last_file", "failikSeparator", "exit"}));
    struct Item {
        const char *name, *caption, *shortcut;
    };
    // An empty shortcut means the item must have none.
    const Item items[] = {
        {"failik2", "Создать новый файл", "Ctrl+N"},   {"failikCopyPath", "Копировать адрес файла", "Shift+Ctrl+F2"},
        {"last_file", "Последний открытый файл", "Shift+Ctrl+F7"}, {"exit", "Выход из программы", "F12"},
        {"failikDel", "Удалить файл", "Shift+Del"},    {"NavigationOpenFile", "Открыть файл", "Shift+F1"},
        {"pic_size", "Изменить размер", "Ctrl+Q"},     {"musicAll", "Проигрывать музыку при выборе другого файла", "Ctrl+M"},
        {"failikOpenAsPict", "Картинку", ""},          {"AnotherScreenShotWithOut", "Без Вьювера", "Ctrl+Ins"},
    };
    for (const Item& i : items) {
        // Menu items are found through the same name lookup as controls, then cast to MenuItem.
        auto* m = dynamic_cast<forms::MenuItem*>(f.Find(i.name));
        ASSERT_NE(m, nullptr) << i.name;
        EXPECT_EQ(m->Caption(), i.caption) << i.name;
        EXPECT_EQ(m->Shortcut(), i.shortcut) << i.name;
    }
    EXPECT_FALSE(f.pic.Enabled());
    EXPECT_TRUE(f.picSlydeShow.Checked());
    EXPECT_TRUE(f.musicDontAdd.Checked());
    EXPECT_TRUE(f.musicAll.Checked());
    EXPECT_FALSE(f.musicNot.Checked());
    // direc is hidden from the menu bar, yet FolderClickResetsThePatternAndRightButtonsPopMenus
    // shows it popping up on a right click over the folder list.
    EXPECT_FALSE(f.direc.Visible());
    EXPECT_TRUE(f.failikSeparator.IsSeparator());
}

// With no settings file, Load copies each shipped component into system32. Every box it shows must
// be the critical settings error and nothing else.
TEST_F(Form1Test, FreshStartCopiesTheComponentsAndOnlyComplainsAboutTheSettings) {
    ShipComponents();
    Form1& f = Open();
    for (std::string_view name : kComponents)
        EXPECT_EQ(ReadHost("Windows/system32/" + std::string(name)), "component") << name;
    // At least one box must show, since the missing settings file is reported.
    ASSERT_FALSE(dialogs.Log().empty());
    for (const auto& box : dialogs.Log()) {
        EXPECT_EQ(box.text, kSettingsError);
        EXPECT_EQ(box.icon, MsgBoxIcon::Critical);
    }
    EXPECT_EQ(f.Label2.Caption(), "12.12.2026");
    // The clock labels are filled from the fake regional service during start-up.
    EXPECT_EQ(f.Label3.Caption(), "9:05:07");
    EXPECT_EQ(panes.MM1.volume, 100);
    // The drive change ran for C:, a fixed drive.
    EXPECT_EQ(f.Label8.Caption(), "Локальный диск");
    EXPECT_EQ(f.Dir1.Path(), "C:\\Program Files\\Viewer");
    // The selection run by the restore wrote the settings file.
    EXPECT_FALSE(ReadHost("Program Files/Viewer/setting.ini").empty());
    EXPECT_FALSE(f.pic.Enabled());
}

TEST_F(Form1Test, ComponentsAlreadyInTheSystemFolderAreLeftAlone) {
    ShipComponents();
    // A different content marks the copies already in place, so any overwrite would show.
    for (std::string_view name : kComponents) c.Write("Windows/system32/" + std::string(name), "system copy");
    Open();
    for (std::string_view name : kComponents) EXPECT_EQ(ReadHost("Windows/system32/" + std::string(name)), "system copy");
}

// The settings file is valid here, so the only box comes from the missing component: its bare file
// name with an empty title.
TEST_F(Form1Test, MissingComponentStopsTheStartWithItsName) {
    ShipComponents();
    std::filesystem::remove(c.path() / kProgramFolder / "flash.ocx");
    c.Write(std::string(kProgramFolder) + "/setting.ini", "C:\\TEMP\\A.TXT\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    Form1& f = Open();
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].text, "flash.ocx");
    EXPECT_EQ(dialogs.Log()[0].title, "");
    // flash.oca reaches system32 but MCI32.DEP does not, so copying stops at the missing file.
    EXPECT_TRUE(std::filesystem::exists(c.path() / "Windows/system32/flash.oca"));
    EXPECT_FALSE(std::filesystem::exists(c.path() / "Windows/system32/MCI32.DEP"));
    // Neither the restore nor the drive change ran.
    EXPECT_EQ(f.Label8.Caption(), "");
    EXPECT_EQ(f.Label1.Caption(), "");
    // The date label is still set although start-up stopped.
    EXPECT_EQ(f.Label2.Caption(), "12.12.2026");
}

TEST_F(Form1Test, UnsetWindirMakesTheFirstCopyFail) {
    ShipComponents();
    // An empty windir makes Services remove the variable from the fake environment.
    windir.clear();
    Open();
    ASSERT_EQ(dialogs.Log().size(), 1u);
    // The box names ieframe.oca, and it is the only box, so start-up stops at that first copy.
    EXPECT_EQ(dialogs.Log()[0].text, "ieframe.oca");
}

TEST_F(Form1Test, StartRestoresTheLastFileAndListsTheWholeFolder) {
    ShipComponents();
    c.Write("Temp/notes.txt", "hello");
    c.Write("Temp/other.bin", "x");
    // The settings hold three lines in order: the file, the folder, then the drive list entry.
    c.Write(std::string(kProgramFolder) + "/setting.ini", "C:\\Temp\\notes.txt\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    Form1& f = Open();
    EXPECT_TRUE(dialogs.Log().empty());
    EXPECT_EQ(f.Label1.Caption(), "C:\\Temp\\notes.txt");
    // A text file is shown in the RTF1 pane with its contents.
    EXPECT_TRUE(f.RTF1.Visible());
    EXPECT_EQ(panes.RTF1.text, "hello");
    // The title is the file name between dashes, followed by four spaces.
    EXPECT_EQ(f.Caption(), "-notes.txt-    ");
    EXPECT_EQ(f.File1.Pattern(), "*");
    EXPECT_EQ(f.File1.ListCount(), 2);
    // The restore fills the list with every file under the "*" pattern but leaves no entry
    // selected.
    EXPECT_EQ(f.File1.ListIndex(), -1);
    EXPECT_EQ(f.Dir1.Path(), "C:\\Temp");
    EXPECT_EQ(f.Drive1.Drive(), "c: [SYSTEM]");
}

TEST_F(Form1Test, SettingsNamingAVanishedFileRestoreFolderAndComplainOnce) {
    ShipComponents();
    c.Write("Temp/a.txt", "a");
    c.Write(std::string(kProgramFolder) + "/setting.ini", "C:\\TEMP\\GONE.JPG\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    Form1& f = Open();
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{std::string(kSettingsError)});
    EXPECT_EQ(f.Dir1.Path(), "C:\\Temp");
    // Label1 keeps the folder part of the stored file line, as written there, with no file name
    // after it. The title then has nothing between its dashes.
    EXPECT_EQ(f.Label1.Caption(), "C:\\TEMP\\");
    EXPECT_EQ(f.Caption(), "--    ");
    EXPECT_FALSE(f.Image1.Visible());
    // No pane is shown, and the view button stays visible.
    EXPECT_TRUE(f.cmdRead.Visible());
    EXPECT_EQ(f.File1.ListCount(), 1);
    EXPECT_EQ(f.File1.ListIndex(), -1);
}

TEST_F(Form1Test, GarbledSettingsComplainPerFailingStepAndTheWindowStillWorks) {
    ShipComponents();
    c.Write("Temp/a.txt", "a");
    c.Write(std::string(kProgramFolder) + "/setting.ini", std::string("\xff\x00\x01", 3));
    Form1& f = Open();
    // open succeeds; short file, bad drive, bad folder, bad file path: four boxes;
    // the file list still shows the program folder, so its first entry is taken.
    EXPECT_EQ(dialogs.MessageTexts().size(), 4u);
    // Moving to a real folder and selecting a file proves the window still works after the failed
    // steps.
    f.Dir1.SetPath("C:\\Temp");
    Select("a.txt");
    EXPECT_EQ(f.Label1.Caption(), "C:\\Temp\\a.txt");
}

TEST_F(Form1Test, HugeSettingsFileWithoutLineEndsIsReadInPart) {
    ShipComponents();
    // 8 << 20 gives 8388608 bytes with no line end at all.
    c.Write(std::string(kProgramFolder) + "/setting.ini", std::string(8 << 20, 'C'));
    Form1& f = Open();
    // Short of three lines: read, drive ("CCC..." is drive C:, fine), folder, file fail.
    EXPECT_GE(dialogs.MessageTexts().size(), 3u);
    EXPECT_EQ(f.Drive1.Drive(), "c: [SYSTEM]");
}

TEST_F(Form1Test, SettingsWithControlCharactersAndForeignBytesFailStepByStep) {
    ShipComponents();
    c.Write("Temp/a.txt", "a");
    // Four broken settings files: NUL bytes inside paths (the explicit length keeps what a C
    // string would cut), bytes outside ASCII, network share paths, and paths that climb with "..".
    const std::string lines[] = {
        std::string("C:\\Te\0mp\\a.txt\r\nC:\\Te\0mp\r\nc:\r\n", 31),
        "C:\\Temp\\\xff\xfe.txt\r\nC:\\\xc0\r\n\xd0\r\n",
        "\\\\server\\share\\a.txt\r\n\\\\server\\share\r\n\\\\server\r\n",
        "C:\\Temp\\..\\..\\..\\a.txt\r\nC:\\..\\..\r\nc:\r\n",
    };
    for (const std::string& content : lines) {
        c.Write(std::string(kProgramFolder) + "/setting.ini", content);
        // The log is cleared before each Open, so each variant is judged only by its own boxes.
        dialogs.ClearLog();
        Form1& f = Open();
        // None of these variants ends the program.
        EXPECT_EQ(endCalls, 0);
        for (const std::string& text : dialogs.MessageTexts()) EXPECT_EQ(text, kSettingsError);
        // The window still works afterwards.
        ASSERT_EQ(f.Dir1.SetPath("C:\\Temp"), platform::FsError::None);
        Select("a.txt");
        EXPECT_EQ(f.Label1.Caption(), "C:\\Temp\\a.txt");
    }
}

// Selecting a.txt stores it in the settings file. Moving away and clicking the last-file menu then
// runs the restore again and brings back both the folder and the file.
TEST_F(Form1Test, LastFileMenuRestoresAgain) {
    ShipComponents();
    c.Write("Temp/a.txt", "a");
    Form1& f = Open();
    f.Dir1.SetPath("C:\\Temp");
    Select("a.txt");
    f.Dir1.SetPath("C:\\Windows");
    dialogs.ClearLog();
    f.last_file.RaiseClick();
    EXPECT_TRUE(dialogs.Log().empty());
    EXPECT_EQ(f.Dir1.Path(), "C:\\Temp");
    EXPECT_EQ(f.Label1.Caption(), "C:\\Temp\\a.txt");
}

TEST_F(Form1Test, BackgroundPictureFromTheProgramFolder) {
    ShipComponents();
    // The file holds bitmap bytes under a .jpg name.
    c.Write(std::string(kProgramFolder) + "/bg.jpg", viewer::script::MakeBmp(4, 4));
    Form1& f = Open();
    EXPECT_EQ(f.Picture(), "C:\\Program Files\\Viewer\\bg.jpg");
}

TEST_F(Form1Test, DriveChangeShowsTheDriveTypeAndKeepsTextForOthers) {
    ShipComponents();
    testsupport::TempFolder d, n, e;
    fs.drives['D'] = {d.path(), "", platform::DriveType::CdRom};
    fs.drives['N'] = {n.path(), "NET", platform::DriveType::Remote};
    fs.drives['E'] = {e.path(), "", platform::DriveType::Removable};
    Form1& f = Open();
    struct Case {
        const char* drive;
        const char* label8;
    };
    // The order matters. n: is a remote drive with no text of its own, so Label8 keeps the
    // "CD-ROM" left by d:.
    const Case cases[] = {{"d:", "CD-ROM"}, {"n:", "CD-ROM"}, {"e:", "Сменный диск"}, {"c:", "Локальный диск"}};
    for (const Case& cs : cases) {
        ASSERT_EQ(f.Drive1.SetDrive(cs.drive), platform::FsError::None);
        EXPECT_EQ(f.Label8.Caption(), cs.label8) << cs.drive;
        // Both lists follow the new drive letter.
        EXPECT_EQ(forms::DriveLetterOf(f.Dir1.Path()), forms::DriveLetterOf(cs.drive));
        EXPECT_EQ(forms::DriveLetterOf(f.File1.Path()), forms::DriveLetterOf(cs.drive));
    }
}

TEST_F(Form1Test, DriveWithoutMediumFallsBackToTheFolderListsDrive) {
    ShipComponents();
    // The folder behind E: is never created, so changing to it fails.
    fs.drives['E'] = {c.path() / "no-medium", "", platform::DriveType::CdRom};
    Form1& f = Open();
    f.Dir1.SetPath("C:\\Temp");
    f.Drive1.SetDrive("e:");
    // After the failure Drive1 goes back to the drive of the folder list, and the folder list
    // keeps its path.
    EXPECT_EQ(f.Drive1.Drive(), "c: [SYSTEM]");
    EXPECT_EQ(f.Dir1.Path(), "C:\\Temp");
    EXPECT_EQ(f.Label8.Caption(), "Локальный диск");
}

TEST_F(Form1Test, FolderChangeMovesFileListAndDrive) {
    ShipComponents();
    testsupport::TempFolder d;
    d.Write("Data/x.txt", "x");
    fs.drives['D'] = {d.path(), "DATA", platform::DriveType::Fixed};
    Form1& f = Open();
    ASSERT_EQ(f.Dir1.SetPath("d:\\data"), platform::FsError::None);
    // The lower-case path comes back in the case used on disk.
    EXPECT_EQ(f.Dir1.Path(), "D:\\Data");  // not sent back to the drive's root
    EXPECT_EQ(f.File1.Path(), "D:\\Data");
    EXPECT_EQ(f.Drive1.Drive(), "d: [DATA]");
    EXPECT_EQ(f.File1.ListCount(), 1);
}

TEST_F(Form1Test, FolderClickResetsThePatternAndRightButtonsPopMenus) {
    ShipComponents();
    c.Write("Temp/a.txt", "a");
    Form1& f = Open();
    f.Dir1.SetPath("C:\\Temp");
    // A pattern is set only to see the folder click reset it.
    f.File1.SetPattern("*.jpg");
    f.Dir1.RaiseClick();
    EXPECT_EQ(f.File1.Pattern(), "*");
    // Only right-button releases pop a menu, and over File1 only when an entry is selected. So the
    // log holds exactly direc, then failik.
    f.Dir1.RaiseMouseUp(forms::MouseButton::Left);
    f.Dir1.RaiseMouseUp(forms::MouseButton::Right);
    f.File1.SetListIndex(-1);
    f.File1.RaiseMouseUp(forms::MouseButton::Right);  // no file: no menu
    f.File1.SetListIndex(0);
    f.File1.RaiseMouseUp(forms::MouseButton::Left);
    f.File1.RaiseMouseUp(forms::MouseButton::Right);
    EXPECT_EQ(f.PopupLog(), (std::vector<std::string>{"direc", "failik"}));
}

TEST_F(Form1Test, OverlayButtonFollowsTheMouseOverThePicture) {
    Form1& f = Open(false);
    // The overlay button appears on a move over Image1 even though the picture itself is hidden.
    f.Image1.RaiseMouseMove(forms::MouseButton{});
    EXPECT_TRUE(f.Command5.Visible());
    for (forms::Control* c : std::initializer_list<forms::Control*>{&f, &f.Label1, &f.RTF1, &f.Dir1, &f.File1}) {
        // The button is shown again before each move, so each control's hiding is checked on its
        // own.
        f.Command5.SetVisible(true);
        c->RaiseMouseMove(forms::MouseButton{});
        EXPECT_FALSE(f.Command5.Visible()) << c->Name();
    }
    int fullClicks = 0;
    // The click handler of FULL is replaced by a counter, which shows that a click on Command5 is
    // passed on to FULL.
    f.FULL.OnClick = [&] { ++fullClicks; };
    f.Command5.RaiseClick();
    EXPECT_EQ(fullClicks, 1);
}

TEST_F(Form1Test, TimerUpdatesClockScrollsTitleAndNeverTouchesThePathLabel) {
    ShipComponents();
    c.Write("Temp/a.txt", "a");
    Form1& f = Open();
    f.Dir1.SetPath("C:\\Temp");
    Select("a.txt");
    // A value is ready on the fake socket; the tick still must not write it into the path label.
    panes.Win1.value = 4242;
    regional.now = {2027, 1, 2, 23, 59, 58};
    ASSERT_TRUE(f.Timer1.Tick());
    EXPECT_EQ(f.Label3.Caption(), "23:59:58");
    EXPECT_EQ(f.Label2.Caption(), "02.01.2027");
    // After the selection the title is "-a.txt-    ", and one tick moves its first character to
    // the end.
    EXPECT_EQ(f.Caption(), "a.txt-    -");
    EXPECT_EQ(f.Label1.Caption(), "C:\\Temp\\a.txt");
    // A broken socket does not stop the marquee.
    panes.Win1.refuse = true;
    f.Timer1.Tick();
    EXPECT_EQ(f.Caption(), ".txt-    -a");
    // A one-character title turns into itself.
    f.SetCaption("x");
    f.Timer1.Tick();
    EXPECT_EQ(f.Caption(), "x");
}

TEST_F(Form1Test, InitialTitleScrollsToo) {
    Form1& f = Open(false);
    f.Timer1.Tick();
    // The first letter is two bytes in UTF-8 and moves to the end as one character.
    EXPECT_EQ(f.Caption(), "ьювер   В");
}

// Every property of the window and its controls, as text.
std::vector<std::string> Snapshot(const forms::Form& form) {
    std::vector<std::string> texts;
    for (const forms::Control* c : form.Controls()) {
        // Each property that yields a value becomes a "Name.property=text" entry; properties
        // without a value are left out.
        for (const std::string& p : c->PropertyNames()) {
            if (auto v = c->GetProperty(p)) texts.push_back(c->Name() + "." + p + "=" + forms::PropertyText(*v));
        }
    }
    // The window's own properties follow, without a name prefix.
    for (const std::string& p : form.PropertyNames()) {
        if (auto v = form.GetProperty(p)) texts.push_back(p + "=" + forms::PropertyText(*v));
    }
    return texts;
}

TEST_F(Form1Test, SecondTimerTickChangesNothingInTheWindow) {
    ShipComponents();
    Form1& f = Open();
    // A disabled timer reports that it did not fire.
    EXPECT_FALSE(f.Timer2.Tick());  // disabled at start
    f.Timer2.SetEnabled(true);
    // Only boxes raised by the tick itself are counted.
    dialogs.ClearLog();
    const std::vector<std::string> before = Snapshot(f);
    // An empty snapshot would make the comparison below prove nothing.
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(f.Timer2.Tick());
    EXPECT_EQ(Snapshot(f), before);
    EXPECT_TRUE(dialogs.Log().empty());
}

// The end counter belongs to the fixture and is never reset, so it keeps rising across the three
// windows.
TEST_F(Form1Test, ExitAndUnloadEndAtOnceTerminateShowsThePointerFirst) {
    {
        Form1& f = Open(false);
        f.exit.RaiseClick();
        EXPECT_EQ(endCalls, 1);
        f.exit.RaiseClick();  // the program ends once
        EXPECT_EQ(endCalls, 1);
        // Exit ends the program without touching the mouse pointer.
        EXPECT_TRUE(cursor.calls.empty());
    }
    {
        Form1& f = Open();
        f.Terminate();
        // Terminate shows the pointer once, then unloads the window and ends the program.
        EXPECT_EQ(cursor.calls, std::vector<bool>{true});
        EXPECT_FALSE(f.Loaded());
        EXPECT_EQ(endCalls, 2);
    }
    {
        Form1& f = Open();
        f.Unload();
        EXPECT_EQ(endCalls, 3);
    }
}

// Each click inverts its item's mark. musicAll and musicDontAdd start checked and end cleared;
// musicNot and MusicShutDown end checked.
TEST_F(Form1Test, MusicOptionsInvertTheirMarks) {
    Form1& f = Open(false);
    f.musicAll.RaiseClick();
    f.musicNot.RaiseClick();
    f.MusicShutDown.RaiseClick();
    f.musicDontAdd.RaiseClick();
    EXPECT_FALSE(f.musicAll.Checked());
    EXPECT_TRUE(f.musicNot.Checked());
    EXPECT_TRUE(f.MusicShutDown.Checked());
    EXPECT_FALSE(f.musicDontAdd.Checked());
}

}  // namespace
}  // namespace viewer::testing
