#include "control/base/DjVuMessageLite.h"

#include <algorithm>

#include "control/base/BaseError.h"
#include "control/base/MessageFormat.h"

namespace control::base {

namespace {

// The fixed texts used when the catalogue has no entry for these names. The
// character references in the third stay as written.
constexpr std::string_view kUnrecognizedText =
    "** Unrecognized DjVu Message: [Contact Vantrell for assistance]\n\t** Message name:  %1!s!";
constexpr std::string_view kParameterText = "\t   Parameter: %1!s!";
constexpr std::string_view kFailedToParseText = "Failed to parse XML message file:&#10;&#09;&apos;%1!s!&apos;.";

// Where the next parameter or nested message starts: the first tab or
// vertical tab from `from`, else the end.
std::size_t NextSeparator(std::string_view line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
        if (line[i] == '\t' || line[i] == '\v') return i;
    return line.size();
}

}  // namespace

// One call of TranslateMessage: the work left and the entries to use.
struct DjVuMessageLite::Translation {
    const DjVuMessageLite& catalogue;
    std::size_t budget = kTranslationBudget;

    std::string Text(std::string_view text, int depth) {
        std::string out;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(kLineSeparator, start), text.size());
            // An empty stretch (two line feeds in a row, or one at the end)
            // is not a message and is left empty.
            if (end > start) out += Line(text.substr(start, end - start), depth);
            if (end == text.size()) break;
            out += kLineSeparator;
            start = end + 1;
        }
        return out;
    }

    std::string Line(std::string_view line, int depth) {
        if (depth > kMaxNesting || budget == 0) return std::string(line);
        // Reading the line counts as work too: lines built from long values
        // can be many, each short in what it adds.
        Charge(line.size());
        const std::size_t nameEnd = NextSeparator(line, 0);
        const std::string_view name = line.substr(0, nameEnd);

        std::string text;
        std::string_view number;
        const MessageEntry* entry = catalogue.FindEntry(name);
        if (entry != nullptr && !entry->text.empty()) {
            text = entry->text;
            number = entry->number;
        } else if (name == kUnrecognizedName) {
            text = kUnrecognizedText;
        } else if (name == kParameterName) {
            text = kParameterText;
        } else if (name == kFailedToParseName) {
            text = kFailedToParseText;
        } else {
            std::string wrapped = kUnrecognizedName;
            wrapped += kParameterSeparator;
            wrapped += line;
            return Line(wrapped, depth + 1);
        }

        unsigned n = 1;
        std::size_t pos = nameEnd;
        while (pos < line.size()) {
            if (line[pos] == kParameterSeparator) {
                const std::size_t end = NextSeparator(line, pos + 1);
                Fill(text, n++, line.substr(pos + 1, end - pos - 1), depth);
                pos = end;
            } else {
                // A vertical tab: the rest of the line is a nested message
                // whose translation is the next parameter.
                Fill(text, n++, Line(line.substr(pos + 1), depth + 1), depth);
                break;
            }
        }
        FillParameter(text, 0, number, Limit(text, number));
        Charge(text.size());
        return text;
    }

    // Filling may repeat a value as often as the entry asks only while the
    // budget lasts; after that one copy still fits, so the text grows no
    // more than by adding up its parts and every parameter stays readable.
    std::size_t Limit(const std::string& text, std::string_view value) const {
        return std::max(budget, text.size() + value.size());
    }

    void Fill(std::string& text, unsigned n, std::string_view value, int depth) {
        if (FillParameter(text, n, value, Limit(text, value)) || n == 0) return;
        std::string line = kParameterName;
        line += kParameterSeparator;
        line += value;
        text += kLineSeparator;
        text += Line(line, depth + 1);
        text += kLineSeparator;
    }

    void Charge(std::size_t produced) { budget -= std::min(budget, std::max<std::size_t>(produced, 1)); }
};

DjVuMessageLite::DjVuMessageLite(MessageMap entries, std::string pendingErrors)
    : entries_(std::move(entries)), pending_(std::move(pendingErrors)) {}

const MessageEntry* DjVuMessageLite::FindEntry(std::string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::string DjVuMessageLite::PendingErrors() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

void DjVuMessageLite::AddPendingError(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!pending_.empty()) pending_ += kLineSeparator;
    pending_ += line;
}

std::string DjVuMessageLite::TranslateMessage(std::string_view messageText) const {
    std::string pending;
    {
        std::lock_guard lock(mutex_);
        pending.swap(pending_);
    }
    std::string out;
    if (!pending.empty()) {
        Translation first{*this};
        out = first.Text(pending, 0);
        out += kLineSeparator;
    }
    Translation translation{*this};
    out += translation.Text(messageText, 0);
    return out;
}

}  // namespace control::base
