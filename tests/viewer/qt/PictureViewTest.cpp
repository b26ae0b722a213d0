#include "viewer/qt/PictureView.h"

#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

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
    void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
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

}  // namespace
}  // namespace viewer::qt
