/*
 * Checks how a catalogue built straight from a MessageMap translates message lines. A tab
 * separates parameters, which fill the entry's %n!fmt! marks. A vertical tab nests a message, and
 * a line feed starts a new line. Each fixture entry exercises one case. Unknown names and entries
 * with empty text fall back to an unrecognized-message text, with each leftover value on its own
 * parameter line. The other tests cover concurrent first use, a catalogue with no entries, entries
 * replacing the fixed fallback texts, pending errors emitted once, and output held within
 * kTranslationBudget.
 */
#include "control/base/DjVuMessageLite.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace control::base {
namespace {

// Fixed prefix the fallback writes before the name of a message that has no usable entry; the
// tests append the name to it.
const std::string kUnrecognized =
    "** Unrecognized DjVu Message: [Contact Vantrell for assistance]\n\t** Message name:  ";

// Builds the line a leftover value gets when its entry has no mark for it: "x" gives "\n\t
// Parameter: x\n".
std::string ParameterLine(const std::string& value) { return "\n\t   Parameter: " + value + "\n"; }

// One translation check: what labels a failure, message is the input line, and expected is the
// whole output.
struct TranslateCase {
    const char* what;
    std::string message;
    std::string expected;
};

class DjVuMessageLiteTest : public ::testing::Test {
protected:
    // Each entry pairs a text with a number string, and that number fills mark %0. With format
    // 03d, "12" gives "E012", while NumberAsText puts "n-7" in as text. Empty has empty text, so
    // it counts as missing. Gap's "%3!" runs straight into "%1!s!", so with a value the format
    // becomes "%1" and the value goes in as text followed by "s!".
    const DjVuMessageLite catalogue{MessageMap{
        {"A", {"said %1!s!", ""}},
        {"Swap", {"%2!s! before %1!s!", ""}},
        {"Outer", {"outer(%1!s!)", ""}},
        {"Inner", {"inner %1!s!", ""}},
        {"Plain", {"plain", ""}},
        {"Pad", {"%1!04d!", ""}},
        {"Float", {"%1!f!", ""}},
        {"Numbered", {"E%0!03d!: %1!s!", "12"}},
        {"NumberAsText", {"[%0!s!]", "n-7"}},
        {"Empty", {"", "5"}},
        {"Gap", {"%3!%1!s!", ""}},
    }};
};

// A nested translation becomes the next parameter of the outer entry, so "Swap\tx\vInner\tz" fills
// %2 with "inner z".
TEST_F(DjVuMessageLiteTest, TranslatesLinesWithParametersAndNestedMessages) {
    const TranslateCase cases[] = {
        {"parameters by number", "Swap\tx\ty", "y before x"},
        {"nested message", "Outer\vInner\tz", "outer(inner z)"},
        {"nested after a parameter", "Swap\tx\vInner\tz", "inner z before x"},
        {"missing mark", "Plain\tx", "plain" + ParameterLine("x")},
        {"two missing marks", "Plain\tx\ty", "plain" + ParameterLine("x") + ParameterLine("y")},
        {"empty parameter", "A\t", "said "},
        {"zero padded", "Pad\t7", "0007"},
        {"float of a non-number", "Float\tabc", "abc"},
        {"float of a number", "Float\t1.5", "1.500000"},
        {"number as parameter 0", "Numbered\tx", "E012: x"},
        {"number as text", "NumberAsText", "[n-7]"},
        {"no parameters given", "A", "said %1!s!"},
        {"several lines", "A\tx\nSwap\t1\t2", "said x\n2 before 1"},
        {"line feeds kept, empty stretches left empty", "\nA\tx\n\n", "\nsaid x\n\n"},
        {"unknown name", "ByteStream.cant_read", kUnrecognized + "ByteStream.cant_read"},
        {"empty entry counts as none", "Empty", kUnrecognized + "Empty"},
        {"unknown name with parameters", "Nope\tx",
         kUnrecognized + "Nope" + ParameterLine("x")},
        {"unknown nested message", "Outer\vNope", "outer(" + kUnrecognized + "Nope)"},
        {"fixed parameter text", "DjVuMessage.Parameter\tq", "\t   Parameter: q"},
        {"fixed parse failure text keeps its references", "DjVuMessage.failed_to_parse_XML\t/p/messages.xml",
         "Failed to parse XML message file:&#10;&#09;&apos;/p/messages.xml&apos;."},
        // What a value holds is never taken for a mark: not by a later
        // parameter, not by the entry's number, not in a parameter line.
        {"value holding a later mark", "Swap\t%2!s!\ty", "y before %2!s!"},
        {"value holding the number's mark", "Numbered\t%0!03d!", "E012: %0!03d!"},
        {"parameter line holding a mark", "Plain\t%2!s!\tq", "plain" + ParameterLine("%2!s!") + ParameterLine("q")},
        {"nested message holding a mark", "Swap\tx\vInner\t%1!s!", "inner %1!s! before x"},
        {"value holding its own mark", "A\t%1!s!", "said %1!s!"},
        // A mark without a value is left as written and the text read on
        // inside it; with a value its format swallows what follows.
        {"mark without a value", "Gap\tx", "%3!x"},
        {"the same mark with a value", "Gap\ta\tb\tc", "cs!" + ParameterLine("a") + ParameterLine("b")},
        // A nested translation holding separators, given a parameter line,
        // is read as a line again.
        {"nested message with separators as a parameter", "Plain\vPlain\tx",
         "plain\n\t   Parameter: plain\n" + ParameterLine("   Parameter: x\n") + "\n"},
    };
    // The what label names each failing case, so one run reports every mismatch on its own.
    for (const TranslateCase& c : cases) EXPECT_EQ(catalogue.TranslateMessage(c.message), c.expected) << c.what;
}

// Four threads each translate the same three-line input up to 200 times and keep the first wrong
// answer. A thread that saw none stores the expected text, so any mismatch shows in the final
// checks.
TEST(DjVuMessageLiteFallbackTest, ThreadsTranslatingAtOnceShareOneCatalogue) {
    // The first translations of a new catalogue, started together on
    // several threads, each get the whole answer.
    const DjVuMessageLite catalogue{MessageMap{{"A", {"said %1!s!", ""}}, {"Plain", {"plain", ""}}}};
    // The expected output has a filled line, a line with one leftover parameter, and an unknown
    // name, joined by line feeds.
    const std::string expected = "said x\nplain" + ParameterLine("y") + "\n" + kUnrecognized + "Nope";
    std::vector<std::string> results(4);
    {
        // The jthreads join when this block ends, so every result is written before it is read.
        std::vector<std::jthread> threads;
        for (std::string& result : results)
            threads.emplace_back([&] {
                // Stops as soon as a wrong result has been stored.
                for (int i = 0; i < 200 && result.empty(); ++i) {
                    const std::string out = catalogue.TranslateMessage("A\tx\nPlain\ty\nNope");
                    if (out != expected) result = out;
                }
                if (result.empty()) result = expected;
            });
    }
    for (const std::string& result : results) EXPECT_EQ(result, expected);
}

// A default-built catalogue has no entries, so every name falls back, with any parameters on their
// own lines.
TEST(DjVuMessageLiteFallbackTest, WithoutEntriesEveryNameIsUnrecognized) {
    const DjVuMessageLite lite;
    EXPECT_EQ(lite.TranslateMessage("ByteStream.cant_read"), kUnrecognized + "ByteStream.cant_read");
    EXPECT_EQ(lite.TranslateMessage("GContainer.bad_pos\t3"),
              kUnrecognized + "GContainer.bad_pos" + ParameterLine("3"));
}

// These two names take over the fallback texts. The unknown name fills %1 of the first, and each
// leftover value fills %1 of the second, each result ended by a line feed.
TEST(DjVuMessageLiteFallbackTest, EntriesReplaceTheFixedTexts) {
    const DjVuMessageLite catalogue{MessageMap{
        {"DjVuMessage.Unrecognized", {"Unknown message %1!s!", ""}},
        {"DjVuMessage.Parameter", {"(param %1!s!)", ""}},
    }};
    EXPECT_EQ(catalogue.TranslateMessage("Nope\tx"), "Unknown message Nope\n(param x)\n");
}

// Errors given at construction stay readable through PendingErrors until the first translation.
// That translation emits them as translated lines ahead of its own and clears them.
TEST(DjVuMessageLiteFallbackTest, PendingErrorsComeFirstAndOnlyOnce) {
    const DjVuMessageLite catalogue{MessageMap{{"A", {"said %1!s!", ""}}}, "A\tfirst\nA\tsecond"};
    EXPECT_EQ(catalogue.PendingErrors(), "A\tfirst\nA\tsecond");
    EXPECT_EQ(catalogue.TranslateMessage("A\tnow"), "said first\nsaid second\nsaid now");
    EXPECT_EQ(catalogue.PendingErrors(), "");
    EXPECT_EQ(catalogue.TranslateMessage("A\tlater"), "said later");
}

TEST(DjVuMessageLiteFallbackTest, EntriesThatFeedEachOtherStayBounded) {
    // Entries that repeat their parameter, a parameter line that nests
    // again, and a message nested a hundred thousand times over.
    const DjVuMessageLite catalogue{MessageMap{
        {"A", {"%1!s!%1!s!%1!s!%1!s!%1!s!%1!s!%1!s!%1!s!", ""}},
        {"DjVuMessage.Parameter", {"%1!s!%1!s!\v%1!s!", ""}},
        {"DjVuMessage.Unrecognized", {"%1!s!\t%1!s!", ""}},
    }};
    // Builds 100000 nested "A" messages ending in a 1000-character value. Each A repeats its value
    // eight times, so unbounded output would be huge. The result must still fit within
    // kTranslationBudget plus the input size and keep the innermost value.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "A\v";
    deep += "A\t" + std::string(1000, 'x');
    const std::string out = catalogue.TranslateMessage(deep);
    EXPECT_LE(out.size(), kTranslationBudget + deep.size());
    EXPECT_NE(out.find(std::string(1000, 'x')), std::string::npos);

    // Here the fallback texts feed themselves: Unrecognized emits a tab and Parameter a vertical
    // tab. The output must still fit kTranslationBudget and keep the name.
    const std::string missing = catalogue.TranslateMessage("Nope\tq\tr\ts");
    EXPECT_LE(missing.size(), kTranslationBudget);
    EXPECT_NE(missing.find("Nope"), std::string::npos);
}

}  // namespace
}  // namespace control::base
