/*
 * Tests message texts and the errors that carry them, then how errors are reported through the
 * process catalogue. The fixture writes a messages file into a temporary profile folder and resets
 * the process catalogue around each test, since the catalogue made on the first report stays for
 * the rest of the process. The tests cover formatting from the files, the empty catalogue the
 * error output uses, sharing of the full catalogue, and buffers cut at character boundaries in
 * UTF-8 or the ANSI code page.
 */
#include "control/base/BaseError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "TestSupport.h"
#include "control/base/AnsiText.h"
#include "control/base/DjVuMessageLite.h"

namespace control::base {
namespace {

// The text printed for a message name the catalogue has no entry for; the name and its parameters
// follow.
const std::string kUnrecognized =
    "** Unrecognized DjVu Message: [Contact Vantrell for assistance]\n\t** Message name:  ";

TEST(BaseErrorTest, BuildsMessageTextsWhoseParametersCannotChangeTheirShape) {
    EXPECT_EQ(MakeMessage("ByteStream.cant_read"), "ByteStream.cant_read");
    // Tabs, line feeds and vertical tabs inside a parameter become spaces, so only the separators
    // MakeMessage adds split the text.
    EXPECT_EQ(MakeMessage("GURL.bad\tname", {"a\tb", "c\nd\ve"}), "GURL.bad\tname\ta b\tc d e");
    // A nested message follows the outer one after a vertical tab.
    EXPECT_EQ(NestMessage(MakeMessage("Outer", {"x"}), "Inner\ty"), "Outer\tx\vInner\ty");
}

TEST(BaseErrorTest, CarriesTheMessageTextAndWhereItWasRaised) {
    try {
        ThrowMessage(MakeMessage("ByteStream.cant_read", {"a.djvu"}));
    } catch (const BaseError& e) {
        EXPECT_EQ(e.MessageText(), "ByteStream.cant_read\ta.djvu");
        EXPECT_EQ(e.Name(), "ByteStream.cant_read");
        EXPECT_STREQ(e.what(), "ByteStream.cant_read\ta.djvu");
        EXPECT_NE(std::strstr(e.File(), "BaseErrorTest.cpp"), nullptr);
        // Only checks that a plausible source line was recorded, not an exact one.
        EXPECT_GT(e.Line(), 20u);
        return;
    }
    ADD_FAILURE() << "nothing raised";
}

// The process catalogue is made on the first report; each test starts from
// none, with a profile folder that has a message file.
class ReportingTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.File("p/messages.xml", testing::MessagesXml(
                                        "<MESSAGE name=\"ByteStream.cant_read\" value=\"Cannot read %1!s!\"/>"
                                        "<MESSAGE name=\"Long\" value=\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\"/>"));
        // Reset comes before setting the environment so the next catalogue made reads the folder
        // given here.
        DjVuMessageLite::ResetProcessCatalogueForTesting();
        DjVuMessageLite::SetProcessEnvironment(testing::ConfigDirEnvironment(tree.Path("p")));
    }
    void TearDown() override { DjVuMessageLite::ResetProcessCatalogueForTesting(); }

    testing::TempTree tree;
    const BaseError error{MakeMessage("ByteStream.cant_read", {"a.djvu"})};
};

TEST_F(ReportingTest, WritingToAStreamUsesTheMessageFiles) {
    std::ostringstream out;
    ReportError(error, out);
    // The parameter fills %1!s! in the file's text.
    EXPECT_EQ(out.str(), "Cannot read a.djvu\n");
}

TEST_F(ReportingTest, ErrorOutputAsksForNoFilesAndTheFirstCatalogueStays) {
    ::testing::internal::CaptureStderr();
    ReportErrorToErrorOutput(error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              kUnrecognized + "ByteStream.cant_read\n\t   Parameter: a.djvu\n\n");
    // The catalogue made for the error output has no entries, and a later
    // request for the full catalogue does not make it read files.
    std::ostringstream out;
    ReportError(error, out);
    EXPECT_EQ(out.str(), kUnrecognized + "ByteStream.cant_read\n\t   Parameter: a.djvu\n\n");
    // The catalogue made for the error output is the one kept, so files are never read here.
    EXPECT_EQ(DjVuMessageLite::create()->Entries().size(), 0u);
}

TEST_F(ReportingTest, TheFullCatalogueIsMadeOnceAndShared) {
    DjVuMessageLite::UseFullCatalogue();
    const std::shared_ptr<const DjVuMessageLite> first = DjVuMessageLite::create();
    EXPECT_EQ(first->Entries().size(), 2u);
    // Rewriting the file after the catalogue was made changes nothing: create returns the same
    // shared object.
    tree.File("p/messages.xml", testing::MessagesXml("<MESSAGE name=\"Other\" value=\"o\"/>"));
    EXPECT_EQ(DjVuMessageLite::create(), first);
    ::testing::internal::CaptureStderr();
    ReportErrorToErrorOutput(error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot read a.djvu\n");
}

TEST_F(ReportingTest, ABufferGetsTheTextCutAtACharacterBoundary) {
    const BaseError longError{"Long"};
    char buffer[32];
    // The return value is the full text's length whatever the buffer holds.
    EXPECT_EQ(ReportErrorToBuffer(longError, buffer, sizeof buffer), 12u);
    EXPECT_STREQ(buffer, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");

    const std::pair<std::size_t, std::string> cases[] = {
        {1, ""}, {2, ""}, {3, "\xD0\x9F"}, {4, "\xD0\x9F"}, {5, "\xD0\x9F\xD1\x80"}, {12, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"},
    };
    for (const auto& [size, expected] : cases) {
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ReportErrorToBuffer(longError, buffer, size), 12u);
        EXPECT_EQ(std::string(buffer), expected) << size;
        // The byte at index size must stay untouched, proving the terminator sits inside the
        // buffer.
        EXPECT_EQ(buffer[size], 'x') << "wrote past the buffer, size " << size;
    }
    // A null buffer of size zero only measures the text.
    EXPECT_EQ(ReportErrorToBuffer(longError, nullptr, 0), 12u);
}

TEST_F(ReportingTest, ABufferCanTakeTheTextInTheAnsiCodePage) {
    const unsigned saved = AnsiCodePage();
    SetAnsiCodePage(1251);
    const BaseError longError{"Long"};
    char buffer[16];
    EXPECT_EQ(ReportErrorToBuffer(longError, buffer, sizeof buffer, TextEncoding::Ansi), 6u);
    EXPECT_STREQ(buffer, "\xCF\xF0\xE8\xE2\xE5\xF2");
    // Four bytes hold three characters and the terminator; the length returned is still 6.
    EXPECT_EQ(ReportErrorToBuffer(longError, buffer, 4, TextEncoding::Ansi), 6u);
    EXPECT_STREQ(buffer, "\xCF\xF0\xE8");
    SetAnsiCodePage(saved);
}

}  // namespace
}  // namespace control::base
