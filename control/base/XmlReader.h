#pragma once
// The base layer's XML reader: a document becomes a tree of elements, each
// with its name, its attributes and its text, in document order. A document
// that is not well formed raises a BaseError ("XMLParser.parse_error" with
// the source, line and the parser's own words); nothing is recovered from it.
//
// Character references and the five predefined entities are decoded in
// attribute values and text. No external entity, DTD or network resource is
// ever loaded; a reference to an entity declared in the document's own DTD is
// kept as written ("&name;").

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace control::base {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::string text;  // the element's own character data and CDATA, in order
    std::vector<XmlElement> children;

    // The value of an attribute, or empty when the element has none of that name.
    std::optional<std::string_view> Attribute(std::string_view attributeName) const;
    // Direct children with the given name, in document order.
    std::vector<const XmlElement*> Children(std::string_view childName) const;
};

// Largest document accepted (bytes).
inline constexpr std::size_t kMaxXmlBytes = 64u * 1024u * 1024u;

// Parses a whole document held in memory. `source` names it in error texts.
XmlElement ParseXml(std::string_view bytes, std::string_view source);

// Reads a whole file, opened with mode "rb". A file that cannot be read
// raises "XMLParser.cant_read" with the file's address; one larger than
// kMaxXmlBytes raises "XMLParser.parse_error".
std::string ReadWholeFile(const std::string& path);

// Reads a file and parses it.
XmlElement ParseXmlFile(const std::string& path);

}  // namespace control::base
