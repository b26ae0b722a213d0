// The document panes' commands on the headless window: view as text, page
// source, save text as, and the full-screen button with its windows.
#include "tests/viewer/shell/ShellFixture.h"
#include "viewer/panes/FullDocument.h"
#include "viewer/panes/FullImage.h"

namespace viewer::testing {
namespace {

// Fixture shared by the tests below. It ships the components, writes one file of each kind the
// panes handle into Docs on the host, and opens the main window. It then clears the dialog log and
// points the folder list at C:\Docs, so each test starts with no file selected and no boxes
// logged.
class DocumentPanesTest : public ShellFixture {
protected:
    void SetUp() override {
        ShipComponents();
        c.MakeFolder("Docs");
        // The files hold only a few leading bytes or short text. Their contents matter only where
        // a test compares what a pane loaded or saved.
        c.Write("Docs/page.htm", "<html><body>Привет</body></html>");
        c.Write("Docs/book.pdf", "%PDF-1.4\n");
        c.Write("Docs/broken.pdf", "not a pdf");
        c.Write("Docs/movie.swf", "FWS\x06");
        c.Write("Docs/photo.bmp", viewer::script::MakeBmp(8, 8));
        c.Write("Docs/song.mp3", "ID3");
        c.Write("Docs/notes.txt", "первая\r\nвторая");
        c.Write("Docs/run bat.bat", "echo");
        c.Write("Docs/tool.exe", "MZ");
        Open();
        // Clearing here drops any boxes shown while the window loaded, so Boxes() in a test sees
        // only that test's own messages.
        dialogs.ClearLog();
        // The path must be set before any Select call, since the names picked later all lie in
        // this folder.
        ASSERT_EQ(form->Dir1.SetPath("C:\\Docs"), platform::FsError::None);
    }
    Form1& f() { return *form; }

    // Returns the names of the visible buttons and panes, in this fixed order. A test can then
    // compare the whole set in one expectation, and any extra control left shown makes it fail.
    std::vector<std::string> Visible() {
        std::vector<std::string> names;
        // Find's result is dereferenced directly, so each name here must exist on Form1.
        for (const char* n : {"FULL", "Command4", "Command2", "cmdRead", "Image1", "Gif", "Flash1", "Web1", "RTF1",
                              "PDF1", "DjVu1", "MM1"}) {
            if (f().Find(n)->Visible()) names.emplace_back(n);
        }
        return names;
    }
    // Scans the file list for an exact match, case included. The tests use it to tell whether the
    // list was refilled after a save.
    bool Listed(const std::string& name) {
        for (int i = 0; i < f().File1.ListCount(); ++i) {
            if (f().File1.List(i) == name) return true;
        }
        return false;
    }
    // Keeps only the text of each logged message box, in the order the boxes were shown.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs.Log()) texts.push_back(shown.text);
        return texts;
    }
};

using Names = std::vector<std::string>;

TEST_F(DocumentPanesTest, ViewAsTextShowsAnyFileInTheTextPaneFromButtonAndMenu) {
    // The same steps run once for the button and once for the menu item. The unary plus turns each
    // captureless lambda into a plain function pointer, so both fit in one initializer list.
    for (auto click : {+[](Form1& w) { w.cmdRead.RaiseClick(); }, +[](Form1& w) { w.failik3.RaiseClick(); }}) {
        // Each round selects the picture again, so the second round also starts with the image
        // pane shown and the picture menu enabled.
        Select("photo.bmp");
        ASSERT_TRUE(f().Image1.Visible());
        ASSERT_TRUE(f().pic.Enabled());
        click(f());
        // Only the save button and the text pane remain; the picture menu is disabled. The pane
        // receives the bitmap's raw bytes, not a rendering of them.
        EXPECT_EQ(Visible(), (Names{"Command2", "RTF1"}));
        EXPECT_FALSE(f().pic.Enabled());
        EXPECT_EQ(panes.RTF1.calls.back(), "LoadFile(C:\\DOCS\\PHOTO.BMP)");
        EXPECT_EQ(panes.RTF1.text, viewer::script::MakeBmp(8, 8));
    }
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(DocumentPanesTest, ViewAsTextLeavesTheDjVuPaneAndComplainsWithoutAFile) {
    f().DjVu1.SetVisible(true);
    panes.RTF1.calls.clear();
    // With no selection, the command shows only the box and returns. The DjVu pane stays shown
    // next to the two buttons, and the text pane gets no call.
    f().cmdRead.RaiseClick();  // nothing selected yet
    EXPECT_EQ(Boxes(), (Names{"Вы не выбрали файл!"}));
    EXPECT_EQ(dialogs.Log()[0].buttons, platform::ui::MsgBoxButtons::Ok);
    EXPECT_EQ(Visible(), (Names{"Command2", "cmdRead", "DjVu1"}));
    EXPECT_TRUE(panes.RTF1.calls.empty());
}

TEST_F(DocumentPanesTest, PageSourceShowsTheMarkupUnderThePathInItsOwnCase) {
    Select("page.htm");
    ASSERT_EQ(f().Label1.Caption(), "C:\\DOCS\\PAGE.HTM");
    ASSERT_EQ(Visible(), (Names{"Command4", "Web1"}));
    f().Command4.RaiseClick();
    // Label1 showed the upper-case path after the selection, but the command writes the path with
    // the folder's and file's own case. The markup reaches the text pane unchanged, non-Latin
    // letters included.
    EXPECT_EQ(f().Label1.Caption(), "C:\\Docs\\page.htm");
    EXPECT_EQ(Visible(), (Names{"Command2", "RTF1"}));
    EXPECT_EQ(panes.RTF1.text, "<html><body>Привет</body></html>");
}

TEST_F(DocumentPanesTest, SaveTextAsWritesWhereTheDialogSaysAndCancelWritesNothing) {
    Select("notes.txt");
    // The host bytes taken now show that a cancelled dialog writes nothing.
    const std::string before = ReadHost("Docs/notes.txt");

    // Cancelled: the dialog was offered the shown file, which stays as it was.
    f().Command2.RaiseClick();
    // The dialog is offered the shown file's path before ShowSave. With no answer queued yet, the
    // dialog counts as cancelled.
    EXPECT_EQ(panes.CD1.calls, (Names{"FileName=C:\\Docs\\notes.txt", "ShowSave()"}));
    EXPECT_EQ(ReadHost("Docs/notes.txt"), before);
    // The pane's last call is still the earlier load, so no SaveFile was issued.
    EXPECT_EQ(panes.RTF1.calls.back(), "LoadFile(C:\\Docs\\notes.txt)");

    // Queuing an answer makes the next ShowSave return this path.
    panes.CD1.answers.push_back("C:\\Docs\\copy.rtf");
    f().Command2.RaiseClick();
    EXPECT_EQ(panes.RTF1.calls.back(), "SaveFile(C:\\Docs\\copy.rtf,0)");
    // The host file holds exactly the pane's text, so the save went to the chosen path.
    EXPECT_EQ(ReadHost("Docs/copy.rtf"), panes.RTF1.text);
    EXPECT_TRUE(Listed("copy.rtf")) << "the file list is refreshed";

    // A save that fails leaves the list as it was.
    panes.RTF1.refuse = true;
    // The pane now refuses to save. other.txt is written on the host after the last refresh, so it
    // appears in the list only if the list is refilled. It must not appear, and again.rtf must not
    // exist.
    panes.CD1.answers.push_back("C:\\Docs\\again.rtf");
    c.Write("Docs/other.txt", "x");
    f().Command2.RaiseClick();
    EXPECT_FALSE(Listed("other.txt"));
    EXPECT_FALSE(std::filesystem::exists(c.path() / "Docs" / "again.rtf"));
}

TEST_F(DocumentPanesTest, FullOpensThePdfWindowOverTheScreenAndEmptiesTheClipboard) {
    Select("book.pdf");
    // The clipboard holds the same path, and after the window opens it is empty.
    clipboard.SetText("C:\\Docs\\book.pdf");
    f().FULL.RaiseClick();
    auto* full = app->Find<FULLPDF>();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->Visible());
    EXPECT_TRUE(full->borderless);
    EXPECT_EQ(full->Caption(), "Закрыть");
    ASSERT_EQ(paneMaker.pdfControls.size(), 1u);
    // The window's own control is loaded twice: first with the path in the folder's case, then
    // with the upper-case form.
    EXPECT_EQ(paneMaker.pdfControls[0]->calls, (Names{"LoadFile(C:\\Docs\\book.pdf)", "LoadFile(C:\\DOCS\\BOOK.PDF)"}));
    // The control covers the whole screen, measured in twips.
    EXPECT_EQ(full->AcroPDF1.Width(), screen.metrics.WidthTwips());
    EXPECT_EQ(full->AcroPDF1.Height(), screen.metrics.HeightTwips());
    EXPECT_EQ(full->Command1.Caption(), "Закрыть");
    // The close button is 89 pixels at 15 twips a pixel, which is 1335 twips.
    EXPECT_EQ(full->Command1.Width(), 89 * 15);
    EXPECT_EQ(clipboard.GetText(), "");
    EXPECT_TRUE(dialogs.Log().empty());

    full->Command1.RaiseClick();
    // Closing unloads the window, so Find by name returns null. The next FULL click builds a new
    // window and a second PDF control.
    EXPECT_EQ(app->Find("FULLPDF"), nullptr);
    // Created afresh the next time.
    f().FULL.RaiseClick();
    EXPECT_EQ(paneMaker.pdfControls.size(), 2u);
}

TEST_F(DocumentPanesTest, APdfTheControlRejectsGivesTheErrorAndTheWindowStays) {
    Select("broken.pdf");
    EXPECT_TRUE(f().PDF1.Visible());
    // The broken file is rejected by the main window's control, so nothing is loaded there.
    EXPECT_EQ(panes.PDF1.loadedFile, "") << "the main window's pane stays empty";
    clipboard.SetText("no path at all");
    // The document gives the only error box. The clipboard text, which is no path, adds none, and
    // the window opens anyway.
    f().FULL.RaiseClick();
    EXPECT_EQ(Boxes(), (Names{"Ошибка!"})) << "one box, for the document, none for the clipboard";
    ASSERT_NE(app->Find<FULLPDF>(), nullptr);
    EXPECT_TRUE(app->Find<FULLPDF>()->Visible());
}

TEST_F(DocumentPanesTest, FullPlaysTheMovieFullScreenAndStopsItInTheWindow) {
    Select("movie.swf");
    ASSERT_EQ(panes.Flash1.movie, "C:\\Docs\\movie.swf");
    f().FULL.RaiseClick();
    auto* full = app->Find<FullFLASH>();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->Visible());
    ASSERT_EQ(paneMaker.flashPlayers.size(), 1u);
    EXPECT_EQ(paneMaker.flashPlayers[0]->movie, "C:\\Docs\\movie.swf");
    EXPECT_EQ(full->ShockwaveFlash1.Height(), screen.metrics.HeightTwips());
    EXPECT_EQ(full->ShockwaveFlash1.Width(), screen.metrics.WidthTwips());
    // The full-screen player gets the same movie and covers the screen, while the main pane's
    // movie is set to "0". The main pane keeps that value after the window closes.
    EXPECT_EQ(panes.Flash1.movie, "0");
    full->Command1.RaiseClick();
    EXPECT_EQ(app->Find("FullFLASH"), nullptr);
    EXPECT_EQ(panes.Flash1.movie, "0") << "stays stopped after the window closes";
}

TEST_F(DocumentPanesTest, FullSwitchesThePlayerOrOpensThePictureOrStartsThePrograms) {
    Select("song.mp3");
    f().FULL.RaiseClick();
    // For sound, only the player's full-screen flag is set; no window opens.
    EXPECT_TRUE(panes.MM1.fullScreen);
    EXPECT_EQ(app->Find("FullImage"), nullptr);

    Select("photo.bmp");
    f().FULL.RaiseClick();
    ASSERT_NE(app->Find<FullImage>(), nullptr);
    EXPECT_TRUE(app->Find<FullImage>()->Visible());
    // The picture window is unloaded, so the later steps run without it.
    app->Unload("FullImage");

    Select("tool.exe");
    // A program shows only the FULL button, with a run caption. Each click passes the quoted
    // upper-case path to the starter, and no document window opens.
    EXPECT_EQ(Visible(), (Names{"FULL"}));
    EXPECT_EQ(f().FULL.Caption(), "Запустить");
    f().FULL.RaiseClick();
    Select("run bat.bat");
    f().FULL.RaiseClick();
    ASSERT_EQ(starter.calls.size(), 2u);
    EXPECT_EQ(starter.calls[0].commandLine, "\"C:\\DOCS\\TOOL.EXE\"");
    EXPECT_EQ(starter.calls[1].commandLine, "\"C:\\DOCS\\RUN BAT.BAT\"");
    EXPECT_EQ(starter.calls[1].style, platform::WindowStyle::NormalFocus);
    EXPECT_EQ(app->Find("FULLPDF"), nullptr);
    EXPECT_EQ(app->Find("FullFLASH"), nullptr);
}

TEST_F(DocumentPanesTest, WindowsWithoutComponentsStillOpenAndClose) {
    // With refuse set, the pane maker creates no controls. The PDF window still opens with its
    // error box and closes from its button, and the Flash window opens while the main movie stays
    // stopped.
    paneMaker.refuse = true;
    Select("book.pdf");
    f().FULL.RaiseClick();
    ASSERT_NE(app->Find<FULLPDF>(), nullptr);
    EXPECT_EQ(Boxes(), (Names{"Ошибка!"}));
    app->Find<FULLPDF>()->Command1.RaiseClick();
    Select("movie.swf");
    f().FULL.RaiseClick();
    ASSERT_NE(app->Find<FullFLASH>(), nullptr);
    EXPECT_EQ(panes.Flash1.movie, "0");
}

}  // namespace
}  // namespace viewer::testing
