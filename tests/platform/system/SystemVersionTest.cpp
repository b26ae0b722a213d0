// Reading the system's version numbers and name.
#include "platform/system/SystemVersion.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Each case starts from 7.7.7 named "kept", so any field the parser left alone would still read 7.
// Since every field without digits comes out 0, the parser writes all three numbers on each call
// and never touches the name.
TEST(SystemVersion, KernelReleaseGivesThreeNumbers) {
    struct Case {
        const char* release;
        int major, minor, build;
    };
    // Reading stops at the first field that is not a number, so "6.x.3" gives 6.0.0 although a 3
    // follows. A trailing dot, as in "6.1.0.", changes nothing.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"4.19", 4, 19, 0},
        {"6", 6, 0, 0},
        {"6.x.3", 6, 0, 0},
        {"", 0, 0, 0},
        {"linux", 0, 0, 0},
        {"99999999999999999999.2.3", 0, 2, 3},  // out of range reads 0, the rest still counts
        {"6.1.0.", 6, 1, 0},
    };
    for (const Case& c : cases) {
        SystemVersion v{7, 7, 7, "kept"};
        ParseKernelRelease(c.release, v);
        EXPECT_EQ(v.major, c.major) << c.release;
        EXPECT_EQ(v.minor, c.minor) << c.release;
        EXPECT_EQ(v.build, c.build) << c.release;
        EXPECT_EQ(v.name, "kept") << c.release;
    }
}

// The name comes from PRETTY_NAME when the file has one, whatever its position, and from NAME
// otherwise, as the Fedora case shows. Single and double quotes are stripped and escaped quotes
// inside are unescaped. CRLF endings are trimmed, and a lone opening quote with nothing after it
// is kept as the whole name.
TEST(SystemVersion, OsReleaseGivesThePrettyNameUnquoted) {
    struct Case {
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n", "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION_ID=40\n", "Fedora"},
        {"NAME='Alpine Linux'\r\nPRETTY_NAME='Alpine Linux v3.19'\r\n", "Alpine Linux v3.19"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"PRETTY_NAME=\"\n", "\""},
        {"ID=debian\n", ""},
        {"", ""},
        {"PRETTY_NAME=", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(OsReleaseName(c.file), c.name) << c.file;
}

// This runs against the real host, so it checks only that some name is found and that the kernel's
// major number is positive, not any particular value.
TEST(SystemVersion, HostReportsANameAndItsKernelsMajorNumber) {
    const SystemVersion v = HostSystemVersion().Version();
    EXPECT_FALSE(v.name.empty());
    EXPECT_GT(v.major, 0);
}

}  // namespace
}  // namespace platform
