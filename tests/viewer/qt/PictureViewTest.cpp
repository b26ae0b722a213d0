#include "viewer/qt/PictureView.h"

#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace viewer::qt {
namespace {

std::string Jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes.toStdString();
}

class PictureViewTest : public testing::WithApp, public ::testing::Test {
protected:
    PictureViewTest() {
        c.Write("big.jpg", Jpeg(1600, 1200));
        c.Write("small.jpg", Jpeg(40, 30));
        fs.drives['C'] = {c.path(), "", platform::DriveType::Fixed};
        // Shown without a window of the display: on an X server a late
        // configure event of the first size could otherwise undo a resize.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
    }
    // Until the picture asked for has come (or failed to).
    void Settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Decoding(); }, 5000)); }
    testsupport::TempFolder c;
    testsupport::StandInFileSystem fs;
    PictureView view{fs, nullptr};
};

// A large stretched picture keeps only the pixels of its box, decoded once
// the box has its size; a small one is there at once, at its own size.
TEST_F(PictureViewTest, DecodesAtTheShownSize) {
    view.resize(1600, 1200);
    view.SetPicture("C:\\big.jpg", QSize(1600, 1200));
    view.resize(200, 150);
    view.SetStretch(true);
    EXPECT_TRUE(view.pixmap().isNull());  // not yet: the box may still change
    Settle();
    EXPECT_EQ(view.pixmap().size(), QSize(200, 150));
    view.resize(100, 60);  // a stretched box that changes size decodes again
    Settle();
    EXPECT_EQ(view.pixmap().size(), QSize(100, 60));
    view.SetStretch(false);  // unstretched: its own size
    Settle();
    EXPECT_EQ(view.pixmap().size(), QSize(1600, 1200));

    view.SetPicture("C:\\small.jpg", QSize(40, 30));
    EXPECT_EQ(view.pixmap().size(), QSize(40, 30));
    view.SetPicture("", QSize());
    EXPECT_TRUE(view.pixmap().isNull());
    view.SetPicture("C:\\missing.jpg", QSize(4000, 3000));
    Settle();
    EXPECT_TRUE(view.pixmap().isNull());
}

// A large picture is decoded off the window's thread; a result that comes
// after another picture or size was asked for is dropped.
TEST_F(PictureViewTest, ALateDecodeOfAPictureNoLongerWantedIsDropped) {
    view.resize(200, 150);
    view.SetStretch(true);
    view.SetPicture("C:\\big.jpg", QSize(1600, 1200));
    QCoreApplication::processEvents();  // the decode of big.jpg starts
    EXPECT_TRUE(view.Decoding());
    view.SetPicture("C:\\small.jpg", QSize(40, 30));
    EXPECT_FALSE(view.Decoding());
    EXPECT_EQ(view.pixmap().size(), QSize(40, 30));
    QTest::qWait(300);  // big.jpg's result arrives meanwhile
    EXPECT_EQ(view.pixmap().size(), QSize(40, 30));
    EXPECT_GT(view.pixmap().toImage().pixelColor(20, 15).red(), 150);

    // The box shrinks while the first decode runs: the picture ends at the
    // box's last size.
    view.SetPicture("C:\\big.jpg", QSize(1600, 1200));
    QCoreApplication::processEvents();
    view.resize(80, 50);
    Settle();
    QTest::qWait(100);
    EXPECT_EQ(view.pixmap().size(), QSize(80, 50));
}

}  // namespace
}  // namespace viewer::qt
