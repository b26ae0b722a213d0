#include "viewer/qt/QtPanes.h"

#include "platform/fs/MemoryFileSystem.h"
#include "viewer/script/SampleFiles.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"
#include "viewer/qt/QtClipboard.h"
#include "viewer/panes/TextPaneFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>

namespace viewer::qt {
namespace {

class QtPanesTest : public testing::WithApp, public ::testing::Test {
protected:
    QtPanesTest() {
        testing::TestApp();
        fs.drives['C'] = {c.path(), "", platform::DriveType::Fixed};
    }
    // Reads a file straight from the host folder, without going through the panes, to see what
    // SaveFile put on disk; a missing file gives an empty string.
    std::string ReadHost(const std::string& relative) const {
        std::ifstream in(c.path() / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    testsupport::TempFolder c;
    testsupport::StandInFileSystem fs;
};

TEST_F(QtPanesTest, TextPaneShowsTextAndRichTextFilesAsPlainText) {
    c.Write("Docs/ansi.txt", "\xCF\xF0\xE8\xE2\xE5\xF2\r\nline 2");
    c.Write("Docs/utf8.txt", "Привет, мир");
    c.Write("Docs/letter.rtf", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'cf\\'f0\\'e8\\par two}");
    QtPanes panes(fs);
    QtRichTextBox& rtf = panes.RTF1;
    // The paths differ in case and slash direction from the written names, so loading must find
    // them regardless; the RTF paragraph mark comes back as a newline.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Docs\\ansi.txt", "Привет\nline 2"},
        {"c:/docs/UTF8.TXT", "Привет, мир"},
        {"C:\\DOCS\\LETTER.RTF", "При\ntwo"},
    };
    for (auto [path, text] : cases) {
        ASSERT_TRUE(rtf.LoadFile(path)) << path;
        EXPECT_EQ(rtf.Text(), std::optional<std::string>(text)) << path;
        EXPECT_EQ(rtf.Widget()->toPlainText().toStdString(), text) << path;
    }
    // A file that cannot be read leaves the pane as it was.
    EXPECT_FALSE(rtf.LoadFile("C:\\Docs\\missing.txt"));
    EXPECT_FALSE(rtf.LoadFile("Q:\\nowhere.txt"));
    // Still the RTF's text: both failed loads left the last good one in place.
    EXPECT_EQ(rtf.Text(), std::optional<std::string>("При\ntwo"));
    // An empty text succeeds and reads back as an empty string, not as nullopt.
    ASSERT_TRUE(rtf.SetText(""));
    EXPECT_EQ(rtf.Text(), std::optional<std::string>(""));
}

TEST_F(QtPanesTest, PanesReadThroughTheFileSystemNoFurtherThanTheyShow) {
    platform::MemoryFileSystem memory;
    memory.AddDrive('C');
    memory.AddFile("C:\\Docs\\notes.txt", "в памяти");
    memory.AddFile("C:\\Docs\\anim.gif", viewer::script::MakeGif(12, 9));
    memory.AddFile("C:\\Docs\\locked.txt", "secret");
    // Makes the head read of this one file fail, so its load must return false while the loads
    // around it succeed.
    memory.Inject({platform::FsOperation::ReadHead, "C:\\Docs\\locked.txt"});
    QtPanes panes(memory);
    ASSERT_TRUE(panes.RTF1.LoadFile("C:\\Docs\\notes.txt"));
    EXPECT_EQ(panes.RTF1.Text(), std::optional<std::string>("в памяти"));
    EXPECT_FALSE(panes.RTF1.LoadFile("C:\\Docs\\locked.txt"));
    ASSERT_TRUE(panes.Gif.SetFileName("C:\\DOCS\\ANIM.GIF"));
    EXPECT_EQ(panes.Gif.Extent(), (std::optional<std::pair<int, int>>{{12, 9}}));
    ASSERT_NE(panes.Gif.Movie(), nullptr);
    EXPECT_EQ(panes.Gif.Movie()->currentPixmap().size(), QSize(12, 9));
    // Every read is bounded and no host path is ever asked for.
    EXPECT_TRUE(memory.CallsOf(platform::FsOperation::ToHost).empty());
    EXPECT_TRUE(memory.CallsOf(platform::FsOperation::ReadAll).empty());
    // An exact list in call order: one head read per load, the failed one included, with the GIF
    // recorded under the spelling passed in.
    EXPECT_EQ(memory.CallsOf(platform::FsOperation::ReadHead),
              (std::vector<std::string>{"C:\\Docs\\notes.txt", "C:\\Docs\\locked.txt", "C:\\DOCS\\ANIM.GIF"}));
}

TEST_F(QtPanesTest, TextPaneShowsTheHeadOfAHugeFileAndSaysSo) {
    // A UTF-8 file whose read limit falls inside a letter ("ж" is two bytes).
    std::string cyrillic = "aaa";
    while (cyrillic.size() <= textpane::kLargestText) cyrillic += "жжжжжжжжжжжжжжжжжжжжжжжжжжжжжжж\n\n";
    // Checks the test's own premise: the last byte inside the limit is the first of a two-byte
    // letter, so the cut falls in the middle of it.
    ASSERT_EQ(static_cast<unsigned char>(cyrillic[textpane::kLargestText - 1]), 0xD0u);
    platform::MemoryFileSystem memory;
    memory.AddDrive('C');
    memory.AddFile("C:\\huge.txt", cyrillic);
    memory.AddFile("C:\\small.txt", "жук");
    QtPanes panes(memory);
    QtRichTextBox& rtf = panes.RTF1;
    QWidget* window = rtf.Widget();
    // Shown so that the notice can report isVisible as true; inside a hidden window it would be
    // false either way.
    window->resize(400, 300);
    window->show();

    ASSERT_TRUE(rtf.LoadFile("C:\\huge.txt"));
    const std::string text = rtf.Text().value_or("");
    EXPECT_TRUE(text.starts_with("aaaжжж")) << text.substr(0, 20);
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
    // Everything up to the cut letter is shown, the cut letter is not.
    EXPECT_EQ(text.size(), textpane::kLargestText - 1);
    EXPECT_TRUE(rtf.HeadNotice()->isVisible());
    EXPECT_TRUE(rtf.HeadNotice()->text().contains(QString::fromUtf8("только начало")));

    ASSERT_TRUE(rtf.LoadFile("C:\\small.txt"));
    EXPECT_EQ(rtf.Text(), std::optional<std::string>("жук"));
    // A file under the limit hides the notice again.
    EXPECT_FALSE(rtf.HeadNotice()->isVisible());
    window->hide();
}

TEST_F(QtPanesTest, TextPaneSavesWhatItShows) {
    QtPanes panes(fs);
    panes.RTF1.SetText("Строка {1}\nline\\2");
    // The Text format writes the characters as they are, braces and backslash included.
    ASSERT_TRUE(panes.RTF1.SaveFile("C:\\out.txt", platform::panes::RichTextFormat::Text));
    EXPECT_EQ(ReadHost("out.txt"), "Строка {1}\nline\\2");
    // The reload below gives back the same text, so the RTF output must keep the braces and
    // backslash as literal characters.
    ASSERT_TRUE(panes.RTF1.SaveFile("C:\\out.rtf", platform::panes::RichTextFormat::Rtf));
    // What it wrote reads back the same.
    panes.RTF1.SetText("");
    ASSERT_TRUE(panes.RTF1.LoadFile("C:\\out.rtf"));
    EXPECT_EQ(panes.RTF1.Text(), std::optional<std::string>("Строка {1}\nline\\2"));
    EXPECT_FALSE(panes.RTF1.SaveFile("Q:\\x.txt", platform::panes::RichTextFormat::Text));
}

TEST_F(QtPanesTest, PlaceholdersSaySoAndAcceptTheCalls) {
    c.Write("anim.gif", viewer::script::MakeGif(12, 9));
    QtPanes panes(fs);
    // DjVu1 is the only name checked as a placeholder label; Win1 gets no widget and no pane in
    // the set.
    for (const char* name : {"DjVu1"}) {
        auto* label = qobject_cast<QLabel*>(panes.WidgetFor(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->text().contains(QString::fromUtf8("пока недоступен"))) << name;
    }
    EXPECT_EQ(panes.WidgetFor("RTF1"), panes.RTF1.Widget());
    EXPECT_EQ(panes.WidgetFor("Win1"), nullptr);

    platform::panes::PaneSet set = panes.Set();
    // The placeholder keeps the source it is given and returns it unchanged.
    EXPECT_TRUE(set.DjVu1->SetSRC("file://C:\\a.djvu"));
    EXPECT_EQ(set.DjVu1->SRC(), std::optional<std::string>("file://C:\\a.djvu"));
    EXPECT_EQ(set.Win1, nullptr);
}

TEST_F(QtPanesTest, GifPanePlaysTheAnimationAtItsOwnSize) {
    c.Write("anim.gif", viewer::script::MakeGif(12, 9));
    // A GIF signature with nothing after it, which the pane must reject.
    c.Write("broken.gif", "GIF89a");
    QtPanes panes(fs);
    QtGifControl& gif = panes.Gif;
    EXPECT_EQ(panes.WidgetFor("Gif"), gif.Widget());
    EXPECT_FALSE(gif.SetFileName("C:\\missing.gif"));
    EXPECT_FALSE(gif.SetFileName("C:\\broken.gif"));
    EXPECT_EQ(gif.Extent(), std::nullopt);
    ASSERT_TRUE(gif.SetFileName("C:\\ANIM.GIF"));
    EXPECT_EQ(gif.Extent(), (std::optional<std::pair<int, int>>{{12, 9}}));
    EXPECT_EQ(gif.Widget()->movie(), gif.Movie());
    EXPECT_EQ(gif.Movie()->currentPixmap().size(), QSize(12, 9));
    // A file that cannot be shown, or is missing, leaves the pane empty:
    // never the animation of the file before.
    c.Write("notes.png", "just text");
    // Each case first loads the good GIF, so an empty movie afterwards shows that the failed load
    // cleared it.
    for (const char* path : {"C:\\broken.gif", "C:\\notes.png", "C:\\missing.gif"}) {
        ASSERT_TRUE(gif.SetFileName("C:\\ANIM.GIF"));
        EXPECT_FALSE(gif.SetFileName(path)) << path;
        EXPECT_EQ(gif.Movie(), nullptr) << path;
        EXPECT_EQ(gif.Widget()->movie(), nullptr) << path;
        EXPECT_EQ(gif.Extent(), std::nullopt) << path;
    }
}

TEST_F(QtPanesTest, ClipboardHoldsTextAndPictures) {
    QtClipboard clipboard;
    clipboard.SetText("C:\\Data\\файл.txt");
    EXPECT_EQ(clipboard.GetText(), "C:\\Data\\файл.txt");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("C:\\Data\\файл.txt"));
    clipboard.Clear();
    EXPECT_EQ(clipboard.GetText(), "");
    const auto bmp = c.Write("p.bmp", viewer::script::MakeBmp(6, 4));
    // SetPicture takes a host path, not a drive-letter path, and returns false for a file that is
    // missing.
    ASSERT_TRUE(clipboard.SetPicture(bmp.string()));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(6, 4));
    EXPECT_FALSE(clipboard.SetPicture((c.path() / "missing.bmp").string()));
}

}  // namespace
}  // namespace viewer::qt
