/*
 * Checks that Trim strips only the listed characters and only from the two ends, keeping inner
 * ones and returning empty when every character is stripped.
 */
#include "kernel/Trim.h"

#include <gtest/gtest.h>

namespace kernel {
namespace {

TEST(Trim, TakesTheCharactersOffBothEnds) {
    struct Case {
        std::string_view text, characters, trimmed;
    };
    const Case cases[] = {
        {"  *.jpg ", " ", "*.jpg"},
        {"\t C:\\a \r", " \t\r", "C:\\a"},
        {"\ta b\t", " ", "\ta b\t"},   // only the characters named
        {"   ", " ", ""},
        {"", " ", ""},
        {"x", " \t", "x"},
        {" a  b ", " ", "a  b"},       // inner ones stay
    };
    for (const Case& c : cases) EXPECT_EQ(Trim(c.text, c.characters), c.trimmed) << c.text;
}

}  // namespace
}  // namespace kernel
