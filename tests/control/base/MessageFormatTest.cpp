#include "control/base/MessageFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace control::base {
namespace {

struct FormatCase {
    std::string format;
    std::string value;
    std::string expected;
};

TEST(MessageFormatTest, FormatsByTheLastLetter) {
    const FormatCase cases[] = {
        {"04d", "7", "0007"},
        {"d", "-12", "-12"},
        {"i", " +5 apples", "5"},
        {"d", "seven", "0"},
        {"+d", "3", "+3"},
        {"x", "255", "ff"},
        {"#X", "255", "0XFF"},
        {"o", "8", "10"},
        {"u", "-1", "18446744073709551615"},
        {"ld", "12", "12"},
        {"I64d", "12", "12"},
        {"hhx", "255", "ff"},
        {"f", "2.5", "2.500000"},
        {".2f", "-3.14159", "-3.14"},
        {"8.1f", "1e3", "  1000.0"},
        {"e", "1000", "1.000000e+03"},
        {"g", "0.5", "0.5"},
        {"f", "abc", "abc"},
        {"f", "12abc", "12abc"},
        {"f", "nan", "nan"},
        {"f", "inf", "inf"},
        {"f", "0x10", "0x10"},
        {"f", "1e999", "1e999"},
        {"s", "text", "text"},
        {"5s", "ab", "   ab"},
        {"-5s", "ab", "ab   "},
        {".3s", "abcdef", "abc"},
        {".2s", "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80"},  // characters, not bytes
        {"4s", "\xD0\x9F", "   \xD0\x9F"},
        {"S", "wide", "wide"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatValue(c.format, c.value), c.expected) << "%" << c.format << " of " << c.value;
    }
}

TEST(MessageFormatTest, AnyOtherFormatPutsTheValueInAsText) {
    // Formats that printf would read more arguments for, write through,
    // or print without bound, and letters outside the accepted set.
    const std::string hostile[] = {
        "n",     "*d",  ".*f",  "1$s",    "s%n",   "%s", "ss",     "129d", "1000d", "99999999d",
        ".65f",  "c",   "p",    "a",      "lls s", "",   "-----+d", "4",   "d ",    "qd",
    };
    for (const std::string& format : hostile) {
        EXPECT_EQ(FormatValue(format, "v%n%s"), "v%n%s") << format;
    }
    // The limits themselves are allowed.
    EXPECT_EQ(FormatValue("128d", "1").size(), 128u);
    EXPECT_EQ(FormatValue(".64f", "1").size(), 66u);
    EXPECT_LT(FormatValue("128.64f", "1e308").size(), 512u);
}

TEST(MessageFormatTest, ReadsIntegerValuesAsFarAsDigitsGo) {
    const std::pair<std::string, long long> cases[] = {
        {"42", 42},      {"  -7x", -7},  {"+3", 3},    {"", 0},
        {"x1", 0},       {"-", 0},       {"9223372036854775807", LLONG_MAX},
        {"99999999999999999999", LLONG_MAX},           {"-9223372036854775808", LLONG_MIN},
        {"-99999999999999999999", LLONG_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(IntegerValue(text), value) << text;
}

TEST(MessageFormatTest, ReadsOnlyPlainDecimalNumbers) {
    EXPECT_EQ(NumberValue(" 2.5 "), 2.5);
    EXPECT_EQ(NumberValue("-.5"), -0.5);
    EXPECT_EQ(NumberValue("1E2"), 100.0);
    EXPECT_EQ(NumberValue("7."), 7.0);
    for (const std::string text : {"", ".", "e5", "1e", "1e+", "inf", "nan", "0x1p3", "1,5", "2.5 x", "1e400"}) {
        EXPECT_FALSE(NumberValue(text).has_value()) << text;
    }
}

// The viewer runs in the user's locale; a Russian one writes numbers with a
// decimal comma, which must not change how a value such as "1.5" is read.
// The locale is compiled for the test when the system has none installed.
TEST(MessageFormatTest, ReadsNumbersAlikeUnderADecimalCommaLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "comma-locale";
    const std::string compiled = (folder / "ru_RU.UTF-8").string();
    bool set = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
    if (!set) {
        std::filesystem::create_directories(folder);
        const std::string command = "localedef -i ru_RU -f UTF-8 '" + compiled + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // The C library looks for locales in LOCPATH when it is set.
            ::setenv("LOCPATH", folder.c_str(), 1);
            set = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
            ::unsetenv("LOCPATH");
        }
    }
    if (!set || std::localeconv()->decimal_point != std::string_view(",")) {
        std::setlocale(LC_NUMERIC, before.c_str());
        GTEST_SKIP() << "no locale with a decimal comma can be had here";
    }
    const std::optional<double> half = NumberValue("1.5");
    const std::optional<double> tiny = NumberValue("2.5e-3");
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(half, 1.5);
    EXPECT_EQ(tiny, 2.5e-3);
}

struct FillCase {
    std::string text;
    unsigned n;
    std::string value;
    bool found;
    std::string expected;
};

TEST(MessageFormatTest, FillsEveryOccurrenceOfTheMark) {
    const FillCase cases[] = {
        {"%2!s! before %1!s!", 1, "x", true, "%2!s! before x"},
        {"%1!s! and %1!04d!", 1, "7", true, "7 and 0007"},
        {"%12!s!|%1!s!", 1, "a", true, "%12!s!|a"},
        {"%1!s!", 2, "a", false, "%1!s!"},
        {"no marks", 1, "a", false, "no marks"},
        // Without a closing "!" the occurrence stays as it is, yet it occurs.
        {"open %1!s", 1, "a", true, "open %1!s"},
        {"end %1!", 1, "a", true, "end %1!"},
        // The format runs to the next "!" after its first character.
        {"%1!!x!", 1, "a", true, "a"},
        {"%1!s %1!s!", 1, "a", true, "as!"},
        // A format starting with an 8-bit character inserts the value as is.
        {"[%1!\xD0\x96!]", 1, "v", true, "[v]"},
        {"%0!03d!: %1!s!", 0, "12", true, "012: %1!s!"},
        {"%0!s!", 0, "", true, ""},
        {"%12!s!|%1!s!", 12, "b", true, "b|%1!s!"},
        {"[%1!d!] [%1!i!]", 1, " -42x", true, "[-42] [-42]"},
        {"%1!d!", 1, "99999999999999999999", true, "9223372036854775807"},
        {"%1!d!", 1, "word", true, "0"},
        {"%1!S!", 1, "\xD0\x96", true, "\xD0\x96"},
    };
    for (const FillCase& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(FillParameter(text, c.n, c.value), c.found) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(MessageFormatTest, AValueHoldingTheMarkIsNotFilledAgain) {
    std::string text = "[%1!10s!] [%1!s!]";
    EXPECT_TRUE(FillParameter(text, 1, "%1!s!"));
    EXPECT_EQ(text, "[     %1!s!] [%1!s!]");
}

TEST(MessageFormatTest, CutsTheResultToTheLimit) {
    std::string text = "%1!s!%1!s!%1!s!tail";
    EXPECT_TRUE(FillParameter(text, 1, "abcd", 10));
    EXPECT_EQ(text, "abcdabcdab");
}

struct FillAllCase {
    std::string text;
    std::vector<std::string_view> values;  // [0] is "%0!"
    std::string expected;
    std::vector<bool> occurs;
};

TEST(MessageFormatTest, FillsEveryMarkInOnePass) {
    const FillAllCase cases[] = {
        {"%2!s! before %1!s!", {"", "x", "y"}, "y before x", {false, true, true}},
        {"E%0!03d!: %1!s!", {"12", "x"}, "E012: x", {true, true}},
        {"%1!s! and %1!04d!", {"", "7"}, "7 and 0007", {false, true}},
        {"plain", {"", "x"}, "plain", {false, false}},
        // Marks without a value, of a number written with a leading zero, or
        // too long to be one stay as written.
        {"%3!s! %1!s!", {"", "a"}, "%3!s! a", {false, true}},
        {"%01!s! %1!s!", {"", "a"}, "%01!s! a", {false, true}},
        {"%1234567890!s!", {"", "a"}, "%1234567890!s!", {false, false}},
        {"%12!s!|%1!s!", {"", "a"}, "%12!s!|a", {false, true}},
        {"100% of %1!s!", {"", "a"}, "100% of a", {false, true}},
        // Without a closing "!" an occurrence and all after it stay, yet occur.
        {"%1!s! then %2!s", {"", "a", "b"}, "a then %2!s", {false, true, true}},
        {"end %1!", {"", "a"}, "end %1!", {false, true}},
        // The format runs to the next "!" after its first character, and a
        // mark inside a format is part of that format.
        {"%1!!x!", {"", "a"}, "a", {false, true}},
        {"%1!%2!s!", {"", "a", "b"}, "as!", {false, true, false}},
        {"%2!s then %1!s!", {"", "a", "b"}, "bs!", {false, false, true}},
        {"[%1!\xD0\x96!]", {"", "v"}, "[v]", {false, true}},
    };
    for (const FillAllCase& c : cases) {
        std::string out = "<";
        std::vector<bool> occurs{true, true, true, true, true};
        FillParameters(c.text, c.values, out, occurs);
        EXPECT_EQ(out, "<" + c.expected) << c.text;
        EXPECT_EQ(occurs, c.occurs) << c.text;
    }
}

TEST(MessageFormatTest, ValuesHoldingMarksAreNeverFilled) {
    // Filling one mark at a time would find "%2!s!" in the first value and
    // fill it with the second.
    const std::vector<std::string_view> values{"N", "%2!s! %0!s!", "%1!d!"};
    std::string out;
    std::vector<bool> occurs;
    FillParameters("%1!s! / %2!s! / %0!s!", values, out, occurs);
    EXPECT_EQ(out, "%2!s! %0!s! / %1!d! / N");
}

TEST(MessageFormatTest, FillingAllMarksIsCutToTheLimit) {
    const std::vector<std::string_view> values{"", "abcd"};
    std::string out = "xy";
    std::vector<bool> occurs;
    FillParameters("%1!s!%1!s!%1!s!tail%2!s!", values, out, occurs, 10);
    EXPECT_EQ(out, "xyabcdabcdab");
    EXPECT_EQ(occurs, (std::vector<bool>{false, true}));
}

struct TemplateCase {
    std::string text;
    std::vector<std::string_view> values;
    std::size_t maxSize;
    bool answers;  // false where the template leaves the text to FillParameters
};

TEST(MessageTemplateTest, FillsAsFillParametersDoesOrLeavesItToIt) {
    std::vector<std::string_view> many(65, "v");
    many[64] = "last";
    constexpr std::size_t kAll = std::string::npos;
    const TemplateCase cases[] = {
        {"%2!s! before %1!s!", {"", "x", "y"}, kAll, true},
        {"E%0!03d!: %1!s!", {"12", "x"}, kAll, true},
        {"%1!s! and %1!04d!", {"", "7"}, kAll, true},
        {"[%1!d!] [%1!i!] [%1!-6.2s!]", {"", " -42x"}, kAll, true},
        {"[%1!\xD0\x96!] %1!S!", {"", "v"}, kAll, true},
        {"plain", {"", "x", "y"}, kAll, true},
        {"", {""}, kAll, true},
        {"%01!s! %1!s! 100% %1234567890!s!", {"", "a"}, kAll, true},
        // The format runs to the next "!", and a mark inside it is part of it.
        {"%1!!x!", {"", "a"}, kAll, true},
        {"%1!%2!s!", {"", "a", "b"}, kAll, true},
        // Without a closing "!" the rest stays as written, whether or not the
        // open mark has a value.
        {"%1!s! then %2!s", {"", "a", "b"}, kAll, true},
        {"%1!s! then %2!s", {"", "a"}, kAll, true},
        {"end %1!", {"", "a"}, kAll, true},
        // A mark without a value is left as written and the walk goes on
        // inside it, where a later mark may be found: FillParameters answers.
        {"%3!s! %1!s!", {"", "a"}, kAll, false},
        {"%3!s! %1!s!", {"", "a", "b", "c"}, kAll, true},
        {"%3!%1!s!", {"", "a"}, kAll, false},
        {"%3!%1!s!", {"", "a", "b", "c"}, kAll, true},
        {"%12!s!|%1!s!", {"", "a"}, kAll, false},
        // Numbers past what the template notes.
        {"%64!s! %1!s!", many, kAll, false},
        {"%63!s! %1!s!", many, kAll, true},
        // A result that could pass the limit is cut by FillParameters; the
        // template answers up to it, counting each plain value's bytes.
        {"%1!s!%1!s!%1!s!tail%2!s!", {"", "abcd"}, 10, false},
        {"%1!s!%1!s!%1!s!tail", {"", "abcd"}, 15, false},
        {"%1!s!%1!s!%1!s!tail", {"", "abcd"}, 16, true},
        {"%1!d!", {"", "7"}, 10, false},
    };
    for (const TemplateCase& c : cases) {
        std::string expected = "<";
        std::vector<bool> occurs;
        FillParameters(c.text, c.values, expected, occurs, c.maxSize);

        const MessageTemplate filled(c.text);
        std::string out = "<";
        EXPECT_EQ(filled.Fill(c.values, out, c.maxSize), c.answers) << c.text;
        if (!c.answers) {
            EXPECT_EQ(out, "<") << c.text;
            continue;
        }
        EXPECT_EQ(out, expected) << c.text;
        for (std::size_t n = 0; n < c.values.size(); ++n) EXPECT_EQ(filled.Occurs(n), occurs[n]) << c.text << " " << n;
    }
}

TEST(MessageTemplateTest, ValuesHoldingMarksAreNeverFilled) {
    const std::vector<std::string_view> values{"N", "%2!s! %0!s!", "%1!d!"};
    const MessageTemplate filled("%1!s! / %2!s! / %0!s!");
    std::string out;
    ASSERT_TRUE(filled.Fill(values, out, std::string::npos));
    EXPECT_EQ(out, "%2!s! %0!s! / %1!d! / N");
    // Filled again, the same: the template is not changed by filling.
    out.clear();
    ASSERT_TRUE(filled.Fill(values, out, std::string::npos));
    EXPECT_EQ(out, "%2!s! %0!s! / %1!d! / N");
}

}  // namespace
}  // namespace control::base
