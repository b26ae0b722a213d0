/*
 * Parses XML text with libxml2 into a self-contained XmlElement tree. ParseXml starts the library
 * once and rejects oversized input. It silences libxml's global error handlers for the call and
 * parses with a fresh context. Any failure becomes a BaseError carrying the source, a line and the
 * parser's message. The root is then copied recursively into XmlElement values, so no libxml
 * memory outlives the call. ReadWholeFile reads a file under the same size cap, and ParseXmlFile
 * joins the two.
 */
#include "control/base/XmlReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "control/base/BaseError.h"

namespace control::base {

namespace {

// std::call_once makes concurrent first callers run xmlInitParser exactly once; later calls only
// check the flag.
void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Keeps the library from writing diagnostics of its own to the error output
// while a document is parsed, and puts back the handlers it found.
void IgnoreDiagnostic(void*, const char*, ...) {}
void IgnoreStructured(void*, xmlErrorPtr) {}

// The handlers are saved before they are replaced, and the destructor restores them. Because this
// is an object on the stack, the restore also happens when ThrowMessage unwinds out of ParseXml.
class QuietDiagnostics {
public:
    QuietDiagnostics()
        : generic_(xmlGenericError),
          genericContext_(xmlGenericErrorContext),
          structured_(xmlStructuredError),
          structuredContext_(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(nullptr, IgnoreDiagnostic);
        xmlSetStructuredErrorFunc(nullptr, IgnoreStructured);
    }
    ~QuietDiagnostics() {
        xmlSetGenericErrorFunc(genericContext_, generic_);
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
    }
    QuietDiagnostics(const QuietDiagnostics&) = delete;
    QuietDiagnostics& operator=(const QuietDiagnostics&) = delete;

private:
    xmlGenericErrorFunc generic_;
    void* genericContext_;
    xmlStructuredErrorFunc structured_;
    void* structuredContext_;
};

// A null libxml string becomes an empty string, so callers never test for null.
std::string Text(const xmlChar* s) { return s == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(s)); }

// A prefixed element keeps its prefix, e.g. prefix "svg" and name "rect" give "svg:rect"; an
// element in a default namespace, which has no prefix, gives the bare name.
std::string QualifiedName(const xmlNode* node) {
    std::string name = Text(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr) return Text(node->ns->prefix) + ":" + name;
    return name;
}

// Joins the attribute's text children; an entity reference left unsubstituted is written back as
// "&name;", so x&e;y stays "x&e;y".
std::string AttributeValue(const xmlAttr* attr) {
    std::string value;
    for (const xmlNode* c = attr->children; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE) {
            value += Text(c->content);
        } else if (c->type == XML_ENTITY_REF_NODE) {
            value += "&" + Text(c->name) + ";";
        }
    }
    return value;
}

// The parser limits nesting depth, so recursion here stays shallow.
XmlElement Convert(const xmlNode* node) {
    XmlElement element;
    element.name = QualifiedName(node);
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        std::string name = Text(a->name);
        if (a->ns != nullptr && a->ns->prefix != nullptr) name = Text(a->ns->prefix) + ":" + name;
        element.attributes.emplace_back(std::move(name), AttributeValue(a));
    }
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        switch (c->type) {
            case XML_ELEMENT_NODE:
                element.children.push_back(Convert(c));
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                element.text += Text(c->content);
                break;
            case XML_ENTITY_REF_NODE:
                element.text += "&" + Text(c->name) + ";";
                break;
            default:
                break;
        }
    }
    return element;
}

// Drops trailing newlines, carriage returns and spaces, e.g. "Premature end of data\n" loses its
// newline before it goes into an error text.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// These deleters let unique_ptr free the document and the context on every throw path below.
struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct CtxtDeleter {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

}  // namespace

// Linear search returning the first attribute of that name. The view points into this element and
// stays valid only while the element and its attributes are unchanged.
std::optional<std::string_view> XmlElement::Attribute(std::string_view attributeName) const {
    for (const auto& [n, v] : attributes) {
        if (n == attributeName) return std::string_view(v);
    }
    return std::nullopt;
}

// The pointers address elements of children, so they dangle once that vector reallocates or the
// element is destroyed.
std::vector<const XmlElement*> XmlElement::Children(std::string_view childName) const {
    std::vector<const XmlElement*> out;
    for (const XmlElement& c : children) {
        if (c.name == childName) out.push_back(&c);
    }
    return out;
}

XmlElement ParseXml(std::string_view bytes, std::string_view source) {
    InitLibrary();
    // This check also makes the int cast below safe: 64 × 1024 × 1024 = 67,108,864 bytes fits
    // easily in an int.
    if (bytes.size() > kMaxXmlBytes) {
        ThrowMessage(MakeMessage("XMLParser.parse_error", {source, "0", "document too large"}));
    }
    // It is declared before ctxt and doc, so it is destroyed after both, and the handlers come
    // back only once libxml has finished with the document.
    const QuietDiagnostics quiet;
    std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) ThrowMessage(MakeMessage("XMLParser.parse_error", {source, "0", "out of memory"}));
    // No network, no external DTD, no entity substitution, no diagnostics
    // printed; the parser's default limits on depth and sizes stay on.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    std::unique_ptr<xmlDoc, DocDeleter> doc(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                                              nullptr, nullptr, options));
    // A missing document and a context marked not well formed both count as failure; no partial
    // tree is ever returned.
    if (!doc || !ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt.get());
        // Line "0" and the text "not well formed" stand in when the context recorded no error.
        const std::string line = std::to_string(err != nullptr ? err->line : 0);
        const std::string what = Trimmed(err != nullptr && err->message != nullptr ? err->message : "not well formed");
        ThrowMessage(MakeMessage("XMLParser.parse_error", {source, line, what}));
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr) ThrowMessage(MakeMessage("XMLParser.parse_error", {source, "0", "no root element"}));
    // The tree is copied out here, while doc is still alive; doc is freed on return.
    return Convert(root);
}

std::string ReadWholeFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) ThrowMessage(MakeMessage("XMLParser.cant_read", {path}));
    std::string bytes;
    char buffer[65536];
    bool tooLarge = false;
    for (;;) {
        // Reads in blocks of 64 KiB until fread returns 0, which covers both end of file and a
        // read error.
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        if (n == 0) break;
        // The cap is tested before appending, so bytes never exceeds kMaxXmlBytes: a file of
        // exactly 67,108,864 bytes is accepted, and one byte more is refused.
        if (bytes.size() + n > kMaxXmlBytes) {
            tooLarge = true;
            break;
        }
        bytes.append(buffer, n);
    }
    // ferror has to be read before fclose, because the FILE is gone after closing. A read error is
    // reported ahead of the size.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) ThrowMessage(MakeMessage("XMLParser.cant_read", {path}));
    if (tooLarge) ThrowMessage(MakeMessage("XMLParser.parse_error", {path, "0", "document too large"}));
    return bytes;
}

// The path serves both as the file to read and as the source named in parse errors.
XmlElement ParseXmlFile(const std::string& path) { return ParseXml(ReadWholeFile(path), path); }

}  // namespace control::base
