/*
 * Checks conversion between single-byte code pages and UTF-8. Known pages convert both ways
 * exactly. A byte a page does not define becomes U+FFFD, and a character a page cannot hold
 * becomes '?'. Only pages with a table are found by CodePageOf. A page number without a table
 * converts ASCII only, while page 65001 passes UTF-8 through unchanged.
 */
#include "kernel/CodePageTables.h"

#include <gtest/gtest.h>

namespace kernel {
namespace {

struct ConversionCase {
    unsigned codePage;
    std::string ansi;
    std::string utf8;
};

TEST(CodePageTables, ConvertsBothWaysInTheCodePage) {
    // Each row is checked in both directions, so these bytes must map one to one; an empty text
    // and an embedded NUL must pass through as they are.
    const ConversionCase cases[] = {
        {1252, "caf\xE9", "caf\xC3\xA9"},
        {1252, "\x80 5", "\xE2\x82\xAC 5"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // Привет
        {1251, "\xA8\xB8\xB9", "\xD0\x81\xD1\x91\xE2\x84\x96"},                                // Ёё№
        {1251, "\x80", "\xD0\x82"},                                                           // Ђ
        {866, "\x84\xA0", "\xD0\x94\xD0\xB0"},                                                // Да
        {437, "\x82", "\xC3\xA9"},                                                            // é
        {1250, "\xA3\xF3" "d\x9F", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},                              // Łódź
        {20866, "\xF0\xD2\xC9\xD7\xC5\xD4", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // KOI8-R
        {28591, "\xE9", "\xC3\xA9"},
        {65001, "\xD0\x9F", "\xD0\x9F"},
        {1252, "", ""},
        {1251, std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(AnsiToUtf8(c.ansi, c.codePage), c.utf8) << c.codePage << " " << c.ansi;
        EXPECT_EQ(Utf8ToAnsi(c.utf8, c.codePage), c.ansi) << c.codePage << " " << c.utf8;
    }
}

// Tries every 16-bit page number and every byte value. Pages without a table and bytes a page
// leaves undefined are skipped, so only defined bytes must come back unchanged.
TEST(CodePageTables, EveryDefinedByteOfEveryPageSurvivesARoundTrip) {
    for (unsigned codePage = 0; codePage <= 0xFFFF; ++codePage) {
        const CodePage* page = CodePageOf(codePage);
        if (!page) continue;
        for (int b = 0; b <= 0xFF; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            const std::optional<char32_t> c = CodePageToUnicode(*page, byte);
            if (!c) continue;
            EXPECT_EQ(UnicodeToCodePage(*page, *c), byte) << codePage << " byte " << b;
        }
    }
}

TEST(CodePageTables, WhatAPageCannotHoldIsReplaced) {
    // EF BF BD is the UTF-8 form of U+FFFD. It replaces each undefined byte, each bad UTF-8 byte
    // under 65001, and every byte above ASCII on a page with no table.
    const ConversionCase toUtf8[] = {
        {1251, "x\x98", "x\xEF\xBF\xBD"},      // undefined in 1251
        {1252, "\x81", "\xEF\xBF\xBD"},        // undefined in 1252
        {4242, "x\xE9y", "x\xEF\xBF\xBDy"},    // unknown page: ASCII only
        {65001, "x\xFF", "x\xEF\xBF\xBD"},
    };
    for (const ConversionCase& c : toUtf8) EXPECT_EQ(AnsiToUtf8(c.ansi, c.codePage), c.utf8) << c.codePage;
    // Going to a page, one '?' stands for each character the page cannot hold or each broken
    // sequence, so a four-byte sequence gives a single '?'.
    const ConversionCase toAnsi[] = {
        {1252, "a?b", "a\xD0\x96" "b"},        // Ж has no byte in 1252
        {1252, "a?b", "a\xC3" "b"},            // bad UTF-8
        {65001, "a?", "a\xC3"},
        {1251, "?", "\xF0\x9F\x98\x80"},       // one '?' for a whole sequence
        {4242, "a?", "a\xC3\xA9"},
    };
    for (const ConversionCase& c : toAnsi) EXPECT_EQ(Utf8ToAnsi(c.utf8, c.codePage), c.ansi) << c.codePage;
}

// The lookup knows exactly these table pages; page 0 and the UTF-8 page have no table.
TEST(CodePageTables, HoldsThePagesThisSystemUsesAndNoOthers) {
    for (unsigned codePage : {1251u, 1252u, 866u, 437u, 1250u, 20866u, 28591u}) EXPECT_NE(CodePageOf(codePage), nullptr) << codePage;
    EXPECT_EQ(CodePageOf(4242), nullptr);
    EXPECT_EQ(CodePageOf(0), nullptr);
    EXPECT_EQ(CodePageOf(kCodePageUtf8), nullptr);
}

}  // namespace
}  // namespace kernel
