// The reduced program against the full one: the same window with fewer
// controls, menus and windows, its own start-up, and a file selection that
// neither hides panes in advance nor writes setting.ini.
#include "viewer/shell/Application.h"

#include "tests/viewer/shell/ShellFixture.h"

namespace viewer::testing {
namespace {

class ReducedProgramTest : public ShellFixture {
protected:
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
        const bool bookmarks = app->Load("zakladkiFrm") != nullptr;
        EXPECT_EQ(bookmarks, edition == Edition::Full);
        EXPECT_NE(app->Load("About"), nullptr);
    }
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
    c.Write(std::string(kProgramFolder) + "/MCI32.oca", "component");
    c.Write(std::string(kProgramFolder) + "/setting.ini", "C:\\Temp\\a.txt\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    c.Write("Temp/a.txt", "abc");
    Form1& f = OpenAs(Edition::Reduced);
    EXPECT_TRUE(std::filesystem::exists(c.path() / "Windows/system32/MCI32.oca"));
    EXPECT_FALSE(std::filesystem::exists(c.path() / "Windows/system32/flash.oca"));
    EXPECT_TRUE(dialogs.Log().empty());
    EXPECT_EQ(f.Label1.Caption(), "");
    EXPECT_EQ(f.Caption(), "Вьювер");
    EXPECT_EQ(f.backColor, forms::kSystemInactiveBorder);

    // Without MCI32.oca the start-up names it and ends there.
    std::filesystem::remove(c.path() / "Windows/system32/MCI32.oca");
    std::filesystem::remove(c.path() / kProgramFolder / "MCI32.oca");
    std::filesystem::remove(c.path() / "Windows/system32/MCI32.ocx");
    OpenAs(Edition::Reduced);
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{"MCI32.oca"});
    EXPECT_FALSE(std::filesystem::exists(c.path() / "Windows/system32/MCI32.ocx"));
}

TEST_F(ReducedProgramTest, SelectionKeepsThePreviousPaneAndWritesNoSettings) {
    ShipComponents();
    c.Write(std::string(kProgramFolder) + "/MCI32.oca", "component");
    c.Write("Temp/photo.jpg", viewer::script::MakeBmp(20, 10));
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
    EXPECT_FALSE(std::filesystem::exists(c.path() / kProgramFolder / "setting.ini"));
}

}  // namespace
}  // namespace viewer::testing
