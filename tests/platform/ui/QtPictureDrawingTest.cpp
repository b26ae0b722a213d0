// Drawing a picture scaled into a canvas and saving the canvas as a BMP,
// over a file system in memory.
#include "platform/ui/QtPictureDrawing.h"

#include "platform/fs/MemoryFileSystem.h"
#include "viewer/script/SampleFiles.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>

namespace platform::ui {
namespace {

std::uint32_t Read32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

class QtPictureDrawingTest : public ::testing::Test {
protected:
    QtPictureDrawingTest() {
        fs.AddDrive('C');
        fs.AddFile("C:\\pic.bmp", viewer::script::MakeBmp(64, 48));  // grey 0x40
        fs.AddFile("C:\\text.txt", "no picture");
    }
    MemoryFileSystem fs;
    QtPictureDrawing drawing{fs};
};

// A Windows program reads what is written: the file header, a 40-byte
// information header, 24 bits a pixel, uncompressed, rows bottom-up.
TEST_F(QtPictureDrawingTest, SavesAStandard24BitBitmapOfTheCanvasSize) {
    ASSERT_TRUE(drawing.SaveBmp({"C:\\pic.bmp", 0, 0, 30, 20}, 40, 20, "C:\\out.jpg"));
    const std::string bytes = fs.Content("C:\\out.jpg").value_or("");
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Read32(bytes, 2), bytes.size());
    EXPECT_EQ(Read32(bytes, 14), 40u);
    EXPECT_EQ(Read32(bytes, 18), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(Read32(bytes, 22)), 20) << "positive height: rows bottom-up";
    EXPECT_EQ(Read32(bytes, 28) & 0xFFFF, 24u);
    EXPECT_EQ(Read32(bytes, 30), 0u) << "no compression";
    const QImage image = QImage::fromData(QByteArray::fromStdString(bytes), "BMP");
    ASSERT_EQ(image.size(), QSize(40, 20));
    // The picture stretched into its rectangle, white beside it.
    EXPECT_EQ(image.pixelColor(15, 10), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(image.pixelColor(35, 10), QColor(Qt::white));
}

TEST_F(QtPictureDrawingTest, RefusesWhatItCannotDrawAndWritesNothing) {
    struct Row {
        const char* name;
        PaintedPicture painting;
        int width, height;
        FsError error;
    };
    const Row rows[] = {
        {"empty canvas", {"C:\\pic.bmp", 0, 0, 10, 10}, 0, 10, FsError::InvalidName},
        {"side too long", {"C:\\pic.bmp", 0, 0, 10, 10}, kLargestCanvasSide + 1, 1, FsError::InvalidName},
        {"too many pixels", {"C:\\pic.bmp", 0, 0, 10, 10}, kLargestCanvasSide, kLargestCanvasSide, FsError::InvalidName},
        {"no picture", {"C:\\text.txt", 0, 0, 10, 10}, 10, 10, FsError::FileNotFound},
        {"missing picture", {"C:\\gone.bmp", 0, 0, 10, 10}, 10, 10, FsError::FileNotFound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(drawing.SaveBmp(row.painting, row.width, row.height, "C:\\out.bmp").error, row.error);
        EXPECT_FALSE(fs.FileExists("C:\\out.bmp"));
    }
    // The file system's own refusal comes back as it is.
    fs.Inject({FsOperation::WriteAll, "", MemoryFileSystem::FaultKind::Fail, FsError::DiskFull});
    EXPECT_EQ(drawing.SaveBmp({"C:\\pic.bmp", 0, 0, 10, 10}, 10, 10, "C:\\out.bmp").error, FsError::DiskFull);
}

}  // namespace
}  // namespace platform::ui
