#include "control/base/CatalogueEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "control/base/FileName.h"

namespace control::base {
namespace {

TEST(CatalogueEnvironmentTest, TheUserLocaleIsReadAndThePreviousSettingPutBack) {
    std::setlocale(LC_CTYPE, "C");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(UserLocaleName(), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    ::unsetenv("LC_ALL");
}

TEST(CatalogueEnvironmentTest, TheProgramFolderIsTheFolderOfTheRunningExecutable) {
    const std::string folder = RunningProgramFolder();
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_TRUE(IsFile(JoinPath(folder, "control_base_tests")));
}

TEST(CatalogueEnvironmentTest, TheProcessEnvironmentReadsVariables) {
    const CatalogueEnvironment env = CatalogueEnvironment::Process();
    ::setenv("DJVU_CONFIG_DIR", "/some/where", 1);
    EXPECT_EQ(env.getEnv("DJVU_CONFIG_DIR"), "/some/where");
    ::unsetenv("DJVU_CONFIG_DIR");
    EXPECT_FALSE(env.getEnv("DJVU_CONFIG_DIR").has_value());
}

}  // namespace
}  // namespace control::base
