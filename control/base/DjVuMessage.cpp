/*
 * Builds the message catalogue from messages.xml. The constructor searches the profile folders,
 * LoadFirst parses the first usable file and, recursively, the files its HEAD elements include,
 * gathering their BODY elements, and Load turns each named MESSAGE in those bodies into an entry.
 * Failures to search, parse or include do not throw; each becomes a pending error, mostly in
 * FailedToParse's two-line form. Parsed documents are kept in documents_ because the gathered body
 * pointers point into them.
 */
#include "control/base/DjVuMessage.h"

#include <algorithm>
#include <set>

#include "control/base/BaseError.h"
#include "control/base/FileName.h"

namespace control::base {

namespace {

constexpr char kMessagesFile[] = "messages.xml";

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The elements with the name: the document element itself, or its children.
std::vector<const XmlElement*> TopElements(const XmlElement& root, std::string_view name) {
    // A root with the name stands alone; otherwise only its direct children with that name count.
    if (root.name == name) return {&root};
    return root.Children(name);
}

// Two lines: the parse-failure message naming the address, then the error text as given.
std::string FailedToParse(std::string_view address, std::string_view errorText) {
    std::string lines = MakeMessage(kFailedToParseName, {address});
    lines += kLineSeparator;
    lines += errorText;
    return lines;
}

}  // namespace

std::string EntryText(const XmlElement& message) {
    std::string text;
    if (const std::optional<std::string_view> value = message.Attribute("value")) {
        text = *value;
    } else {
        const std::string& content = message.text;
        const auto firstText = std::find_if_not(content.begin(), content.end(), IsWhiteSpace);
        const std::size_t firstLineFeed = content.find('\n');
        std::size_t start = 0;
        // The first line is dropped only when it is all whitespace: for "\n  Hello" the first text
        // is at 3, after the line feed at 0, so start is 1 and "  Hello" is kept.
        if (firstText != content.end() && firstLineFeed != std::string::npos &&
            static_cast<std::size_t>(firstText - content.begin()) > firstLineFeed) {
            start = firstLineFeed + 1;
        }
        text = content.substr(start);
    }
    while (!text.empty() && IsWhiteSpace(text.back())) text.pop_back();
    return text;
}

DjVuMessage::DjVuMessage(const CatalogueEnvironment& env) : DjVuMessage(env, SearchProfileFolders(env)) {}

DjVuMessage::DjVuMessage(const CatalogueEnvironment& env, const ProfileSearch& search) {
    // A failed search loads nothing: the catalogue stays empty with one pending error.
    if (!search.error.empty()) {
        AddPendingError(FailedToParse(kMessagesFile, search.error));
        return;
    }
    Load(env, search.folders);
}

void DjVuMessage::Load(const CatalogueEnvironment& env, const std::vector<std::string>& folders) {
    std::vector<const XmlElement*> bodies;
    // LoadFirst handles parse errors itself; what escapes it, such as another exception from a
    // hook, ends the loading, but the bodies gathered so far are still read below, and a foreign
    // exception's text is cleaned so it stays one parameter.
    try {
        LoadFirst(env, folders, kMessagesFile, 0, bodies);
    } catch (const BaseError& e) {
        AddPendingError(FailedToParse(kMessagesFile, e.MessageText()));
    } catch (const std::exception& e) {
        AddPendingError(FailedToParse(kMessagesFile, CleanParameter(e.what())));
    }
    for (const XmlElement* body : bodies) {
        for (const XmlElement* message : body->Children("MESSAGE")) {
            const std::optional<std::string_view> name = message->Attribute("name");
            if (!name) continue;
            MessageEntry entry;
            entry.text = EntryText(*message);
            if (const auto number = message->Attribute("number")) entry.number = *number;
            // Bodies are in load order, the including file before its includes, so an included
            // file's entry replaces an earlier one of the same name.
            entries_.insert_or_assign(std::string(*name), std::move(entry));
        }
    }
}

// Searches the folders in order for the file; the first that parses and has
// a BODY or a HEAD is used, together with what it includes. Returns whether
// one was used.
bool DjVuMessage::LoadFirst(const CatalogueEnvironment& env, const std::vector<std::string>& folders,
                            const std::string& fileName, int depth, std::vector<const XmlElement*>& bodies) {
    for (const std::string& folder : folders) {
        const std::string path = JoinPath(folder, fileName);
        if (!env.isFile(path)) continue;
        std::unique_ptr<XmlElement> document;
        try {
            document = std::make_unique<XmlElement>(ParseXml(env.readFile(path), path));
        } catch (const BaseError& e) {
            AddPendingError(FailedToParse(path, e.MessageText()));
            // An unreadable or unparsable file is recorded and the next folder is tried.
            continue;
        }
        const std::vector<const XmlElement*> fileBodies = TopElements(*document, "BODY");
        const std::vector<const XmlElement*> heads = TopElements(*document, "HEAD");
        // A parsed file without BODY or HEAD is passed over silently.
        if (fileBodies.empty() && heads.empty()) continue;

        // Recorded before its includes are followed, so an include that joins to this same path is
        // skipped below.
        filesRead_.push_back(path);
        bodies.insert(bodies.end(), fileBodies.begin(), fileBodies.end());
        // The elements stay where they are: bodies point into the kept document.
        documents_.push_back(std::move(document));

        // Includes are searched only in the including file's own folder.
        const std::vector<std::string> here{ParentFolder(path)};
        for (const XmlElement* head : heads) {
            for (const XmlElement* include : head->Children("INCLUDE")) {
                const std::optional<std::string_view> name = include->Attribute("name");
                if (!name || name->empty()) continue;
                const std::string target = JoinPath(here.front(), *name);
                if (std::find(filesRead_.begin(), filesRead_.end(), target) != filesRead_.end()) continue;
                // With messages.xml at depth 0, includes load down to depth kMaxIncludeDepth; one
                // level deeper is refused with an error.
                if (depth + 1 > kMaxIncludeDepth) {
                    AddPendingError(MakeMessage("DjVuMessage.include_too_deep", {target}));
                    continue;
                }
                // An include found in no folder returns false, adding nothing and no error.
                LoadFirst(env, here, std::string(*name), depth + 1, bodies);
            }
        }
        // The first usable file ends the search, so later folders are never read.
        return true;
    }
    return false;
}

}  // namespace control::base
