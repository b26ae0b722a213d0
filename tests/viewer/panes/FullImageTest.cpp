// The full-screen picture window: placement, the slide show, closing.
#include "tests/viewer/files/CommandsFixture.h"
#include "viewer/panes/FullImage.h"

namespace viewer::testing {
namespace {

using platform::FsError;

// Fixture that fills the in-memory file system before opening the main window. C:\Show gets three
// bitmaps of distinct sizes, one with an upper-case extension, plus a metafile.
class FullImageTest : public CommandsFixture {
protected:
    FullImageTest() {
        fs.AddFolder("C:\\Show");
        fs.AddFile("C:\\Show\\a.jpg", script::MakeBmp(20, 10));
        fs.AddFile("C:\\Show\\b.bmp", script::MakeBmp(30, 15));
        fs.AddFile("C:\\Show\\c.wmf", script::MakeWmf(40, 20));
        fs.AddFile("C:\\Show\\d.BMP", script::MakeBmp(50, 25));
        Open();
    }

    // Each test opens a FullImage window on one file through this helper. The caller closes or
    // unloads the window before the next one opens.
    FullImage& ShowPicture(const std::string& folder, const std::string& name) {
        EXPECT_EQ(form->Dir1.SetPath(folder), FsError::None);
        Select(name);
        form->pic_full.RaiseClick();
        auto* full = app->Find<FullImage>();
        EXPECT_NE(full, nullptr);
        return *full;
    }
};

// With a screen of 1024 x 768 pixels at 15 twips a pixel (15360 x 11520
// twips): smaller both ways is centred at its natural size, as wide or as
// high as the screen is stretched over all of it.
TEST_F(FullImageTest, ThePictureIsCentredWhenSmallerThanTheScreenElseStretched) {
    // The placement is half the screen minus half the picture, each half cut to a whole number.
    // For 640 x 480 pixels, 9600 x 7200 twips, that gives left 7680 - 4800 = 2880 and top 5760 -
    // 3600 = 2160. Once either side reaches the screen's size, the picture is stretched over all
    // of it.
    struct Row {
        int w, h;
        int left, top, width, height;
        bool stretched;
    };
    const Row rows[] = {
        {640, 480, 2880, 2160, 9600, 7200, false},
        // Halves of odd sizes are cut: (15360 - 15345 / 2) gives 8.
        {1023, 767, 8, 8, 15345, 11505, false},
        {1024, 100, 0, 0, 15360, 11520, true},
        {100, 768, 0, 0, 15360, 11520, true},
        {2000, 1500, 0, 0, 15360, 11520, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + " x " + std::to_string(row.h));
        // Adding the same path again replaces the file, so each row opens a bitmap of its own
        // size.
        fs.AddFile("C:\\Temp\\shown.bmp", script::MakeBmp(row.w, row.h));
        FullImage& full = ShowPicture("C:\\Temp", "shown.bmp");
        EXPECT_EQ(full.Image1.Left(), row.left);
        EXPECT_EQ(full.Image1.Top(), row.top);
        EXPECT_EQ(full.Image1.Width(), row.width);
        EXPECT_EQ(full.Image1.Height(), row.height);
        EXPECT_EQ(full.Image1.Stretch(), row.stretched);
        // The list sits at -20000 twips, far past the left edge of the screen.
        EXPECT_EQ(full.List1.Left(), -20000);
        // A click closes the window, so the next row's ShowPicture gets a new one.
        full.RaiseClick();
        EXPECT_EQ(app->Find("FullImage"), nullptr);
    }
}

TEST_F(FullImageTest, ThePlacementFollowsTheScreensTwipsPerPixel) {
    screen.metrics = {800, 600, 12, 12};
    fs.AddFile("C:\\Temp\\shown.bmp", script::MakeBmp(400, 300));
    FullImage& full = ShowPicture("C:\\Temp", "shown.bmp");
    // At 12 twips a pixel, 400 pixels are 4800 twips. The 800 x 600 screen is 9600 x 7200 twips,
    // so left is 9600 / 2 - 4800 / 2 and top is 7200 / 2 - 3600 / 2.
    EXPECT_EQ(full.Image1.Width(), 4800);
    EXPECT_EQ(full.Image1.Left(), 4800 - 2400);
    EXPECT_EQ(full.Image1.Top(), 3600 - 1800);
}

TEST_F(FullImageTest, TheSlideShowListHoldsTheFoldersSlidePicturesInUpperCase) {
    // Showing one picture first sets the folder the slide show reads. The list then holds
    // upper-case full paths of the .jpg and .bmp files, the upper-case extension included, and
    // leaves out the metafile.
    ShowPicture("C:\\Show", "a.jpg");
    app->Unload("FullImage");
    form->OpenPictureSlideShow();
    auto* full = app->Find<FullImage>();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->Visible());
    EXPECT_EQ(full->List1.Items(), (std::vector<std::string>{"C:\\SHOW\\A.JPG", "C:\\SHOW\\B.BMP", "C:\\SHOW\\D.BMP"}));
    EXPECT_TRUE(full->Timer1.Enabled());
    EXPECT_EQ(full->Timer1.Interval(), 2000);

    // Each tick shows the next entry, and after the last the first again;
    // the first tick shows the first entry, not the picture on show.
    for (const char* expected : {"C:\\SHOW\\A.JPG", "C:\\SHOW\\B.BMP", "C:\\SHOW\\D.BMP", "C:\\SHOW\\A.JPG"}) {
        full->Timer1.Tick();
        EXPECT_EQ(full->Image1.Picture()->path, expected);
    }
    // The last tick shows A.JPG, 20 pixels wide, at its natural 300 twips, centred at 7680 - 150.
    EXPECT_EQ(full->Image1.Width(), 20 * 15);
    EXPECT_EQ(full->Image1.Left(), 15360 / 2 - 150);
}

TEST_F(FullImageTest, AFolderOfOneFileShowsItAsItIsAndARootFolderKeepsItsBackslash) {
    fs.AddFile("D:\\One\\Only.bmp", script::MakeBmp(8, 8));
    // A folder with one picture keeps that file's path as written, and repeated ticks stay on the
    // one entry.
    ShowPicture("D:\\One", "Only.bmp");
    app->Unload("FullImage");
    form->OpenPictureSlideShow();
    auto* full = app->Find<FullImage>();
    EXPECT_EQ(full->List1.Items(), std::vector<std::string>{"D:\\One\\Only.bmp"});
    full->Timer1.Tick();
    full->Timer1.Tick();
    EXPECT_EQ(full->Image1.Picture()->path, "D:\\One\\Only.bmp");
    app->Unload("FullImage");

    fs.AddFile("D:\\x.bmp", script::MakeBmp(8, 8));
    fs.AddFile("D:\\y.jpg", script::MakeBmp(9, 9));
    ShowPicture("D:\\", "x.bmp");
    app->Unload("FullImage");
    form->OpenPictureSlideShow();
    full = app->Find<FullImage>();
    EXPECT_EQ(full->List1.Items(), (std::vector<std::string>{"D:\\\\X.BMP", "D:\\\\Y.JPG"}));
    full->Timer1.Tick();
    full->Timer1.Tick();
    EXPECT_EQ(full->Image1.Picture()->path, "D:\\\\Y.JPG");
    EXPECT_EQ(full->Image1.Width(), 9 * 15);
}

TEST_F(FullImageTest, WithTheOptionOffTheListIsFilledButNothingMoves) {
    // The click unchecks the slide show option. The list is still filled with three entries, but
    // Tick reports false and B.BMP stays on show.
    form->picSlydeShow.RaiseClick();
    EXPECT_FALSE(form->picSlydeShow.Checked());
    ShowPicture("C:\\Show", "b.bmp");
    app->Unload("FullImage");
    form->OpenPictureSlideShow();
    auto* full = app->Find<FullImage>();
    EXPECT_EQ(full->List1.ListCount(), 3);
    EXPECT_FALSE(full->Timer1.Tick());
    EXPECT_EQ(full->Image1.Picture()->path, "C:\\SHOW\\B.BMP");
}

TEST_F(FullImageTest, AnEntryThatCannotBeLoadedLeavesThePreviousPicture) {
    ShowPicture("C:\\Show", "a.jpg");
    app->Unload("FullImage");
    form->OpenPictureSlideShow();
    auto* full = app->Find<FullImage>();
    full->Timer1.Tick();
    // Replacing b.bmp with text makes the second tick fail to load. A.JPG stays on show, yet the
    // index has still moved to 1, so the third tick goes on to D.BMP.
    fs.AddFile("C:\\Show\\b.bmp", "no longer a picture");
    full->Timer1.Tick();
    EXPECT_EQ(full->Image1.Picture()->path, "C:\\SHOW\\A.JPG");
    EXPECT_EQ(full->List1.ListIndex(), 1);
    full->Timer1.Tick();
    EXPECT_EQ(full->Image1.Picture()->path, "C:\\SHOW\\D.BMP");
}

// Any click or key ends the window, and the pointer hidden while it was open
// comes back; each opening starts afresh.
TEST_F(FullImageTest, AnyClickOrKeyClosesAndShowsThePointerAgain) {
    struct Row {
        const char* how;
        void (*close)(FullImage&);
    };
    // Two rows click, one on the window and one on the picture. The other two send a key code, one
    // to the window and one to the list.
    const Row rows[] = {
        {"window click", [](FullImage& f) { f.RaiseClick(); }},
        {"picture click", [](FullImage& f) { f.Image1.RaiseClick(); }},
        {"key", [](FullImage& f) { f.RaiseKeyDown(0x41); }},
        {"key on the list", [](FullImage& f) { f.List1.RaiseKeyDown(0x1B); }},
    };
    // Opening and unloading once sets the folder every later slide show in the loop uses.
    ShowPicture("C:\\Show", "a.jpg");
    app->Unload("FullImage");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        form->OpenPictureSlideShow();
        FullImage* full = app->Find<FullImage>();
        ASSERT_NE(full, nullptr);
        // The pointer is hidden while the window is open. After each close it is visible again
        // with its counter back at zero, so every opening and closing balance.
        EXPECT_FALSE(cursor.Visible());
        EXPECT_EQ(full->List1.ListCount(), 3) << "a fresh list each time";
        row.close(*full);
        EXPECT_EQ(app->Find("FullImage"), nullptr);
        EXPECT_TRUE(cursor.Visible());
        EXPECT_EQ(cursor.counter, 0);
    }
}

}  // namespace
}  // namespace viewer::testing
