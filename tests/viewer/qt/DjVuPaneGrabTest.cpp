// The real DjVu control in the viewer's DjVu pane, end to end: a DjVu file
// chosen in the file list is handed to the control living in a native child
// window of the main window, and, with no plug-in on this machine, a grab of
// the window shows the control's framed load-error box with its text centred.

#include "viewer/qt/ViewerApp.h"

#include "platform/fs/HostFileSystem.h"
#include "platform/qtwindow/QtWindowBackend.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace viewer::qt {
namespace {

class DjVuPaneGrabTest : public testing::WithApp, public ::testing::Test {
protected:
    DjVuPaneGrabTest() {
        // The program registers the control at its first start: in a registry of this test's own.
        if (const char* previous = std::getenv("VELLORA_REGISTRY")) previous_ = previous;
        setenv("VELLORA_REGISTRY", (c.path() / "registry.txt").c_str(), 1);
        c.MakeFolder("Windows/system32");
        for (std::string_view component : kComponents)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        c.Write("Data/book.djvu", "AT&TFORM");
        fs = std::make_unique<platform::HostFileSystem>(std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        ViewerOptions options;
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.endProgram = [] {};
        app = std::make_unique<ViewerApp>(options);
    }
    ~DjVuPaneGrabTest() override {
        app.reset();
        if (previous_) setenv("VELLORA_REGISTRY", previous_->c_str(), 1);
        else unsetenv("VELLORA_REGISTRY");
    }


    std::optional<std::string> previous_;
    testsupport::TempFolder c;
    std::unique_ptr<platform::HostFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    std::unique_ptr<ViewerApp> app;
};

bool Dark(QRgb pixel) { return qGray(pixel) < 96; }

TEST_F(DjVuPaneGrabTest, TheControlsLoadErrorBoxShowsInTheDjVuPane) {
    app->Start();
    QMainWindow& window = app->Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* dirs = qobject_cast<QListWidget*>(app->Binder().WidgetOf("Dir1"));
    auto* files = qobject_cast<QListWidget*>(app->Binder().WidgetOf("File1"));
    ASSERT_TRUE(dirs && files);
    QWidget* pane = app->Binder().WidgetOf("DjVu1");
    ASSERT_NE(pane, nullptr);
    // The control is made (and registered) only when a document is shown.
    EXPECT_TRUE(pane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_FALSE(std::filesystem::exists(c.path() / "registry.txt"));
    testing::Choose(dirs, "C:\\", true);
    testing::Choose(dirs, "Data", true);
    testing::Choose(files, "book.djvu", false);
    EXPECT_EQ(app->Form().DjVu1.Object()->SRC(), "file://C:\\Data\\book.djvu");
    EXPECT_TRUE(std::filesystem::exists(c.path() / "registry.txt"));

    ASSERT_TRUE(pane->isVisible());
    // The control's window is a native child widget of the pane, filling it.
    QList<QWidget*> children = pane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children.front()->geometry(), QRect(QPoint(0, 0), pane->size()));
    QTest::qWait(50);

    // The window as large as the form, so the whole pane shows.
    window.resize(1300, 1000);
    QTest::qWait(50);
    const QImage shot = window.grab().toImage();
    if (const char* keep = std::getenv("DJVU_PANE_GRAB")) shot.save(keep);
    const QRect box(pane->mapTo(&window, QPoint(0, 0)), pane->size());
    ASSERT_GT(box.width(), 200);
    // The frame: the box's outermost pixels are the pen's black all round.
    for (QPoint p : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight(),
                     QPoint(box.center().x(), box.top()), QPoint(box.left(), box.center().y())})
        EXPECT_TRUE(Dark(shot.pixel(p))) << p.x() << "," << p.y();
    EXPECT_EQ(shot.pixel(box.left() + 3, box.top() + 3), qRgb(255, 255, 255));
    // The text: dark pixels inside the frame, centred left to right, around
    // the middle line.
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = box.top() + 2; y < box.bottom() - 1; ++y)
        for (int x = box.left() + 2; x < box.right() - 1; ++x)
            if (Dark(shot.pixel(x, y))) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(right, 0) << "no text in the box";
    const int middle = box.left() + box.width() / 2;
    EXPECT_NEAR((left + right) / 2.0, middle, 6.0);
    EXPECT_LE(top, box.top() + box.height() / 2);
    EXPECT_GE(bottom, box.top() + box.height() / 2 - 2);
    EXPECT_LT(bottom - top, 40);   // one line of text
}

}  // namespace
}  // namespace viewer::qt
