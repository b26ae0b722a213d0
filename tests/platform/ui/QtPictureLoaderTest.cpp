#include "platform/ui/QtPictureLoader.h"
#include "viewer/script/SampleFiles.h"
#include "tests/support/StandInFileSystem.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using testsupport::TempFolder;

std::filesystem::path SaveImage(const TempFolder& folder, const std::string& name, int w, int h, const char* format) {
    std::filesystem::path file = folder.path() / name;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), format)) << name;
    return file;
}

TEST(QtPictureLoader, ReadsNaturalSizesWithoutADisplay) {
    TempFolder folder;
    QtPictureLoader loader;
    struct Case {
        std::string name;
        const char* format;
        int w, h;
    };
    const Case cases[] = {{"a.bmp", "BMP", 640, 480}, {"b.jpg", "JPEG", 1600, 1200},
                          {"c.png", "PNG", 60, 300}};
    for (const Case& c : cases) {
        auto probe = loader.Probe(SaveImage(folder, c.name, c.w, c.h, c.format));
        ASSERT_TRUE(probe) << c.name;
        EXPECT_EQ(probe->width, c.w) << c.name;
        EXPECT_EQ(probe->height, c.h) << c.name;
    }
}

TEST(QtPictureLoader, ReadsGifAndHandMadeBitmaps) {
    TempFolder folder;
    QtPictureLoader loader;
    auto gif = loader.Probe(folder.Write("anim.gif", viewer::script::MakeGif(48, 30)));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->format, "gif");
    EXPECT_EQ(gif->width, 48);
    EXPECT_EQ(gif->height, 30);
    auto bmp = loader.Probe(folder.Write("x.bmp", viewer::script::MakeBmp(7, 5)));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width, 7);
    auto wmf = loader.Probe(folder.Write("x.wmf", viewer::script::MakeWmf(120, 80)));
    ASSERT_TRUE(wmf);
    EXPECT_EQ(wmf->width, 120);
    EXPECT_EQ(wmf->height, 80);
}

TEST(QtPictureLoader, DecidesByContentNotByName) {
    TempFolder folder;
    QtPictureLoader loader;
    std::filesystem::path bmp = SaveImage(folder, "real.bmp", 30, 20, "BMP");
    std::filesystem::rename(bmp, folder.path() / "looks.jpg");
    auto probe = loader.Probe(folder.path() / "looks.jpg");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->format, "bmp");
    EXPECT_EQ(probe->width, 30);
}

TEST(QtPictureLoader, MetafilesTextsAndMissingFiles) {
    TempFolder folder;
    QtPictureLoader loader;
    std::string wmf = {'\xD7', '\xCD', '\xC6', '\x9A', 0, 0, 0, 0, 0, 0, '\xA0', 0x05, '\xD0', 0x02,
                       '\xA0', 0x05, 0, 0, 0, 0, 0, 0,
                       1, 0, 9, 0, 0, 3, 40, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0,
                       3, 0, 0, 0, 0, 0};
    auto probe = loader.Probe(folder.Write("Drawing.Wmf", wmf));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->format, "wmf");
    EXPECT_EQ(probe->width, 96);
    EXPECT_EQ(probe->height, 48);
    EXPECT_FALSE(loader.Probe(folder.Write("notes.jpg", "just some text, not a picture")));
    EXPECT_FALSE(loader.Probe(folder.path() / "missing.bmp"));
    EXPECT_FALSE(loader.Probe(folder.path()));
}

}  // namespace
}  // namespace platform::ui
