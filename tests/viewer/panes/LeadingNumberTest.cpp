/*
 * Tests LeadingNumber, which reads the number a text starts with and gives 0 when none can be
 * read, and PixelSize, which rounds a value to whole pixels and keeps it between 0 and a given
 * limit.
 */
#include "viewer/panes/LeadingNumber.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

TEST(LeadingNumberTest, ReadsTheNumberATextStartsWith) {
    struct Row {
        const char* text;
        float value;
    };
    // Text after the number is ignored, so "640px" gives 640 and "2e" gives 2 because its exponent
    // has no digits; an overflowing "1e999" gives 0, the same as unreadable input.
    for (Row row : {Row{"640", 640}, Row{"  480", 480}, Row{"12.5", 12.5f}, Row{"-3", -3}, Row{"+7", 7},
                    Row{"640px", 640}, Row{"1e3", 1000}, Row{"2e", 2}, Row{".5", 0.5f}, Row{"", 0}, Row{"abc", 0},
                    Row{"-", 0}, Row{".", 0}, Row{"1,5", 1}, Row{"1e999", 0}, Row{"x12", 0}}) {
        EXPECT_FLOAT_EQ(LeadingNumber(row.text), row.value) << row.text;
    }
}

TEST(LeadingNumberTest, APixelSizeIsRoundedAndKeptWithinBounds) {
    struct Row {
        float value;
        int pixels;
    };
    // 99.5 rounds up to 100, -5 is raised to 0, and 1e9 is lowered to the limit of 16384 passed as
    // the second argument.
    for (Row row : {Row{99.4f, 99}, Row{99.5f, 100}, Row{0, 0}, Row{-5, 0}, Row{1e9f, 16384}, Row{16384, 16384}}) {
        EXPECT_EQ(PixelSize(row.value, 16384), row.pixels) << row.value;
    }
}

}  // namespace
}  // namespace viewer
