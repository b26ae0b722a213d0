// The media pane in the real program, offscreen and without sound: a film
// chosen in the file list plays inside the pane's rectangle with the
// player's controls under it, and a double click turns full screen on and off.

#include "viewer/qt/MediaPane.h"

#include "platform/fs/HostFileSystem.h"
#include "tests/support/SampleMedia.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"
#include "viewer/qt/ViewerApp.h"

#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

namespace viewer::qt {
namespace {

using namespace std::chrono_literals;

class MediaPaneTest : public testing::WithApp, public ::testing::Test {
protected:
    MediaPaneTest() {
        testing::TestApp();
        c.MakeFolder("Windows/system32");
        for (std::string_view component : kComponents)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        // A red film of 64 x 48 pixels, 5 seconds long, and a short sound.
        c.Write("Films/red.avi", testsupport::MakeAvi(64, 48, 50, 0xE01010));
        c.Write("Films/tone.wav", testsupport::MakeWav(3000));
        fs = std::make_unique<platform::HostFileSystem>(std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        ViewerOptions options;
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.silent = true;
        options.endProgram = [] {};
        app = std::make_unique<ViewerApp>(options);
        app->Start();
        EXPECT_EQ(app->Form().Dir1.SetPath("C:\\Films"), platform::FsError::None);
    }

    void Choose(const std::string& name) {
        Form1& form = app->Form();
        for (int i = 0; i < form.File1.ListCount(); ++i) {
            if (form.File1.List(i) == name) {
                form.File1.SetListIndex(i);
                form.File1.RaiseClick();
                return;
            }
        }
        ADD_FAILURE() << name << " is not in the file list";
    }

    MediaFrame* Frame() { return dynamic_cast<MediaFrame*>(app->Binder().WidgetOf("MM1")); }
    MediaPane* Pane() { return Frame() != nullptr ? Frame()->Pane() : nullptr; }

    // Lets the program run until `done` holds; a generous bound only keeps a
    // broken player from hanging the run.
    template <class Done>
    bool RunUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QTest::qWait(20);
        }
        return true;
    }

    // The colour at the centre of the picture area, as the pane is seen.
    QColor Centre() {
        MediaPane* pane = Pane();
        const QImage shot = pane->grab().toImage();
        const QRect surface = pane->Surface()->geometry();
        return shot.pixelColor(surface.center());
    }

    testsupport::TempFolder c;
    std::unique_ptr<platform::IFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    std::unique_ptr<ViewerApp> app;
};

TEST_F(MediaPaneTest, AFilmShowsItsPictureInsideThePane) {
    // The pane is made when the window first shows it, for the first media file.
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(Frame()->Pane(), nullptr);
    Choose("red.avi");
    MediaPane* pane = Pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(Frame()->geometry(), QRect(272, 48, 500, 500));
    EXPECT_EQ(pane->geometry(), QRect(0, 0, 500, 500));
    ASSERT_TRUE(RunUntil([&] { return Centre().red() > 0xC0 && Centre().green() < 0x40; }))
        << Centre().name().toStdString();
    // The player's own controls stand under the picture, inside the pane.
    EXPECT_TRUE(pane->PlayButton()->isVisible());
    EXPECT_GT(pane->SeekBar()->maximum(), 0);
    EXPECT_TRUE(pane->TimeLabel()->text().endsWith("0:05")) << pane->TimeLabel()->text().toStdString();
    EXPECT_LE(pane->Surface()->geometry().bottom(), pane->PlayButton()->geometry().top());
    // The playlist beside it holds the film.
    auto* list = qobject_cast<QListWidget*>(app->Binder().WidgetOf("List1"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "C:\\FILMS\\RED.AVI");

    // Pause keeps the picture; play goes on.
    QTest::mouseClick(pane->PlayButton(), Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return app->Panes().MM1.Paused(); }));
    EXPECT_GT(Centre().red(), 0xC0);
    QTest::mouseClick(pane->PlayButton(), Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return !app->Panes().MM1.Paused(); }));

    // Stop: the picture goes, the status is the stopped one.
    QTest::mouseClick(pane->StopButton(), Qt::LeftButton);
    EXPECT_EQ(app->Panes().MM1.Status(), std::string(platform::panes::kPlayerStopped));
    EXPECT_TRUE(RunUntil([&] { return Centre() == QColor(Qt::black); })) << Centre().name().toStdString();
}

TEST_F(MediaPaneTest, DoubleClickTogglesFullScreen) {
    Choose("red.avi");
    MediaPane* pane = Pane();
    ASSERT_NE(pane, nullptr);
    QTest::mouseDClick(pane->Surface(), Qt::LeftButton);
    EXPECT_EQ(app->Panes().MM1.FullScreen(), true);
    EXPECT_TRUE(pane->isWindow());
    EXPECT_TRUE(pane->isFullScreen());
    QTest::mouseDClick(pane->Surface(), Qt::LeftButton);
    EXPECT_EQ(app->Panes().MM1.FullScreen(), false);
    EXPECT_FALSE(pane->isWindow());
    EXPECT_EQ(pane->parentWidget(), Frame());
    EXPECT_EQ(Frame()->geometry(), QRect(272, 48, 500, 500));
    EXPECT_EQ(pane->geometry(), QRect(0, 0, 500, 500));
    EXPECT_TRUE(pane->isVisible());
}

TEST_F(MediaPaneTest, SoundAloneShowsTheItemsName) {
    Choose("tone.wav");
    MediaPane* pane = Pane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(RunUntil([&] { return app->Panes().MM1.Status() == std::string(platform::panes::kPlayerPlaying); }));
    pane->Refresh();
    const QImage shot = pane->grab().toImage();
    const QRect surface = pane->Surface()->geometry();
    // Black, with light text in the middle band.
    EXPECT_EQ(shot.pixelColor(surface.topLeft() + QPoint(5, 5)), QColor(Qt::black));
    bool text = false;
    for (int x = surface.left(); x < surface.right() && !text; ++x)
        text = shot.pixelColor(x, surface.center().y()).lightness() > 0x80;
    EXPECT_TRUE(text);
    // A tick of the status timer shows the bit rate: 8000 samples of 16 bits.
    ASSERT_TRUE(RunUntil([&] {
        app->Form().Timer1.Tick();
        return app->Form().Label7.Caption() == "128 кбит/с";
    })) << app->Form().Label7.Caption();
}

}  // namespace
}  // namespace viewer::qt
