/*
 * Gives each test its own empty registry file. SetUp makes a fresh folder and points the
 * registry's environment variable at a file inside it. TearDown clears the variable and removes
 * the folder. ReadFile and WriteFile move the file's raw bytes.
 */
#pragma once
// Points the registry at a file of its own in a fresh temporary folder for
// each test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so pattern then holds the name of the folder
        // it created.
        char pattern[] = "/tmp/vellora-registry-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        file_ = folder_ + "/registry.txt";
        setenv("VELLORA_REGISTRY", file_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VELLORA_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string ReadFile() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& text) const {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::string folder_;
    std::string file_;
};
