/*
 * Checks the IFF parser against byte streams built by the writer: a DJVM form holding a DIRM chunk
 * and a nested DJVU form with two chunks, with or without the leading magic. The third argument of
 * parseFile says whether the input is final. Without it, every prefix must parse as truncated;
 * with it, a prefix must fail. The tests also cover error offsets for damaged bytes and the
 * refusal of deep nesting.
 */
#include <gtest/gtest.h>

#include "plugin/djvu/Iff.h"
#include "plugin/djvuenc/IffWriter.h"

namespace djvu {
namespace {

std::vector<std::uint8_t> sample(bool magic) {
    IffWriter w(magic);
    w.openForm("DJVM");
    w.chunk("DIRM", std::string("abc"));  // odd length: a pad byte follows
    w.openForm("DJVU");
    w.chunk("INFO", std::string(10, '\0'));
    w.chunk("XYZW", std::string("unknown"));
    w.closeForm();
    w.closeForm();
    return w.take();
}

TEST(Iff, ParsesNestedFormsWithPaddingAndOptionalMagic) {
    for (bool magic : {true, false}) {
        const auto bytes = sample(magic);
        auto parse = parseFile(bytes.data(), bytes.size(), true);
        ASSERT_TRUE(parse.ok()) << parse.error().describe();
        ASSERT_EQ(parse->chunks.size(), 1u);
        const auto& top = parse->chunks[0];
        EXPECT_EQ(top.name(), "FORM:DJVM");
        // With magic, every offset shifts by its 4 bytes.
        EXPECT_EQ(top.offset, magic ? 4u : 0u);
        ASSERT_EQ(top.children.size(), 2u);
        EXPECT_EQ(top.children[0].id, "DIRM");
        EXPECT_EQ(top.children[0].length, 3u);
        const auto& page = top.children[1];
        EXPECT_EQ(page.name(), "FORM:DJVU");
        // DIRM sits at 12 with 8 header bytes and 3 data bytes, ending at 23. The pad byte at 23
        // puts the inner form at 24.
        EXPECT_EQ(page.offset % 2, 0u);
        ASSERT_EQ(page.children.size(), 2u);
        EXPECT_EQ(page.children[1].id, "XYZW");
        EXPECT_TRUE(page.complete);
        EXPECT_FALSE(parse->truncated);
    }
}

TEST(Iff, PartialInputIsIncompleteUntilFinished) {
    const auto bytes = sample(true);
    // Only strict prefixes are tried; n stops one short of the full size.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto partial = parseFile(bytes.data(), n, false);
        ASSERT_TRUE(partial.ok()) << n << ": " << partial.error().describe();
        EXPECT_TRUE(partial->truncated) << n;
        auto finished = parseFile(bytes.data(), n, true);
        EXPECT_FALSE(finished.ok()) << n;
    }
    // The DIRM is usable as soon as its bytes are in.
    auto partial = parseFile(bytes.data(), 4 + 12 + 8 + 3, false);
    // This is 27 bytes: 4 of magic, 12 of FORM header and type, and 8 of DIRM header plus its 3
    // data bytes, with the pad byte not yet read.
    ASSERT_TRUE(partial.ok());
    ASSERT_EQ(partial->chunks.at(0).children.size(), 1u);
    EXPECT_TRUE(partial->chunks[0].children[0].complete);
}

TEST(Iff, ReportsBrokenStructureWithOffset) {
    struct Case {
        const char* name;
        std::size_t patchAt;  // offset in the magic-less sample
        std::uint8_t value;
        std::uint64_t expectedOffset;
    };
    // Layout without magic: FORM(0) DIRM(12) pad(23) FORM(24) INFO(36) XYZW(54)
    const Case cases[] = {
        {"inner length beyond parent", 40, 0x7F, 36},
        {"control character in id", 54, 0x01, 54},
        {"form type not printable", 32, 0x00, 32},
    };
    for (const auto& c : cases) {
        auto bytes = sample(false);
        // Offset 40 is the high byte of INFO's length, and 32 is the first byte of the DJVU form
        // type.
        bytes[c.patchAt] = c.value;
        auto parse = parseFile(bytes.data(), bytes.size(), true);
        ASSERT_FALSE(parse.ok()) << c.name;
        EXPECT_EQ(parse.error().offset, c.expectedOffset) << c.name << ": " << parse.error().describe();
    }
    // The magic is followed by an INFO chunk instead of a FORM.
    const std::uint8_t notForm[] = {'A', 'T', '&', 'T', 'I', 'N', 'F', 'O', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(parseFile(notForm, sizeof notForm, true).ok());
}

TEST(Iff, DeepNestingIsRefused) {
    IffWriter w(false);
    for (int i = 0; i < 100; ++i) w.openForm("DJVI");
    for (int i = 0; i < 100; ++i) w.closeForm();
    const auto bytes = w.take();
    EXPECT_FALSE(parseFile(bytes.data(), bytes.size(), true).ok());
}

}  // namespace
}  // namespace djvu
