// The picture tools: open as picture, full screen, the resize tool.
#include "tests/viewer/files/CommandsFixture.h"
#include "viewer/panes/FullImage.h"

#include <QImage>

namespace viewer::testing {
namespace {

using platform::FsError;
using platform::FsOperation;
using Fault = platform::MemoryFileSystem::Fault;
using FaultKind = platform::MemoryFileSystem::FaultKind;

constexpr const char* kNotAPicture = "Это или не картинка, или же программа данный формат файла не распознает!";
constexpr const char* kNotSaved = "Ошибка! Файл скорее всего не сохранен...";

// Adds a 300 x 200 bitmap under a .dat name to the fixture's file system and calls Open() before
// any test body runs, so each test can select photo.dat beside the fixture's own files.
class PictureToolsTest : public CommandsFixture {
protected:
    PictureToolsTest() {
        fs.AddFile("C:\\Temp\\photo.dat", script::MakeBmp(300, 200));
        Open();
    }

    // The bitmap saved at a path, decoded by Qt's BMP reader alone.
    QImage SavedBmp(const std::string& path) {
        std::optional<std::string> bytes = fs.Content(path);
        // A missing file, or one that does not start with the BM signature, yields a null QImage,
        // so a file saved in another format fails the isNull check even when Qt could read it.
        if (!bytes || bytes->compare(0, 2, "BM") != 0) return {};
        // Naming "BMP" makes Qt use only its BMP reader instead of guessing the format from the
        // content.
        return QImage::fromData(QByteArray::fromStdString(*bytes), "BMP");
    }
};

// photo.dat holds a bitmap under an ending that is not a picture's; opening it as a picture shows
// it with the path label in upper case, the window caption framed by dashes, and the fixture's 300
// x 200 size.
TEST_F(PictureToolsTest, OpenAsPictureShowsAnyReadableFileAsAPicture) {
    Select("photo.dat");
    EXPECT_FALSE(form->Image1.Visible());
    form->failikOpenAsPict.RaiseClick();
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(form->Image1.Visible());
    EXPECT_EQ(form->Label1.Caption(), "C:\\TEMP\\PHOTO.DAT");
    EXPECT_EQ(form->Caption(), "-photo.dat-    ");
    EXPECT_EQ(form->Label7.Caption(), "Разрешение картинки: 300 x 200");
    EXPECT_TRUE(form->pic.Enabled());
    EXPECT_FALSE(form->cmdRead.Visible());
    EXPECT_EQ(form->FULL.Caption(), "На весь экран");
}

// pic.bmp is shown first so there is a previous picture to keep when c.txt fails to decode; the
// failure shows exactly one error box.
TEST_F(PictureToolsTest, OpenAsPictureOfANonPictureSaysSoOnceAndKeepsThePreviousPicture) {
    Select("pic.bmp");
    Select("c.txt");
    form->failikOpenAsPict.RaiseClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{kNotAPicture});
    ASSERT_TRUE(form->Image1.Picture());
    EXPECT_EQ(form->Image1.Picture()->path, "C:\\TEMP\\PIC.BMP");
    // An empty path label: nothing happens.
    dialogs.ClearLog();
    // With an empty path label the command returns before any dialog, so the log cleared just
    // above stays empty.
    form->Label1.SetCaption("");
    form->failikOpenAsPict.RaiseClick();
    EXPECT_TRUE(dialogs.Log().empty());
}

// While c.txt is selected the menu item neither opens FullImage nor touches the clipboard, but a
// double click on Image1 opens it anyway and copies the path label's caption to the clipboard.
TEST_F(PictureToolsTest, FullScreenFromTheMenuOnlyWhileThePictureShowsFromADoubleClickAlways) {
    Select("c.txt");
    form->pic_full.RaiseClick();
    EXPECT_EQ(app->Find("FullImage"), nullptr);
    EXPECT_FALSE(clipboard.HasText());

    form->Image1.RaiseDblClick();
    ASSERT_NE(app->Find("FullImage"), nullptr);
    EXPECT_EQ(clipboard.GetText(), form->Label1.Caption());
    // Unloading the form means the Find below can only see a form the menu itself opened.
    app->Unload("FullImage");

    Select("pic.bmp");
    form->pic_full.RaiseClick();
    auto* full = app->Find<FullImage>();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->Visible());
    EXPECT_EQ(full->Image1.Picture()->path, "C:\\TEMP\\PIC.BMP");
    EXPECT_FALSE(full->Timer1.Enabled());
    EXPECT_EQ(full->List1.ListCount(), 0);
    EXPECT_FALSE(cursor.Visible());
}

// Runs twice to show that each opening refills Text1 and Text2 with pic.bmp's natural 64 x 48,
// even after a value was typed and the tool was cancelled.
TEST_F(PictureToolsTest, OpeningTheResizeToolOffersTheNaturalSizeEachTime) {
    Select("pic.bmp");
    for (int round = 0; round < 2; ++round) {
        form->pic_size.RaiseClick();
        EXPECT_EQ(form->Text1.Text(), "64");
        EXPECT_EQ(form->Text2.Text(), "48");
        for (forms::Control* c : std::initializer_list<forms::Control*>{&form->Label4, &form->Label5, &form->Text1,
                                                                         &form->Text2, &form->Command1, &form->Command6})
            EXPECT_TRUE(c->Visible()) << c->Name();
        EXPECT_FALSE(form->Label1.Visible());
        EXPECT_FALSE(form->Label6.Visible());
        form->Text1.SetText("10");
        // Command6 cancels the tool: the typed 10 is cleared and the resolution label still shows
        // the natural size.
        form->Command6.RaiseClick();
        EXPECT_TRUE(form->Label1.Visible());
        EXPECT_FALSE(form->Text1.Visible());
        EXPECT_EQ(form->Text1.Text(), "");
        EXPECT_EQ(form->Label7.Caption(), "Разрешение картинки: 64 x 48");
    }
}

TEST_F(PictureToolsTest, ApplyingASizeDrawsThePictureScaledIntoPicture1) {
    struct Row {
        const char* width;
        const char* height;
        int w, h;
    };
    // Each row traces LeadingNumber and PixelSize: " 99.6px" reads as 99.6 and rounds to 100,
    // "abc" reads as 0, "-5" is raised to 0, and "1e9" is lowered to 16384.
    for (Row row : {Row{"120", "30", 120, 30}, Row{" 99.6px", "abc", 100, 0}, Row{"-5", "1e9", 0, 16384}}) {
        SCOPED_TRACE(row.width);
        Select("pic.bmp");
        form->pic_size.RaiseClick();
        form->Text1.SetText(row.width);
        form->Text2.SetText(row.height);
        form->Command1.RaiseClick();
        EXPECT_FALSE(form->Image1.Visible());
        EXPECT_TRUE(form->Picture1.Visible());
        EXPECT_TRUE(form->Command8.Visible());
        EXPECT_EQ(form->Picture1.Width(), row.w);
        EXPECT_EQ(form->Picture1.Height(), row.h);
        ASSERT_TRUE(form->Picture1.Drawing());
        EXPECT_EQ(form->Picture1.Drawing()->picture.path, "C:\\TEMP\\PIC.BMP");
        EXPECT_EQ(form->Picture1.Drawing()->width, row.w);
        EXPECT_EQ(form->Label7.Caption(),
                  "Разрешение картинки: " + std::to_string(row.w) + " x " + std::to_string(row.h));
        // Closing the tool after each row returns the form to its plain view before the next row
        // selects the picture again.
        form->Command6.RaiseClick();
    }
}

TEST_F(PictureToolsTest, SavingWritesARealBitmapOfTheDrawnSizeWhateverTheEnding) {
    // The saved bytes must be a BMP whatever ending the typed name has, including no ending at
    // all.
    for (const char* name : {"small.bmp", "small.jpg", "noending"}) {
        SCOPED_TRACE(name);
        Select("pic.bmp");
        form->pic_size.RaiseClick();
        form->Text1.SetText("32");
        form->Text2.SetText("20");
        form->Command1.RaiseClick();
        dialogs.ClearLog();
        // The queued answer is what the input box returns when Command8 asks for a file name.
        dialogs.QueueAnswer(name);
        form->Command8.RaiseClick();
        ASSERT_EQ(dialogs.Log().size(), 1u) << "no error box";
        EXPECT_EQ(dialogs.Log()[0].text, "Сохранить картинку как:");
        EXPECT_EQ(dialogs.Log()[0].title, "Сохранение");
        // The input box offers the name of the file being shown as its default.
        EXPECT_EQ(dialogs.Log()[0].defaultText, "pic.bmp");
        const std::string path = std::string("C:\\Temp\\") + name;
        const QImage saved = SavedBmp(path);
        ASSERT_FALSE(saved.isNull());
        EXPECT_EQ(saved.width(), 32);
        EXPECT_EQ(saved.height(), 20);
        // The tool closes on the saved file.
        EXPECT_EQ(form->Label1.Caption(), path);
        // Label6 shows the saved file's size in bytes, as read back from the file system.
        EXPECT_EQ(form->Label6.Caption(), std::to_string(fs.Content(path)->size()));
        EXPECT_FALSE(form->Picture1.Visible());
        EXPECT_FALSE(form->Command8.Visible());
        EXPECT_TRUE(form->Image1.Visible());
        EXPECT_EQ(form->Image1.Picture()->path, path);
        EXPECT_EQ(form->Text1.Text(), "");
        // The saved file must also appear in the file list.
        bool listed = false;
        for (const std::string& file : Files()) listed = listed || file == name;
        EXPECT_TRUE(listed);
    }
}

TEST_F(PictureToolsTest, ASaveThatFailsSaysSoAndWritesNothing) {
    struct Row {
        const char* name;
        const char* answer;
        std::optional<Fault> fault;
        int boxes;  // error boxes
    };
    // Every failed save shows the error box twice, but cancelling shows it only once; Snapshot
    // compares the whole file system before and after, so no row may write anything.
    const Row rows[] = {
        {"refused name", "a?b.bmp", std::nullopt, 2},
        {"read-only folder", "out.bmp", Fault{FsOperation::WriteAll, "", FaultKind::Fail, FsError::AccessDenied}, 2},
        {"full disk", "out.bmp", Fault{FsOperation::WriteAll, "", FaultKind::Fail, FsError::DiskFull}, 2},
        // Cancelled: nothing is written, the label names the folder and its
        // length cannot be read.
        {"cancelled", "", std::nullopt, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Select("pic.bmp");
        form->pic_size.RaiseClick();
        // Command1 applies the natural size, because Text1 and Text2 still hold what pic_size
        // filled in.
        form->Command1.RaiseClick();
        // The fault is injected only after the size is applied, so only the save's write can hit
        // it.
        if (row.fault) fs.Inject(*row.fault);
        const auto before = Snapshot();
        dialogs.ClearLog();
        dialogs.QueueAnswer(std::string(row.answer));
        form->Command8.RaiseClick();
        EXPECT_EQ(Messages(), std::vector<std::string>(row.boxes, kNotSaved));
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(form->Picture1.Visible());
        EXPECT_TRUE(form->Label1.Visible());
        // Faults are cleared at the end of each row so they cannot affect the next one.
        fs.ClearFaults();
    }
}

// A width of 0 gives a drawing with no pixels across; saving it writes no file and shows the error
// box twice.
TEST_F(PictureToolsTest, AnEmptyDrawingIsNotSaved) {
    Select("pic.bmp");
    form->pic_size.RaiseClick();
    form->Text1.SetText("0");
    form->Command1.RaiseClick();
    dialogs.QueueAnswer("empty.bmp");
    form->Command8.RaiseClick();
    EXPECT_FALSE(fs.FileExists("C:\\Temp\\empty.bmp"));
    EXPECT_EQ(Messages(), std::vector<std::string>(2, kNotSaved));
}

}  // namespace
}  // namespace viewer::testing
