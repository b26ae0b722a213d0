/*
 * Tests the XML reader, which turns a document into an element tree of names, attributes in
 * document order, direct text and children. Malformed text throws BaseError named
 * XMLParser.parse_error, whose message carries the name given for the source. An unknown encoding
 * also throws BaseError, and a file that cannot be read throws XMLParser.cant_read with its path.
 * Parsing prints nothing to standard error, converts a declared encoding to UTF-8 and leaves
 * entity references from a DOCTYPE unexpanded.
 */
#include "control/base/XmlReader.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "control/base/BaseError.h"

namespace control::base {
namespace {

TEST(XmlReaderTest, GivesElementsAttributesAndTextInDocumentOrder) {
    const XmlElement root = ParseXml(
        "<?xml version=\"1.0\"?>\n<!-- a comment -->\n"
        "<R a=\"1\" b='two'>head<X n=\"x1\"/>mid<Y/><X n=\"x2\">in X</X>tail<![CDATA[<raw>]]></R>",
        "mem");
    EXPECT_EQ(root.name, "R");
    ASSERT_EQ(root.attributes.size(), 2u);
    EXPECT_EQ(root.attributes[0], (std::pair<std::string, std::string>{"a", "1"}));
    EXPECT_EQ(root.attributes[1], (std::pair<std::string, std::string>{"b", "two"}));
    // The declaration and comment leave no trace. R's text joins only its own text pieces and the
    // CDATA content, while "in X" stays with its child.
    EXPECT_EQ(root.text, "headmidtail<raw>");
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.children[1].name, "Y");
    // Children returns pointers into root in document order, valid only while root lives.
    const std::vector<const XmlElement*> xs = root.Children("X");
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(xs[0]->Attribute("n"), "x1");
    EXPECT_EQ(xs[1]->Attribute("n"), "x2");
    EXPECT_EQ(xs[1]->text, "in X");
    // An absent attribute is an empty optional, not an empty string.
    EXPECT_FALSE(xs[0]->Attribute("missing").has_value());
}

TEST(XmlReaderTest, DecodesReferencesAndThePredefinedEntities) {
    const XmlElement root =
        ParseXml("<m v=\"&lt;&gt;&amp;&apos;&quot;&#65;&#x42;\">&lt;&gt;&amp;&apos;&quot;&#10;&#x430;</m>", "mem");
    EXPECT_EQ(root.Attribute("v"), "<>&'\"AB");
    // Decimal and hex character references are decoded, and a code above one byte is written as
    // UTF-8.
    EXPECT_EQ(root.text, "<>&'\"\n\xD0\xB0");
}

TEST(XmlReaderTest, ConvertsADeclaredEncodingToUtf8) {
    // The single byte under ISO-8859-1 becomes two UTF-8 bytes in both the attribute and the text.
    const XmlElement root = ParseXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><m v=\"\xE9\">\xE9</m>", "mem");
    EXPECT_EQ(root.Attribute("v"), "\xC3\xA9");
    EXPECT_EQ(root.text, "\xC3\xA9");
}

TEST(XmlReaderTest, RejectsDocumentsThatAreNotWellFormed) {
    // Each row breaks well-formedness in one way: nothing, no element, unclosed, mismatched or
    // crossed tags, two roots, an unquoted or repeated attribute, an unknown entity, and a zero
    // character reference. The rest are bytes invalid as UTF-8, unclosed CDATA, a declaration with
    // no element, and text after the root.
    const std::string cases[] = {
        "",
        "plain text",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a/><b/>",
        "<a x=1/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a>&unknown;</a>",
        "<a>&#0;</a>",
        "<a>\xFF\xFE</a>",
        "<a><![CDATA[x</a>",
        "<?xml version=\"1.0\"?>",
        "<a></a>trailing",
    };
    for (const std::string& text : cases) {
        try {
            ParseXml(text, "bad.xml");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const BaseError& e) {
            EXPECT_EQ(e.Name(), "XMLParser.parse_error") << text;
            // The first 30 characters are the 21-character error name, a tab, the 7-character
            // source name and a tab.
            EXPECT_EQ(e.MessageText().substr(0, 30), "XMLParser.parse_error\tbad.xml\t") << text;
        }
    }
}

TEST(XmlReaderTest, AFailedParseWritesNothingToTheErrorOutput) {
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(ParseXml("<a><b></a>", "quiet.xml"), BaseError);
    EXPECT_THROW(ParseXml("<?xml version=\"1.0\" encoding=\"no-such\"?><a/>", "quiet.xml"), BaseError);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(XmlReaderTest, NeverLoadsExternalEntitiesAndKeepsDeclaredOnesAsWritten) {
    testing::TempTree tree;
    // A real file, so an external entity that was loaded would put its text into the result.
    const std::string secret = tree.File("secret.txt", "SECRET");
    const std::string doc = "<!DOCTYPE m [<!ENTITY ext SYSTEM \"file://" + secret +
                            "\"><!ENTITY in \"inner\">]><m>[&ext;][&in;]</m>";
    const XmlElement root = ParseXml(doc, "mem");
    EXPECT_EQ(root.text.find("SECRET"), std::string::npos);
    // Neither the external nor the internal entity is replaced; both references stay as literal
    // text.
    EXPECT_EQ(root.text, "[&ext;][&in;]");
}

TEST(XmlReaderTest, ReadsFilesAndReportsOnesThatCannotBeRead) {
    testing::TempTree tree;
    const std::string good = tree.File("good.xml", "<m>ok</m>");
    EXPECT_EQ(ParseXmlFile(good).text, "ok");
    // A missing path and a folder with an .xml name both fail as unreadable; the message is only
    // the error name, a tab and the path.
    for (const std::string& path : {tree.Path("missing.xml"), tree.Folder("folder.xml")}) {
        try {
            ParseXmlFile(path);
            ADD_FAILURE() << "read: " << path;
        } catch (const BaseError& e) {
            EXPECT_EQ(e.MessageText(), "XMLParser.cant_read\t" + path);
        }
    }
}

}  // namespace
}  // namespace control::base
