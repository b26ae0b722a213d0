/*
 * Checks catalogues loaded from message files found through a config-directory environment. It
 * covers how MESSAGE elements become entries from their value, content and number, and how later
 * entries replace earlier ones. It also covers which profile folder's messages.xml is used, and
 * how INCLUDE elements are followed from the including file's folder within loop and depth limits.
 * Parse failures become pending errors emitted before the next translation. TempTree writes the
 * files to disk, and MessagesXml builds a document from message elements and optional include
 * elements.
 */
#include "control/base/DjVuMessage.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace control::base {
namespace {

using testing::ConfigDirEnvironment;
using testing::MessagesXml;
using testing::TempTree;
using testing::TestEnvironment;

std::string Text(const DjVuMessage& catalogue, const std::string& name) {
    const MessageEntry* entry = catalogue.FindEntry(name);
    return entry == nullptr ? "<none>" : entry->text;
}

// The value attribute wins over the content, and number is kept as text, empty when absent. Named
// and numeric entities are decoded, and trailing white space in a value is dropped, even an
// encoded space. Only the element with no name attribute is skipped, which leaves five entries.
TEST(DjVuMessageTest, TakesTheValueAttributeBeforeTheContent) {
    TempTree tree;
    tree.File("p/messages.xml", MessagesXml(R"(
        <MESSAGE name="Both" value="from value">from content</MESSAGE>
        <MESSAGE name="Numbered" number="42" value="n"/>
        <MESSAGE name="Escaped" value="&lt;a&gt; &amp; &apos;b&apos; &quot;c&quot; &#65;&#x42;"/>
        <MESSAGE name="ValueTrailing" value="v &#32; "/>
        <MESSAGE name="NoName" value="x"/>
        <MESSAGE value="nameless"/>)"));
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    EXPECT_EQ(Text(catalogue, "Both"), "from value");
    EXPECT_EQ(catalogue.FindEntry("Numbered")->number, "42");
    EXPECT_EQ(catalogue.FindEntry("Both")->number, "");
    EXPECT_EQ(Text(catalogue, "Escaped"), "<a> & 'b' \"c\" AB");
    EXPECT_EQ(Text(catalogue, "ValueTrailing"), "v");
    EXPECT_EQ(catalogue.Entries().size(), 5u);  // the element without a name is left out
    EXPECT_EQ(catalogue.PendingErrors(), "");
}

// Leading white space up to and including the first line feed is dropped only when the first line
// is blank. Trailing white space is dropped, even an encoded line feed.
TEST(DjVuMessageTest, ContentStartsAfterABlankFirstLine) {
    struct Case {
        std::string content;
        std::string text;
    };
    const Case cases[] = {
        {"\n  Indented text\n  ", "  Indented text"},
        {"   \r\n\tTab first\n", "\tTab first"},
        {"Same line\nsecond  \n", "Same line\nsecond"},
        {"  lead on first line", "  lead on first line"},
        {"\n\nafter blank line", "\nafter blank line"},
        {"x &lt;&amp;&gt; &#10;", "x <&>"},
        {"   ", ""},
    };
    // All cases go into one file as M0, M1 and so on, so a single load checks them together.
    std::string messages;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        messages += "<MESSAGE name=\"M" + std::to_string(i) + "\">" + cases[i].content + "</MESSAGE>\n";
    }
    TempTree tree;
    tree.File("p/messages.xml", MessagesXml(messages));
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Text(catalogue, "M" + std::to_string(i)), cases[i].text) << cases[i].content;
    }
    // An entry whose text is empty translates as if it were missing.
    EXPECT_EQ(catalogue.TranslateMessage("M6").substr(0, 31), "** Unrecognized DjVu Message: [");
}

// Entries from every BODY share one map; a name seen again takes the later value, and other names
// stay.
TEST(DjVuMessageTest, ALaterEntryReplacesAnEarlierOne) {
    TempTree tree;
    tree.File("p/messages.xml", "<DjVuXML><BODY><MESSAGE name=\"A\" value=\"first\"/><MESSAGE name=\"B\" value=\"b\"/>"
                                "</BODY><BODY><MESSAGE name=\"A\" value=\"second\"/></BODY></DjVuXML>");
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    EXPECT_EQ(Text(catalogue, "A"), "second");
    EXPECT_EQ(Text(catalogue, "B"), "b");
}

TEST(DjVuMessageTest, UsesOnlyTheFirstUsableMessageFileOfTheProfileFolders) {
    TempTree tree;
    // Folder "lang" comes first (the locale's folder); "empty" has a file
    // with neither BODY nor HEAD, which does not count; "base" is used, and
    // "base/osi" comes after and is not read.
    tree.File("base/languages.xml", "<L><BODY/></L>");
    // This locale messages.xml has neither BODY nor HEAD, so it is passed over and left out of
    // FilesRead.
    tree.File("base/xx/messages.xml", "<DjVuXML><OTHER/></DjVuXML>");
    tree.File("base/messages.xml", MessagesXml("<MESSAGE name=\"A\" value=\"base\"/>"));
    tree.File("base/osi/messages.xml", MessagesXml("<MESSAGE name=\"A\" value=\"osi\"/><MESSAGE name=\"O\" value=\"o\"/>"));
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("base"), "xx"));
    EXPECT_EQ(Text(catalogue, "A"), "base");
    EXPECT_EQ(catalogue.FindEntry("O"), nullptr);
    // FilesRead holding only base/messages.xml shows that neither the skipped file nor the osi one
    // was read.
    EXPECT_EQ(catalogue.FilesRead(), std::vector<std::string>{tree.Path("base/messages.xml")});
}

// The broken locale file adds two pending lines, and loading falls through to the profile folder's
// file.
TEST(DjVuMessageTest, AnUnparsableFileIsPendingErrorsAndTheSearchGoesOn) {
    TempTree tree;
    tree.Folder("base/xx");
    const std::string broken = tree.File("base/xx/messages.xml", "<DjVuXML><BODY>");
    tree.File("base/messages.xml", MessagesXml("<MESSAGE name=\"A\" value=\"said %1!s!\"/>"));
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("base"), "xx"));
    EXPECT_EQ(Text(catalogue, "A"), "said %1!s!");

    const std::string pending = catalogue.PendingErrors();
    // The first pending line is the failure name, a tab and the path. The second starts with the
    // parser error name, and the check covers the first 10 characters of the path.
    EXPECT_EQ(pending.substr(0, pending.find('\n')), "DjVuMessage.failed_to_parse_XML\t" + broken);
    EXPECT_EQ(pending.substr(pending.find('\n') + 1, 32), "XMLParser.parse_error\t" + broken.substr(0, 10));

    // The errors come out in front of the next translation, and only there.
    const std::string first = catalogue.TranslateMessage("A\tx");
    // 56 covers the translated failure text, whose entity references stay as written, up to the
    // quote (49 characters), plus the first 7 characters of the path.
    EXPECT_EQ(first.substr(0, 56), "Failed to parse XML message file:&#10;&#09;&apos;" + broken.substr(0, 7));
    EXPECT_EQ(first.substr(first.size() - 7), "\nsaid x");
    // The pending errors were cleared by the first translation, so this one is the translation
    // alone.
    EXPECT_EQ(catalogue.TranslateMessage("A\tx"), "said x");
}

// Include names resolve against the including file's folder, with a backslash read as a separator.
// A missing include is skipped without a pending error. Each included file is read at its place,
// so its entries replace those read before it.
TEST(DjVuMessageTest, IncludesAreReadFromTheIncludingFolderInOrder) {
    TempTree tree;
    tree.File("p/messages.xml", MessagesXml("<MESSAGE name=\"A\" value=\"top\"/><MESSAGE name=\"T\" value=\"t\"/>",
                                            "<INCLUDE name=\"sub\\first.xml\"/><INCLUDE name=\"missing.xml\"/>"
                                            "<INCLUDE name=\"third.xml\"/>"));
    tree.File("p/sub/first.xml", MessagesXml("<MESSAGE name=\"A\" value=\"first\"/><MESSAGE name=\"B\" value=\"b1\"/>",
                                             "<INCLUDE name=\"second.xml\"/>"));
    tree.File("p/sub/second.xml", MessagesXml("<MESSAGE name=\"B\" value=\"b2\"/>"));
    tree.File("p/third.xml", MessagesXml("<MESSAGE name=\"C\" value=\"c\"/>"));
    // Not in the including folder, so not found although it is in a profile folder.
    tree.File("p/second.xml", MessagesXml("<MESSAGE name=\"B\" value=\"wrong\"/>"));
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    EXPECT_EQ(Text(catalogue, "A"), "first");
    EXPECT_EQ(Text(catalogue, "B"), "b2");
    EXPECT_EQ(Text(catalogue, "C"), "c");
    EXPECT_EQ(Text(catalogue, "T"), "t");
    // Reading is depth-first: second.xml, included by first.xml, comes before third.xml.
    EXPECT_EQ(catalogue.FilesRead(),
              (std::vector<std::string>{tree.Path("p/messages.xml"), tree.Path("p/sub/first.xml"),
                                        tree.Path("p/sub/second.xml"), tree.Path("p/third.xml")}));
    EXPECT_EQ(catalogue.PendingErrors(), "");
}

// Includes of a file already read are skipped, whether back to messages.xml under either spelling
// or between a.xml and b.xml. So three files load, and b.xml, read last, sets A.
TEST(DjVuMessageTest, AnIncludeLoopReadsEachFileOnce) {
    TempTree tree;
    tree.File("p/messages.xml", "<DjVuXML><HEAD><INCLUDE name=\"a.xml\"/><INCLUDE name=\"messages.xml\"/></HEAD></DjVuXML>");
    tree.File("p/a.xml", MessagesXml("<MESSAGE name=\"A\" value=\"a\"/>", "<INCLUDE name=\"b.xml\"/>"));
    tree.File("p/b.xml", MessagesXml("<MESSAGE name=\"A\" value=\"b\"/>",
                                     "<INCLUDE name=\"a.xml\"/><INCLUDE name=\"./messages.xml\"/>"));
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    EXPECT_EQ(catalogue.FilesRead().size(), 3u);
    EXPECT_EQ(Text(catalogue, "A"), "b");
}

// A malformed included file adds pending errors, and the entries already read stay.
TEST(DjVuMessageTest, AnIncludedFileThatDoesNotParseIsReported) {
    TempTree tree;
    tree.File("p/messages.xml", MessagesXml("<MESSAGE name=\"A\" value=\"a\"/>", "<INCLUDE name=\"bad.xml\"/>"));
    const std::string bad = tree.File("p/bad.xml", "<DjVuXML><BODY></DjVuXML>");
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    EXPECT_EQ(Text(catalogue, "A"), "a");
    // The prefix length is 33 + path + 22. The 33 is the 31-character failure name, a tab and a
    // line feed, and the 22 is "XMLParser.parse_error" and its tab.
    EXPECT_EQ(catalogue.PendingErrors().substr(0, 33 + bad.size() + 22),
              "DjVuMessage.failed_to_parse_XML\t" + bad + "\nXMLParser.parse_error\t");
}

// Each fN.xml sets Last to N and includes the next file, and messages.xml starts the chain at f0.
// Files up to f(kMaxIncludeDepth-1) are read. The include of f(kMaxIncludeDepth) is refused with a
// single include_too_deep error naming it.
TEST(DjVuMessageTest, AVeryLongIncludeChainStopsAtItsDepthLimit) {
    TempTree tree;
    tree.File("p/messages.xml", MessagesXml("", "<INCLUDE name=\"f0.xml\"/>"));
    for (int i = 0; i <= kMaxIncludeDepth + 5; ++i) {
        tree.File("p/f" + std::to_string(i) + ".xml",
                  MessagesXml("<MESSAGE name=\"Last\" value=\"" + std::to_string(i) + "\"/>",
                              "<INCLUDE name=\"f" + std::to_string(i + 1) + ".xml\"/>"));
    }
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    EXPECT_EQ(Text(catalogue, "Last"), std::to_string(kMaxIncludeDepth - 1));
    EXPECT_EQ(catalogue.PendingErrors(),
              "DjVuMessage.include_too_deep\t" + tree.Path("p/f" + std::to_string(kMaxIncludeDepth) + ".xml"));
}

TEST(DjVuMessageTest, ABrokenLanguagesFileStopsEverything) {
    TempTree tree;
    tree.File("p/languages.xml", "<L><LANGUAGE locale=\"C\" src=\"c\"/></L>");
    tree.File("p/messages.xml", MessagesXml("<MESSAGE name=\"A\" value=\"a\"/>"));
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    EXPECT_TRUE(catalogue.Entries().empty());
    EXPECT_TRUE(catalogue.FilesRead().empty());
    EXPECT_EQ(catalogue.PendingErrors(), "DjVuMessage.failed_to_parse_XML\tmessages.xml\nXMLAnno.extra_body");
    EXPECT_EQ(catalogue.TranslateMessage("A"),
              "Failed to parse XML message file:&#10;&#09;&apos;messages.xml&apos;.\n"
              "** Unrecognized DjVu Message: [Contact Vantrell for assistance]\n\t** Message name:  XMLAnno.extra_body\n"
              "** Unrecognized DjVu Message: [Contact Vantrell for assistance]\n\t** Message name:  A");
}

// An empty profile folder gives no entries and no pending errors, not a failure.
TEST(DjVuMessageTest, NoMessageFilesAnywhereLeavesEveryNameUnrecognized) {
    TempTree tree;
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Folder("empty")));
    EXPECT_EQ(catalogue.TranslateMessage("ByteStream.cant_read"),
              "** Unrecognized DjVu Message: [Contact Vantrell for assistance]\n\t** Message name:  ByteStream.cant_read");
    EXPECT_EQ(catalogue.PendingErrors(), "");
}

// Content on its own lines loses its blank first line and trailing space, and %0 takes the entry's
// number. A nested translation fills %2, and a value that is not a number goes into an f format as
// text.
TEST(DjVuMessageTest, TranslatesFromTheFilesWithFormatsAndNumbers) {
    TempTree tree;
    tree.File("p/messages.xml", MessagesXml(R"(
        <MESSAGE name="ByteStream.cant_read" number="12">
Cannot read %1!s! (error %0!d!)
        </MESSAGE>
        <MESSAGE name="Pos" value="Position %1!04d! of %2!s!"/>
        <MESSAGE name="Ratio" value="ratio %1!.1f!"/>)"));
    const DjVuMessage catalogue(ConfigDirEnvironment(tree.Path("p")));
    EXPECT_EQ(catalogue.TranslateMessage("ByteStream.cant_read\ta.djvu"), "Cannot read a.djvu (error 12)");
    EXPECT_EQ(catalogue.TranslateMessage("Pos\t7\vByteStream.cant_read\tb"),
              "Position 0007 of Cannot read b (error 12)");
    EXPECT_EQ(catalogue.TranslateMessage("Ratio\t2.26\nRatio\tmany"), "ratio 2.3\nratio many");
}

}  // namespace
}  // namespace control::base
