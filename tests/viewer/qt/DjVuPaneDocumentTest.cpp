// A DjVu document in the viewer's DjVu pane, end to end: the program beside
// its control library and the DjVu plug-in, a page made by our encoder
// chosen in the file list, and a grab of the main window that shows the
// page: its yellow paper, the dark blue bar across its middle and the grey
// desk around it, the page as wide as the pane less its margins.

#include "viewer/qt/ViewerApp.h"

#include "platform/fs/FileSystem.h"
#include "platform/fs/HostFileSystem.h"
#include "plugin/djvuenc/DocumentWriter.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>

namespace viewer::qt {
namespace {

constexpr int kPageWidth = 600;
constexpr int kPageHeight = 800;
constexpr QRgb kPaper = qRgb(240, 200, 60);
constexpr QRgb kInk = qRgb(20, 40, 160);
constexpr QRgb kDesk = qRgb(0x80, 0x80, 0x80);
constexpr QRgb kBarTrack = qRgb(0xA8, 0xA8, 0xA8);
constexpr QRgb kBarThumb = qRgb(0x48, 0x48, 0x48);
// The plug-in's toolbar across the pane's top; the pages' view is below it.
constexpr int kToolbarRows = 24;
constexpr QRgb kToolbarGrey = qRgb(0xF0, 0xF0, 0xF0);
constexpr QRgb kToolbarEdge = qRgb(0xC0, 0xC0, 0xC0);

// One page: yellow paper, and a bar of dark blue ink a half of the page
// wide and an eighth high, its middle at `barMiddle` of the page's height
// from the top.
djvu::PageSpec Page(double barMiddle) {
    djvu::PageSpec page;
    page.width = kPageWidth;
    page.height = kPageHeight;
    page.dpi = 150;
    djvu::Jb2EncodeInput mask;
    mask.width = kPageWidth;
    mask.height = kPageHeight;
    djvu::Bitmap bar(kPageWidth / 2, kPageHeight / 8);
    std::fill(bar.pixels.begin(), bar.pixels.end(), 1);
    mask.shapes.push_back(bar);
    const int barBottom = kPageHeight - static_cast<int>(barMiddle * kPageHeight) - kPageHeight / 16;
    mask.blits.push_back({0, kPageWidth / 4, barBottom, true});
    page.mask = mask;
    djvu::RgbImage paper((kPageWidth + 2) / 3, (kPageHeight + 2) / 3);
    djvu::RgbImage ink((kPageWidth + 11) / 12, (kPageHeight + 11) / 12);
    for (int y = 0; y < paper.height; ++y)
        for (int x = 0; x < paper.width; ++x) {
            std::uint8_t* p = paper.at(x, y);
            p[0] = qRed(kPaper), p[1] = qGreen(kPaper), p[2] = qBlue(kPaper);
        }
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            std::uint8_t* p = ink.at(x, y);
            p[0] = qRed(kInk), p[1] = qGreen(kInk), p[2] = qBlue(kInk);
        }
    page.background = paper;
    page.foreground = ink;
    return page;
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The bar across the middle of the page.
std::string EncodedPage() { return Text(djvu::encodePage(Page(0.5))); }

// Two pages: the bar across the first one's middle, near the second's top.
std::string EncodedBook() {
    return Text(djvu::encodeBundle({{"p1.djvu", djvu::ComponentInfo::Kind::Page, djvu::encodePage(Page(0.5), false), ""},
                                    {"p2.djvu", djvu::ComponentInfo::Kind::Page, djvu::encodePage(Page(0.15), false), ""}}));
}

bool Near(QRgb a, QRgb b, int tolerance = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class DjVuPaneDocumentTest : public testing::WithApp, public ::testing::Test {
protected:
    DjVuPaneDocumentTest() {
        if (const char* previous = std::getenv("VELLORA_REGISTRY")) previous_ = previous;
        setenv("VELLORA_REGISTRY", (c.path() / "registry.txt").c_str(), 1);
        c.MakeFolder("Windows/system32");
        for (std::string_view component : kComponents)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        c.Write("Data/book.djvu", EncodedPage());
        c.Write("Data/two.djvu", EncodedBook());
        fs = std::make_unique<platform::HostFileSystem>(std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        // The control reads the document through the process's file system:
        // the same drive C:, and the host's root as Z: for the program's
        // own files (the control library and the plug-in).
        platform::SetFileSystem(std::make_shared<platform::HostFileSystem>(
            std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}, {'Z', "/", ""}}));
        ViewerOptions options;
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.endProgram = [] {};
        app = std::make_unique<ViewerApp>(options);
    }
    ~DjVuPaneDocumentTest() override {
        app.reset();
        platform::SetFileSystem(nullptr);
        if (previous_) setenv("VELLORA_REGISTRY", previous_->c_str(), 1);
        else unsetenv("VELLORA_REGISTRY");
    }


    // Opens Data in the folder list and selects a file in the file list.
    void Select(const QString& file) {
        auto* dirs = qobject_cast<QListWidget*>(app->Binder().WidgetOf("Dir1"));
        auto* files = qobject_cast<QListWidget*>(app->Binder().WidgetOf("File1"));
        ASSERT_TRUE(dirs && files);
        testing::Choose(dirs, "C:\\", true);
        testing::Choose(dirs, "Data", true);
        testing::Choose(files, file, false);
    }

    std::optional<std::string> previous_;
    testsupport::TempFolder c;
    std::unique_ptr<platform::HostFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    std::unique_ptr<ViewerApp> app;
};

// Where the page is inside `area` of the picture: the pixels that are
// neither the desk's nor the scroll bar's.
QRect PageIn(const QImage& shot, const QRect& area) {
    QRect page;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QRgb p = shot.pixel(x, y); p != kDesk && p != kBarTrack && p != kBarThumb) page |= QRect(x, y, 1, 1);
    return page;
}

TEST_F(DjVuPaneDocumentTest, SelectingADjVuFileShowsItsFirstPageInTheDjVuPane) {
    app->Start();
    QMainWindow& window = app->Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(1300, 1000);
    auto* dirs = qobject_cast<QListWidget*>(app->Binder().WidgetOf("Dir1"));
    auto* files = qobject_cast<QListWidget*>(app->Binder().WidgetOf("File1"));
    ASSERT_TRUE(dirs && files);
    testing::Choose(dirs, "C:\\", true);
    testing::Choose(dirs, "Data", true);
    testing::Choose(files, "book.djvu", false);
    EXPECT_EQ(app->Form().DjVu1.Object()->SRC(), "file://C:\\Data\\book.djvu");
    QWidget* pane = app->Binder().WidgetOf("DjVu1");
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    const QRect paneArea(pane->mapTo(&window, QPoint(0, 0)), pane->size());
    const QRect area = paneArea.adjusted(0, kToolbarRows, 0, 0);
    ASSERT_GT(area.width(), 200);

    // The page is rendered off the window's thread: grab until it shows.
    QImage shot;
    QRect page;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        QTest::qWait(20);
        shot = window.grab().toImage();
        page = PageIn(shot, area);
    } while ((page.isEmpty() || !Near(shot.pixel(page.left() + 4, page.top() + 4), kPaper)) &&
             std::chrono::steady_clock::now() < deadline);
    if (const char* keep = std::getenv("DJVU_PANE_GRAB")) shot.save(keep);
    ASSERT_FALSE(page.isEmpty()) << "only the desk shows" << ::testing::PrintToString(dialogs.MessageTexts());

    // The page fits the pane's width, less a margin on each side, and
    // keeps its proportions; the desk shows beside it.
    EXPECT_EQ(page.left() - area.left(), 8);
    EXPECT_EQ(area.right() - page.right(), 8);
    EXPECT_EQ(page.top() - area.top(), 8);
    EXPECT_EQ(shot.pixel(area.left() + 2, area.top() + 2), kDesk);
    // Above the view the toolbar: its grey, the line under it.
    EXPECT_EQ(shot.pixel(paneArea.left() + 1, paneArea.top() + 1), kToolbarGrey);
    EXPECT_EQ(shot.pixel(paneArea.right() - 1, paneArea.top() + kToolbarRows - 1), kToolbarEdge);
    // The page is taller than the pane: a scroll bar in the right margin,
    // its thumb at the top.
    EXPECT_EQ(shot.pixel(area.right() - 3, area.top() + 2), kBarThumb);
    EXPECT_EQ(shot.pixel(area.right() - 3, area.bottom() - 2), kBarTrack);
    const double scale = static_cast<double>(page.width()) / kPageWidth;
    const int shownHeight = std::min(area.bottom() + 1 - page.top(), static_cast<int>(kPageHeight * scale + 0.5));
    EXPECT_NEAR(page.height(), shownHeight, 1);

    // The paper near the page's corners, the ink in the bar's middle, the
    // paper again above and below the bar.
    auto at = [&](double fx, double fy) {
        return shot.pixel(page.left() + static_cast<int>(fx * kPageWidth * scale),
                          page.top() + static_cast<int>(fy * kPageHeight * scale));
    };
    EXPECT_TRUE(Near(at(0.05, 0.05), kPaper)) << std::hex << at(0.05, 0.05);
    EXPECT_TRUE(Near(at(0.95, 0.05), kPaper)) << std::hex << at(0.95, 0.05);
    EXPECT_TRUE(Near(at(0.5, 0.5), kInk)) << std::hex << at(0.5, 0.5);
    EXPECT_TRUE(Near(at(0.3, 0.5), kInk)) << std::hex << at(0.3, 0.5);
    EXPECT_TRUE(Near(at(0.5, 0.4), kPaper)) << std::hex << at(0.5, 0.4);
    EXPECT_TRUE(Near(at(0.15, 0.5), kPaper)) << std::hex << at(0.15, 0.5);
}

TEST_F(DjVuPaneDocumentTest, PageDownInTheDjVuPaneShowsTheNextPage) {
    app->Start();
    QMainWindow& window = app->Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(1300, 1000);
    Select("two.djvu");
    QWidget* pane = app->Binder().WidgetOf("DjVu1");
    ASSERT_TRUE(pane && pane->isVisible());
    const QList<QWidget*> children = pane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 1);
    QWidget* control = children.front();
    const QRect area = QRect(pane->mapTo(&window, QPoint(0, 0)), pane->size()).adjusted(0, kToolbarRows, 0, 0);

    // The ink at a height of the page (a fraction from its top), in the
    // middle of its width.
    auto inkAt = [&](const QImage& shot, const QRect& page, double fy) {
        const double scale = static_cast<double>(page.width()) / kPageWidth;
        return Near(shot.pixel(page.center().x(), page.top() + static_cast<int>(fy * kPageHeight * scale)), kInk);
    };
    auto grabUntil = [&](const std::function<bool(const QImage&, const QRect&)>& done) {
        QImage shot;
        QRect page;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            QTest::qWait(20);
            shot = window.grab().toImage();
            page = PageIn(shot, area);
        } while ((page.isEmpty() || !done(shot, page)) && std::chrono::steady_clock::now() < deadline);
        return std::pair{shot, page};
    };

    auto [first, firstPage] = grabUntil([&](const QImage& shot, const QRect& page) { return inkAt(shot, page, 0.5); });
    ASSERT_FALSE(firstPage.isEmpty());
    EXPECT_TRUE(inkAt(first, firstPage, 0.5)) << "the first page's bar across its middle";
    EXPECT_FALSE(inkAt(first, firstPage, 0.15));

    control->setFocus();
    QTest::keyClick(control, Qt::Key_PageDown);
    auto [second, secondPage] = grabUntil([&](const QImage& shot, const QRect& page) { return inkAt(shot, page, 0.15); });
    if (const char* keep = std::getenv("DJVU_PANE_GRAB")) second.save(keep);
    ASSERT_FALSE(secondPage.isEmpty());
    EXPECT_TRUE(inkAt(second, secondPage, 0.15)) << "the second page's bar near its top";
    EXPECT_FALSE(inkAt(second, secondPage, 0.5));
}

}  // namespace
}  // namespace viewer::qt
