/*
 * Checks the text form of the registry through its three entry points. Formatting followed by
 * parsing must give back the keys and values. Malformed text must be refused with an error naming
 * its line and reason. Key paths must split into their names or be refused.
 */
#include "platform/registry/RegistryFile.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(RegistryFile, FormatThenParseGivesTheSameContents) {
    RegistryContents contents;
    contents.keys["HKEY_LOCAL_MACHINE\\A"].values[""] = {1, "default"};
    // The explicit length of 14 keeps the zero byte in the data, where a plain literal would stop
    // before it. The value name carries a percent sign and a tab, which the text form must carry
    // through.
    contents.keys["HKEY_LOCAL_MACHINE\\A"].values["x%y\tz"] = {1, std::string("line\nzero\0byte", 14)};
    contents.keys["HKEY_LOCAL_MACHINE\\A\\B"].values["n"] = {4, std::string("\x01\x00\x00\x00", 4)};
    auto parsed = ParseRegistryFile(FormatRegistryFile(contents));
    ASSERT_TRUE(parsed.contents) << parsed.error;
    const auto& keys = parsed.contents->keys;
    ASSERT_TRUE(keys.count("HKEY_LOCAL_MACHINE\\A"));
    EXPECT_EQ(keys.at("HKEY_LOCAL_MACHINE\\A").values.at("x%y\tz").data, std::string("line\nzero\0byte", 14));
    // The key and value are looked up in other letter case than they were stored with, so the
    // parsed maps must compare names without regard to case.
    EXPECT_EQ(keys.at("HKEY_LOCAL_MACHINE\\a\\b").values.at("N").type, 4u);
    EXPECT_TRUE(keys.count("HKEY_LOCAL_MACHINE"));   // parents are implied
}

TEST(RegistryFile, MalformedFilesAreRefusedWithALineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"something else\n", "line 1"},
        {"VELLORA-REGISTRY 1\nV\ta\t1\tb\n", "line 2: value before any key"},
        {"VELLORA-REGISTRY 1\nK\tA\\\\B\n", "line 2: bad key path"},
        {"VELLORA-REGISTRY 1\nK\tA\nV\ta\tx1\tb\n", "line 3: bad value type"},
        {"VELLORA-REGISTRY 1\nK\tA\nV\ta\t1\tb%4\n", "line 3: bad escape"},
        {"VELLORA-REGISTRY 1\nK\tA\nV\ta\t1\tb%zz\n", "line 3: bad escape"},
        {"VELLORA-REGISTRY 1\nK\tA\nV\ta\t1\n", "line 3: unknown line"},
        {"VELLORA-REGISTRY 1\nX\n", "line 2: unknown line"},
        {"VELLORA-REGISTRY 1\nK\tA\nV\ta\t99999999999\tb\n", "line 3: bad value type"},
    };
    // Each text must yield no contents and an error containing the expected line and reason. A
    // value type too large for its field is refused as a bad type rather than overflowing.
    for (const auto& c : cases) {
        auto parsed = ParseRegistryFile(c.text);
        EXPECT_FALSE(parsed.contents) << c.text;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << " gave " << parsed.error;
    }
    EXPECT_TRUE(ParseRegistryFile("").contents);   // no file yet: an empty registry
}

TEST(RegistryFile, PathsSplitIntoNames) {
    EXPECT_EQ(SplitRegistryPath("a\\b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitRegistryPath("a\\"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(SplitRegistryPath(""), std::vector<std::string>{});
    EXPECT_FALSE(SplitRegistryPath("\\a"));
    EXPECT_FALSE(SplitRegistryPath("a\\\\b"));
}

}  // namespace
