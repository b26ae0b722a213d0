#include "viewer/shell/SizeText.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

struct SizeCase {
    std::uint64_t length;
    const char* separator;
    const char* text;  // nullptr: no unit, the caller keeps its previous text
};

class SizeTable : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTable, LengthGivesSizeText) {
    const SizeCase& c = GetParam();
    std::optional<std::string> text = SizeText(c.length, c.separator);
    if (c.text == nullptr) {
        EXPECT_FALSE(text.has_value()) << c.length << " gave " << text.value_or("");
    } else {
        ASSERT_TRUE(text.has_value()) << c.length;
        EXPECT_EQ(*text, c.text) << c.length;
    }
}

constexpr std::uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;

const SizeCase kSizeCases[] = {
    {0, ",", "0 Байт"},
    {1, ",", "1 Байт"},
    {1023, ",", "1023 Байт"},
    {1024, ",", "1 Кбайт"},
    {1536, ",", "1,5 Кбайт"},
    {1536, ".", "1.5 Кбайт"},
    {1280, ",", "1,25 Кбайт"},
    // 1.005 Кбайт exactly lies between 1 and 1,01: ties go to the even digit.
    {1029, ",", "1 Кбайт"},          // 1.0048828125 -> 1
    {1034, ",", "1,01 Кбайт"},       // 1.009765625 -> 1.01
    // 25.6 bytes is 0.025 Кбайт; these are exact ties in hundredths:
    // 1024 * 1.125 = 1152 -> 1.125 rounds to 1.12, 1024 * 1.375 = 1408 -> 1.38
    {1152, ",", "1,12 Кбайт"},
    {1408, ",", "1,38 Кбайт"},
    {1664, ",", "1,62 Кбайт"},       // 1.625 -> 1.62
    {1920, ",", "1,88 Кбайт"},       // 1.875 -> 1.88
    {1126, ",", "1,1 Кбайт"},        // 1.099609375 -> 1.10, written without the zero
    {MB - 1, ",", "1024 Кбайт"},     // rounds up within its unit
    {MB, ",", "1 Мбайт"},
    {2 * MB, ",", "2 Мбайт"},
    {2097152 + MB / 2, ",", "2,5 Мбайт"},
    {GB - 1, ",", "1024 Мбайт"},
    {GB, ",", "1 Гбайт"},
    {3 * GB + GB / 4, "·", "3·25 Гбайт"},
    {TB, ",", "1 Тбайт"},
    {TB * 1023 + TB / 8, ",", "1023,12 Тбайт"},  // 1023.125 -> 1023.12
    {1125899906842619ull, ",", "1024 Тбайт"},
    {1125899906842620ull, ",", nullptr},
    {TB * 1024, ",", nullptr},
    {~0ull, ",", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Lengths, SizeTable, testing::ValuesIn(kSizeCases));

TEST(SizeText, RatioRoundingIsExactAtTies) {
    // 0.125 -> 0.12, 0.135 is not representable in binary but is exact here.
    EXPECT_EQ(RoundedRatioText(1, 8, ","), "0,12");
    EXPECT_EQ(RoundedRatioText(27, 200, ","), "0,14");
    EXPECT_EQ(RoundedRatioText(29, 200, ","), "0,14");
    EXPECT_EQ(RoundedRatioText(1, 200, ","), "0");
    EXPECT_EQ(RoundedRatioText(3, 200, ","), "0,02");
    EXPECT_EQ(RoundedRatioText(1, 3, ","), "0,33");
    EXPECT_EQ(RoundedRatioText(2, 3, ","), "0,67");
}

}  // namespace
}  // namespace viewer
