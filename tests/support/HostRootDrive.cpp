// Sets the drive map of the test process to the host's root as Z: before any
// test runs. The map is read once, on the first use of the process's file
// system (shared by the test program and every library it loads), so it has
// to be in the environment before then.

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class HostRootDrive final : public ::testing::Environment {
public:
    void SetUp() override { ::setenv("VIEWER_DRIVES", "Z=/", 1); }
};

[[maybe_unused]] ::testing::Environment* const g_hostRootDrive =
    ::testing::AddGlobalTestEnvironment(new HostRootDrive);

}  // namespace
