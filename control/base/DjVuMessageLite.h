#pragma once
// The message catalogue that turns the base layer's message texts into
// readable text. DjVuMessageLite has no entries of its own, so every name
// comes out through the fixed English fall-backs; DjVuMessage (its subclass)
// fills the entries from the message files.
//
// One catalogue object serves the whole process. It is made on the first
// translation: a DjVuMessage when UseFullCatalogue was called before, a
// DjVuMessageLite otherwise, and it stays as it was made.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "control/base/CatalogueEnvironment.h"
#include "control/base/MessageFormat.h"

namespace control::base {

struct MessageEntry {
    std::string text;    // with references decoded and trailing white space cut
    std::string number;  // the "number" attribute, or empty
};

// Looked up by a view of the name, without making a string of it.
struct MessageNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using MessageMap = std::unordered_map<std::string, MessageEntry, MessageNameHash, std::equal_to<>>;

inline constexpr char kUnrecognizedName[] = "DjVuMessage.Unrecognized";
inline constexpr char kParameterName[] = "DjVuMessage.Parameter";
inline constexpr char kFailedToParseName[] = "DjVuMessage.failed_to_parse_XML";

// A single translation stops repeating values once it has read and produced
// this much text, and stops translating nested messages this deep (what is left
// comes out as written). Message files can be written by anyone, and a
// catalogue whose entries feed each other must not make one error report
// grow without end.
inline constexpr std::size_t kTranslationBudget = 64u * 1024u;
inline constexpr int kMaxNesting = 32;

class DjVuMessageLite {
public:
    DjVuMessageLite() = default;
    explicit DjVuMessageLite(MessageMap entries, std::string pendingErrors = {});
    virtual ~DjVuMessageLite() = default;
    DjVuMessageLite(const DjVuMessageLite&) = delete;
    DjVuMessageLite& operator=(const DjVuMessageLite&) = delete;

    // Translates a message text of one or more lines. Pending load errors,
    // if any, are translated first and put in front, once.
    std::string TranslateMessage(std::string_view messageText) const;

    // The entry of a name (exact text); nullptr when there is none.
    const MessageEntry* FindEntry(std::string_view name) const;
    const MessageMap& Entries() const { return entries_; }
    // The load errors not yet shown, one per line.
    std::string PendingErrors() const;

    // The process's catalogue, made on first use.
    static std::shared_ptr<const DjVuMessageLite> create();
    // Makes the next creation of the process's catalogue read the message files.
    static void UseFullCatalogue();
    // Translates with the process's catalogue.
    static std::string LookUp(std::string_view messageText);

    // What the process's catalogue uses to find its files; takes effect for
    // a catalogue not made yet. The process environment by default.
    static void SetProcessEnvironment(CatalogueEnvironment env);
    // Forgets the process's catalogue, the profile folders and the
    // UseFullCatalogue request, and returns to the process environment.
    static void ResetProcessCatalogueForTesting();

protected:
    void AddPendingError(std::string_view line);

    MessageMap entries_;

private:
    struct Translation;
    // What a name translates with: its text, read once for its marks, and
    // its number.
    struct Entry {
        MessageTemplate text;
        std::string_view number;
    };
    // The table holds only a pointer beside each name, so that looking a
    // name up reads little memory.
    using EntryTable = std::unordered_map<std::string_view, const Entry*, MessageNameHash, std::equal_to<>>;
    // Makes, on the first call, the table of every name with a text: the
    // entries that have one, and the names with a fixed text that have
    // none. Entries do not change once the catalogue translates, so the
    // table views their names and texts. Returns the entry of parameter
    // lines, which is in it.
    const Entry& MakeTable() const;
    mutable std::mutex tableMutex_;
    mutable std::vector<Entry> tableEntries_;
    mutable EntryTable table_;
    // Set once the table is made: most translations find it made and take
    // no lock.
    mutable std::atomic<const Entry*> parameter_{nullptr};

    mutable std::mutex mutex_;
    mutable std::string pending_;
    // Whether pending_ holds anything, read without the lock: most
    // translations have nothing pending.
    mutable std::atomic<bool> hasPending_{false};
};

}  // namespace control::base
