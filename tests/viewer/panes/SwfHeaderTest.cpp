/*
 * Checks ReadSwfHeader on sample files from the source tree and on cut or false headers. It
 * reports the compression and version and, when the body can be read, the frame size, rate and
 * count. Input too short to hold a header, or not an SWF at all, yields no header. DescribeSwf
 * turns a header into the text card shown to the user.
 */
#include "viewer/panes/SwfHeader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace viewer::textpane {
namespace {

// Reads a sample file whole in binary mode; a missing file gives an empty string, which
// ReadSwfHeader rejects.
std::string Corpus(const char* name) {
    std::ifstream in(std::string(VIEWER_SOURCE_DIR) + "/tests/viewer/panes/swf_corpus/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SwfHeaderTest, WhatTheHeaderSays) {
    struct Case {
        const char* file;
        SwfCompression compression;
        int version;
        bool frameInfo;
        int width, height;
        double rate;
        int frames;
    };
    // The LZMA sample reports its compression and version but no frame info, so its frame fields
    // stay zero.
    const Case cases[] = {
        {"plain.swf", SwfCompression::None, 10, true, 550, 400, 24, 100},
        {"zlib.swf", SwfCompression::Zlib, 9, true, 550, 400, 24, 100},
        {"lzma.swf", SwfCompression::Lzma, 13, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<SwfHeader> h = ReadSwfHeader(Corpus(c.file));
        ASSERT_TRUE(h) << c.file;
        EXPECT_EQ(h->compression, c.compression) << c.file;
        EXPECT_EQ(h->version, c.version) << c.file;
        EXPECT_EQ(h->hasFrameInfo, c.frameInfo) << c.file;
        EXPECT_EQ(h->widthPixels, c.width) << c.file;
        EXPECT_EQ(h->heightPixels, c.height) << c.file;
        EXPECT_DOUBLE_EQ(h->frameRate, c.rate) << c.file;
        EXPECT_EQ(h->frameCount, c.frames) << c.file;
    }
    const std::string card = DescribeSwf(*ReadSwfHeader(Corpus("zlib.swf")));
    EXPECT_NE(card.find("Размер кадра: 550 x 400"), std::string::npos) << card;
    EXPECT_NE(card.find("Сжатие: zlib"), std::string::npos) << card;
}

TEST(SwfHeaderTest, LyingAndBrokenHeaders) {
    // Sizes past any screen are reported as stated, never negative.
    std::optional<SwfHeader> lying = ReadSwfHeader(Corpus("lying.swf"));
    ASSERT_TRUE(lying);
    EXPECT_EQ(lying->fileLength, 0xFFFFFFFFu);
    EXPECT_EQ(lying->version, 255);
    EXPECT_GE(lying->widthPixels, 0);
    EXPECT_GE(lying->heightPixels, 0);
    // A compressed body that is no zlib stream: the header without frames.
    std::optional<SwfHeader> broken = ReadSwfHeader(std::string("CWS\x08\x10\x00\x00\x00garbage!", 16));
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->hasFrameInfo);
    // The last item is passed as a const char*, so it stops at its first NUL byte and becomes a
    // header cut off inside its length field.
    for (const char* bad : {"", "FWS", "GIF89a", "FWS\x06\x00\x00\x00"}) EXPECT_FALSE(ReadSwfHeader(bad)) << bad;
    // Cut inside the frame rectangle.
    std::string cut = Corpus("plain.swf").substr(0, 12);
    ASSERT_TRUE(ReadSwfHeader(cut));
    EXPECT_FALSE(ReadSwfHeader(cut)->hasFrameInfo);
}

}  // namespace
}  // namespace viewer::textpane
