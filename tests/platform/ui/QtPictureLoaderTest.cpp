// The picture loader over a file system in memory: sizes by content, read
// through the file system, and the files it refuses.
#include "platform/ui/QtPictureLoader.h"

#include "platform/fs/MemoryFileSystem.h"
#include "viewer/script/SampleFiles.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Encodes a red w × h image into memory in the given Qt format. The EXPECT flags the running test
// if Qt cannot write that format.
std::string Encode(int w, int h, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

class QtPictureLoaderTest : public ::testing::Test {
protected:
    QtPictureLoaderTest() { fs.AddDrive('C'); }
    MemoryFileSystem fs;
    QtPictureLoader loader{fs};
};

// Each file is added and the call log cleared before probing, so the checks afterwards see only
// this probe's reads. That must be exactly one ReadHead of the path and no ToHost, so the loader
// goes through the file system rather than a host path. The format comes from the content, as the
// bitmap under a .jpg name shows, and ProbeBytes on the same bytes must agree on the width.
TEST_F(QtPictureLoaderTest, ReadsNaturalSizesByContentThroughTheFileSystem) {
    struct Case {
        const char* path;
        std::string bytes;
        const char* format;
        int w, h;
    };
    const Case cases[] = {
        {"C:\\a.bmp", Encode(640, 480, "BMP"), "bmp", 640, 480},
        {"C:\\b.jpg", Encode(1600, 1200, "JPEG"), "jpeg", 1600, 1200},
        {"C:\\c.png", Encode(60, 300, "PNG"), "png", 60, 300},
        {"C:\\anim.gif", viewer::script::MakeGif(48, 30), "gif", 48, 30},
        {"C:\\x.bmp", viewer::script::MakeBmp(7, 5), "bmp", 7, 5},
        {"C:\\x.wmf", viewer::script::MakeWmf(120, 80), "wmf", 120, 80},
        // A bitmap under a picture's wrong ending is still a bitmap.
        {"C:\\looks.jpg", Encode(30, 20, "BMP"), "bmp", 30, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs.AddFile(c.path, c.bytes);
        fs.ClearCalls();
        auto probe = loader.Probe(c.path);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->format, c.format);
        EXPECT_EQ(probe->width, c.w);
        EXPECT_EQ(probe->height, c.h);
        EXPECT_EQ(fs.CallsOf(FsOperation::ReadHead), std::vector<std::string>{c.path});
        EXPECT_TRUE(fs.CallsOf(FsOperation::ToHost).empty());
        auto fromBytes = loader.ProbeBytes(c.bytes);
        ASSERT_TRUE(fromBytes);
        EXPECT_EQ(fromBytes->width, c.w);
    }
}

// The 1024 × 768 bitmap is larger than 2 << 20 bytes, yet the probe makes a single ReadHead and no
// ReadAll.
TEST_F(QtPictureLoaderTest, ALargeFileIsReadOnlyAsFarAsItsHeader) {
    // A bitmap's header tells its size: the rest of a 3 MB file is not read.
    fs.AddFile("C:\\big.bmp", Encode(1024, 768, "BMP"));
    ASSERT_GT(fs.Content("C:\\big.bmp")->size(), std::size_t{2} << 20);
    auto probe = loader.Probe("C:\\big.bmp");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->width, 1024);
    EXPECT_EQ(fs.CallsOf(FsOperation::ReadHead).size(), 1u);
    EXPECT_TRUE(fs.CallsOf(FsOperation::ReadAll).empty());
}

TEST_F(QtPictureLoaderTest, MetafilesTextsAndFilesThatCannotBeRead) {
    // Raw metafile bytes whose natural size the probe must report as 96 × 48.
    std::string wmf = {'\xD7', '\xCD', '\xC6', '\x9A', 0, 0, 0, 0, 0, 0, '\xA0', 0x05, '\xD0', 0x02,
                       '\xA0', 0x05, 0, 0, 0, 0, 0, 0,
                       1, 0, 9, 0, 0, 3, 40, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0,
                       3, 0, 0, 0, 0, 0};
    fs.AddFile("C:\\Drawing.Wmf", wmf);
    // The file is looked up in a different letter case from the one it was added with, and is
    // still found.
    auto probe = loader.Probe("C:\\DRAWING.WMF");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->format, "wmf");
    EXPECT_EQ(probe->width, 96);
    EXPECT_EQ(probe->height, 48);
    fs.AddFile("C:\\notes.jpg", "just some text, not a picture");
    fs.AddFile("C:\\locked.bmp", viewer::script::MakeBmp(7, 5));
    fs.AddFolder("C:\\folder.bmp");
    // The locked file exists, but its header read is made to fail with AccessDenied.
    fs.Inject({FsOperation::ReadHead, "C:\\locked.bmp", MemoryFileSystem::FaultKind::Fail, FsError::AccessDenied});
    // Plain text, a missing file, a folder, a failed read and a drive never added each give no
    // probe.
    for (const char* path : {"C:\\notes.jpg", "C:\\missing.bmp", "C:\\folder.bmp", "C:\\locked.bmp", "Q:\\a.bmp"}) {
        EXPECT_FALSE(loader.Probe(path)) << path;
    }
    // Empty bytes give no probe either.
    EXPECT_FALSE(loader.ProbeBytes(""));
}

}  // namespace
}  // namespace platform::ui
