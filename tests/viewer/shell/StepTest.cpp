#include "viewer/shell/Step.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace viewer {
namespace {

TEST(Step, AFailedStepIsSkippedAndTheProgramsOwnFaultsGoOnUp) {
    EXPECT_TRUE(Step([] { return true; }));
    EXPECT_FALSE(Step([] { return false; }));
    // Host failures thrown through the platform count as a failed step.
    EXPECT_FALSE(Step([]() -> bool { throw std::system_error(std::make_error_code(std::errc::io_error)); }));
    EXPECT_FALSE(Step([]() -> bool {
        throw std::filesystem::filesystem_error("gone", std::make_error_code(std::errc::no_such_file_or_directory));
    }));
    // A bug of the program is not swallowed.
    EXPECT_THROW(Step([]() -> bool { throw std::logic_error("bug"); }), std::logic_error);
    EXPECT_THROW(Step([]() -> bool { throw std::out_of_range("index"); }), std::out_of_range);
}

}  // namespace
}  // namespace viewer
