// The picture tools in the real program, offscreen: the full-screen picture
// window for a small and a large picture, checked from a grab of the window,
// and the resize tool applied and saved through the widgets, the saved file
// read back as a bitmap.

#include "viewer/qt/ViewerApp.h"
#include "viewer/qt/PictureView.h"

#include "platform/fs/HostFileSystem.h"
#include "tests/support/SampleWmf.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace viewer::qt {
namespace {

class PictureWindowsEndToEndTest : public testing::WithApp, public ::testing::Test {
protected:
    PictureWindowsEndToEndTest() {
        c.MakeFolder("Windows/system32");
        c.MakeFolder("Photos");
        for (std::string_view component : kComponents)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        c.Write("Program Files/Viewer/setting.ini", "C:\\Photos\\small.bmp\r\nC:\\Photos\r\nc: [SYSTEM]\r\n");
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // Smaller than the screen both ways, and larger both ways.
        small = QSize(screen.width() / 4 * 2 - 2, screen.height() / 4 * 2 - 2);
        large = screen + QSize(200, 100);
        SavePicture("small.bmp", small, Qt::red);
        SavePicture("large.bmp", large, Qt::green);
        fs = std::make_unique<platform::HostFileSystem>(std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        ViewerOptions options;
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.endProgram = [] {};
        app = std::make_unique<ViewerApp>(options);
        app->Start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&app->Window()));
    }

    void SavePicture(const std::string& name, QSize size, Qt::GlobalColor colour) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(QString::fromStdString((c.path() / "Photos" / name).string()), "BMP"));
    }

    template <class W>
    W* Widget(std::string_view name) {
        return qobject_cast<W*>(app->Binder().WidgetOf(name));
    }

    void ChooseFile(const QString& name) {
        auto* files = Widget<QListWidget>("File1");
        const auto found = files->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        files->setCurrentItem(found.front());
    }

    // Opens the full-screen window from the picture menu and grabs it.
    QImage FullScreenGrab() {
        app->Binder().ActionOf("pic_full")->trigger();
        QMainWindow* full = app->WindowOf("FullImage");
        if (full == nullptr) return {};
        EXPECT_TRUE(QTest::qWaitForWindowExposed(full));
        EXPECT_TRUE(full->isFullScreen());
        EXPECT_EQ(full->geometry(), app->Window().screen()->geometry());
        // A large picture comes from a worker thread.
        if (auto* picture = full->findChild<PictureView*>("Image1")) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !picture->Decoding(); }, 5000));
        }
        return full->grab().toImage();
    }

    void CloseWithAKey() {
        QMainWindow* full = app->WindowOf("FullImage");
        ASSERT_NE(full, nullptr);
        // To the full-screen window itself: under a busy X server the
        // application's focus may not have reached it yet.
        QTest::keyClick(full->focusWidget() != nullptr ? full->focusWidget() : full, Qt::Key_Space);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(app->WindowOf("FullImage"), nullptr);
        EXPECT_TRUE(app->CursorVisible());
    }

    // Clicks the widget of a control of the full-screen window (its client
    // area by the window's name) near its corner.
    void ClickAndClose(const char* name) {
        QMainWindow* full = app->WindowOf("FullImage");
        ASSERT_NE(full, nullptr);
        auto* target = full->findChild<QWidget*>(name);
        ASSERT_NE(target, nullptr) << name;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(app->WindowOf("FullImage"), nullptr) << name;
        EXPECT_TRUE(app->CursorVisible());
    }

    testsupport::TempFolder c;
    QSize small, large;
    std::unique_ptr<platform::HostFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    std::unique_ptr<ViewerApp> app;
};

TEST_F(PictureWindowsEndToEndTest, FullImageCentresASmallPictureAndStretchesALargeOne) {
    const QSize screen = app->Window().screen()->geometry().size();
    ChooseFile("small.bmp");
    QImage grab = FullScreenGrab();
    ASSERT_EQ(grab.size(), screen);
    EXPECT_FALSE(app->CursorVisible());
    // The picture's rectangle, centred; black around it.
    const QRect at(QPoint((screen.width() - small.width()) / 2, (screen.height() - small.height()) / 2), small);
    for (QPoint inside : {at.topLeft(), at.bottomRight(), at.center()})
        EXPECT_EQ(grab.pixelColor(inside), QColor(Qt::red)) << inside.x() << "," << inside.y();
    for (QPoint outside : {at.topLeft() - QPoint(1, 0), at.topLeft() - QPoint(0, 1), at.bottomRight() + QPoint(1, 0),
                           at.bottomRight() + QPoint(0, 1), QPoint(0, 0), QPoint(screen.width() - 1, screen.height() - 1)})
        EXPECT_EQ(grab.pixelColor(outside), QColor(Qt::black)) << outside.x() << "," << outside.y();
    CloseWithAKey();

    ChooseFile("large.bmp");
    grab = FullScreenGrab();
    ASSERT_EQ(grab.size(), screen);
    for (QPoint corner : {QPoint(0, 0), QPoint(screen.width() - 1, 0), QPoint(0, screen.height() - 1),
                          QPoint(screen.width() - 1, screen.height() - 1), QPoint(screen.width() / 2, screen.height() / 2)})
        EXPECT_EQ(grab.pixelColor(corner), QColor(Qt::green)) << corner.x() << "," << corner.y();
    // A click on the picture ends it, and so does one on the black around a
    // small picture.
    ClickAndClose("Image1");
    ChooseFile("small.bmp");
    FullScreenGrab();
    ClickAndClose("FullImage");
}

TEST_F(PictureWindowsEndToEndTest, TheResizeToolDrawsAndSavesABitmapOfTheTypedSize) {
    ChooseFile("small.bmp");
    app->Binder().ActionOf("pic_size")->trigger();
    auto* width = Widget<QLineEdit>("Text1");
    auto* height = Widget<QLineEdit>("Text2");
    ASSERT_FALSE(width->isHidden());
    EXPECT_EQ(width->text().toInt(), small.width());
    for (auto [box, text] : {std::pair{width, "50"}, std::pair{height, "30"}}) {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    QTest::mouseClick(Widget<QPushButton>("Command1"), Qt::LeftButton);
    auto* drawing = Widget<QLabel>("Picture1");
    ASSERT_FALSE(drawing->isHidden());
    EXPECT_EQ(drawing->geometry(), QRect(272, 48, 50, 30));
    const QImage drawn = drawing->pixmap().toImage();
    ASSERT_EQ(drawn.size(), QSize(50, 30));
    EXPECT_EQ(drawn.pixelColor(25, 15), QColor(Qt::red));

    dialogs.QueueAnswer("smaller.png");  // saved as a bitmap whatever the ending
    QTest::mouseClick(Widget<QPushButton>("Command8"), Qt::LeftButton);
    std::ifstream in(c.path() / "Photos" / "smaller.png", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const QImage saved = QImage::fromData(QByteArray::fromStdString(bytes), "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(50, 30));
    EXPECT_EQ(saved.pixelColor(25, 15), QColor(Qt::red));
    EXPECT_TRUE(dialogs.MessageTexts().empty());
    // The tool has closed on the saved picture.
    EXPECT_TRUE(drawing->isHidden());
    EXPECT_TRUE(width->isHidden());
    EXPECT_EQ(Widget<QLabel>("Image1")->pixmap().size(), QSize(50, 30));
}

// A metafile as a drawing program writes it (placeable header, window,
// outlined and filled shapes) in the picture pane at its natural size and in
// the full-screen window, centred: the shapes' insides are filled.
TEST_F(PictureWindowsEndToEndTest, MetafilesShowFilledInThePaneAndFullScreen) {
    using testsupport::Wmf;
    // 240 x 160 pixels (15 units a pixel); a window of 2400 x 1600 units.
    const std::string wmf = Wmf()
                                .Record(0x020B, {0, 0})                 // window origin
                                .Record(0x020C, {1600, 2400})           // window extent (y, x)
                                .Record(0x02FA, Wmf::Pen(0, 10, 0))     // 0: black outline
                                .Record(0x02FC, Wmf::Brush(0x0000FF))   // 1: red
                                .Record(0x02FC, Wmf::Brush(0xFF0000))   // 2: blue
                                .Record(0x02FC, Wmf::Brush(0x00FF00))   // 3: green
                                .Record(0x012D, {0})
                                .Record(0x012D, {1})
                                .Record(0x041B, {700, 900, 100, 100})   // rectangle (b, r, t, l)
                                .Record(0x012D, {2})
                                .Record(0x0418, {1400, 2200, 200, 1000})  // ellipse
                                .Record(0x012D, {3})
                                .Record(0x0324, {3, 100, 1500, 500, 900, 900, 1500})  // triangle
                                .Bytes(240 * 15, 160 * 15);
    c.Write("Photos/shapes.wmf", wmf);
    app->Form().File1.Refresh();
    // Where each shape's inside is, and a point outside every shape.
    const std::vector<std::pair<QPoint, QColor>> expected = {
        {{50, 40}, Qt::red}, {{160, 80}, Qt::blue}, {{110, 80}, Qt::blue}, {{50, 140}, Qt::green},
        {{230, 150}, Qt::white}, {{104, 25}, Qt::white}};

    ChooseFile("shapes.wmf");
    auto* image = Widget<QLabel>("Image1");
    ASSERT_FALSE(image->isHidden());
    ASSERT_EQ(image->size(), QSize(240, 160)) << "the natural size from the header";
    const QImage pane = image->grab().toImage();
    for (const auto& [at, colour] : expected)
        EXPECT_EQ(pane.pixelColor(at), QColor(colour)) << "pane " << at.x() << "," << at.y();
    EXPECT_EQ(pane.pixelColor(160, 20), QColor(Qt::black)) << "the ellipse's outline";

    const QSize screen = app->Window().screen()->geometry().size();
    const QImage grab = FullScreenGrab();
    ASSERT_EQ(grab.size(), screen);
    const QPoint origin((screen.width() - 240) / 2, (screen.height() - 160) / 2);
    for (const auto& [at, colour] : expected)
        EXPECT_EQ(grab.pixelColor(origin + at), QColor(colour)) << "full screen " << at.x() << "," << at.y();
    EXPECT_EQ(grab.pixelColor(origin - QPoint(2, 2)), QColor(Qt::black)) << "black around the picture";
    CloseWithAKey();
}

// A large photo in four coloured quarters: the pane keeps only the pixels
// it shows (decoded at the pane's size), and they are the picture's, the
// right way round; the resolution line still gives the header's size; the
// full-screen window and the resize tool each get the picture at the size
// they draw it.
TEST_F(PictureWindowsEndToEndTest, ALargeJpegIsDecodedAtEachSizeItIsShown) {
    const QSize screen = app->Window().screen()->geometry().size();
    const QSize natural(std::max(2000, screen.width() + 200), std::max(1500, screen.height() + 100));
    const QColor quarters[2][2] = {{QColor(220, 30, 30), QColor(30, 200, 40)},
                                   {QColor(40, 40, 210), QColor(230, 220, 40)}};
    QImage photo(natural, QImage::Format_RGB32);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const QRect quarter(col * natural.width() / 2, row * natural.height() / 2, natural.width() / 2,
                                natural.height() / 2);
            for (int y = quarter.top(); y <= quarter.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(photo.scanLine(y)) + quarter.left(), quarter.width(),
                            quarters[row][col].rgb());
        }
    ASSERT_TRUE(photo.save(QString::fromStdString((c.path() / "Photos" / "photo.jpg").string()), "JPEG", 95));
    app->Form().File1.Refresh();

    // Each quarter's middle in a picture of `size`, near the expected colour
    // (JPEG keeps colours within a few steps).
    const auto expectQuarters = [&](const QImage& image, QPoint origin, QSize size, const char* where) {
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                const QPoint at = origin + QPoint(size.width() * (1 + 2 * col) / 4, size.height() * (1 + 2 * row) / 4);
                const QColor got = image.pixelColor(at);
                const QColor want = quarters[row][col];
                EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                              std::abs(got.blue() - want.blue()),
                          24)
                    << where << " quarter " << row << "," << col << " got " << got.name().toStdString();
            }
    };

    ChooseFile("photo.jpg");
    auto* image = Widget<QLabel>("Image1");
    ASSERT_FALSE(image->isHidden());
    EXPECT_EQ(image->geometry(), QRect(272, 48, 1000, 897));
    EXPECT_EQ(Widget<QLabel>("Label7")->text(), QString::fromUtf8("Разрешение картинки: %1 x %2")
                                                     .arg(natural.width())
                                                     .arg(natural.height()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image->pixmap().isNull(); }, 5000));
    EXPECT_EQ(image->pixmap().size(), QSize(1000, 897)) << "only the shown pixels are kept";
    expectQuarters(image->grab().toImage(), QPoint(0, 0), QSize(1000, 897), "pane");

    // Full screen: larger than the screen, so stretched over all of it.
    app->Binder().ActionOf("pic_full")->trigger();
    QMainWindow* full = app->WindowOf("FullImage");
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(full));
    auto* fullPicture = full->findChild<QLabel*>("Image1");
    ASSERT_NE(fullPicture, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fullPicture->pixmap().size() == screen; }, 5000))
        << fullPicture->pixmap().width() << " x " << fullPicture->pixmap().height();
    const QImage grab = full->grab().toImage();
    ASSERT_EQ(grab.size(), screen);
    expectQuarters(grab, QPoint(0, 0), screen, "full screen");
    CloseWithAKey();

    // The resize tool draws the photo at the typed size.
    app->Binder().ActionOf("pic_size")->trigger();
    EXPECT_EQ(Widget<QLineEdit>("Text1")->text().toInt(), natural.width());
    for (auto [box, text] : {std::pair{"Text1", "60"}, std::pair{"Text2", "40"}}) {
        Widget<QLineEdit>(box)->selectAll();
        QTest::keyClicks(Widget<QLineEdit>(box), text);
    }
    QTest::mouseClick(Widget<QPushButton>("Command1"), Qt::LeftButton);
    const QImage drawn = Widget<QLabel>("Picture1")->pixmap().toImage();
    ASSERT_EQ(drawn.size(), QSize(60, 40));
    expectQuarters(drawn, QPoint(0, 0), QSize(60, 40), "resized");
}

}  // namespace
}  // namespace viewer::qt
