// How the scenario driver cuts a message box into the lines that
// expect-box and expect-line match.
#include "viewer/script/ScriptRunner.h"

#include <gtest/gtest.h>

namespace viewer::script {
namespace {

using Lines = std::vector<std::string>;

struct LinesCase {
    const char* text;
    Lines lines;
};

TEST(MessageLines, BreakAtCrLfLfOrALoneCr) {
    const LinesCase cases[] = {
        {"one line", {"one line"}},
        {"", {""}},
        // The file information box breaks its lines with CR LF.
        {"Файл: C:\\A.TXT\r\nРазмер файла: 3 Байт\r\n", {"Файл: C:\\A.TXT", "Размер файла: 3 Байт", ""}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"trailing blanks  \r\nkept ", {"trailing blanks  ", "kept "}},
    };
    for (const LinesCase& c : cases) EXPECT_EQ(MessageLines(c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace viewer::script
