#include "control/base/AnsiText.h"

#include <gtest/gtest.h>

namespace control::base {
namespace {

// The conversions themselves are the kernel's and tested with it.

TEST(AnsiTextTest, TheProcessCodePageIsTheDefaultOfTheShortForms) {
    const unsigned saved = AnsiCodePage();
    SetAnsiCodePage(1251);
    EXPECT_EQ(AnsiToUtf8("\xC0"), "\xD0\x90");
    EXPECT_EQ(Utf8ToAnsi("\xD0\x90"), "\xC0");
    SetAnsiCodePage(1252);
    EXPECT_EQ(AnsiToUtf8("\xC0"), "\xC3\x80");
    SetAnsiCodePage(saved);
}

// The catalogue reads texts in the code page the rest of the process uses.
TEST(AnsiTextTest, TheCodePageIsThePlatformsOne) {
    const unsigned saved = AnsiCodePage();
    EXPECT_EQ(saved, platform::GetACP());
    platform::SetProcessAnsiCodePage(1252);
    EXPECT_EQ(AnsiCodePage(), 1252u);
    SetAnsiCodePage(1251);
    EXPECT_EQ(platform::GetACP(), 1251u);
    SetAnsiCodePage(saved);
}

}  // namespace
}  // namespace control::base
