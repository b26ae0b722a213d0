#include "control/base/DjVuMessageLite.h"

#include <algorithm>
#include <span>
#include <vector>

#include "control/base/BaseError.h"
#include "control/base/MessageFormat.h"
#include "control/base/TextBuffer.h"

namespace control::base {

namespace {

// The fixed texts used when the catalogue has no entry for these names. The
// character references in the third stay as written.
constexpr std::string_view kUnrecognizedText =
    "** Unrecognized DjVu Message: [Contact Vantrell for assistance]\n\t** Message name:  %1!s!";
constexpr std::string_view kParameterText = "\t   Parameter: %1!s!";
constexpr std::string_view kFailedToParseText = "Failed to parse XML message file:&#10;&#09;&apos;%1!s!&apos;.";

// Where the parameters and nested messages of a line start: each tab, and
// the first vertical tab, after which the line is one nested message. The
// line is searched once for the vertical tab, which is rare, and then for
// each tab.
class Separators {
public:
    explicit Separators(std::string_view line) : line_(line), nested_(std::min(line.find('\v'), line.size())) {}
    // The first separator from `from`, else the end.
    std::size_t Next(std::size_t from) const { return std::min(line_.find('\t', from), nested_); }

private:
    std::string_view line_;
    std::size_t nested_;
};

}  // namespace

// One call of TranslateMessage: the work left and the entries to use.
struct DjVuMessageLite::Translation {
    const EntryTable& table;
    const Entry& parameter;
    std::size_t budget = kTranslationBudget;
    // The values of the lines being translated, and the numbers of those
    // without a mark, outer lines below inner ones: each line pushes its
    // own and takes them off when done. The thread keeps all three between
    // translations, so a line costs no allocation of its own.
    std::vector<std::string_view>& values;
    std::vector<bool>& occurs;
    std::vector<std::size_t>& missing;

    void Text(std::string_view text, int depth, TextBuffer& out) {
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(kLineSeparator, start), text.size());
            // An empty stretch (two line feeds in a row, or one at the end)
            // is not a message and is left empty.
            if (end > start) Line(text.substr(start, end - start), depth, out);
            if (end == text.size()) break;
            out.push_back(kLineSeparator);
            start = end + 1;
        }
    }

    // Appends the translation of one line to out.
    void Line(std::string_view line, int depth, TextBuffer& out) {
        if (depth > kMaxNesting || budget == 0) {
            out.append(line);
            return;
        }
        // Reading the line counts as work too: lines built from long values
        // can be many, each short in what it adds.
        Charge(line.size());
        const Separators separators(line);
        const std::size_t nameEnd = separators.Next(0);
        const auto found = table.find(line.substr(0, nameEnd));
        if (found == table.end()) {
            std::string wrapped(kUnrecognizedName);
            wrapped += kParameterSeparator;
            wrapped += line;
            Line(wrapped, depth + 1, out);
            return;
        }
        const Entry& entry = *found->second;

        // Value 0 is the entry's number, then the parameters in order; a
        // vertical tab makes the rest of the line a nested message whose
        // translation is the last parameter.
        const std::size_t first = values.size();
        values.push_back(entry.number);
        TextBuffer nested;
        std::size_t pos = nameEnd;
        while (pos < line.size()) {
            if (line[pos] == kParameterSeparator) {
                const std::size_t end = separators.Next(pos + 1);
                values.push_back(line.substr(pos + 1, end - pos - 1));
                pos = end;
            } else {
                Line(line.substr(pos + 1), depth + 1, nested);
                values.push_back(nested.view());
                break;
            }
        }
        Fill(entry, first, !nested.empty(), depth, out);
    }

    // Fills the entry's marks with the values from `first` on (number
    // first), appends the result and a line for each parameter the entry
    // has no mark for, and takes the values off. Values hold no separator,
    // except the last when it is a nested message's translation.
    void Fill(const Entry& entry, std::size_t first, bool lastNested, int depth, TextBuffer& out) {
        const std::span<const std::string_view> filled = std::span(values).subspan(first);
        // Every mark is filled in one pass over the entry's text, so what a
        // value holds is never taken for a mark. Filling may repeat a value
        // as often as the entry asks only while the budget lasts; after that
        // the text grows no more than by adding up its parts. The template
        // answers alone when its result fits the budget.
        const std::size_t start = out.size();
        // The parameter lines translate lines of their own, which fill
        // `occurs` anew: the numbers without a mark are noted first.
        const std::size_t firstMissing = missing.size();
        if (const std::size_t max = entry.text.MaxFilledSize(filled); max <= budget) {
            out.ExtendTo(entry.text.Write(filled, out.Room(max)));
            for (std::size_t n = 1; n < filled.size(); ++n)
                if (!entry.text.Occurs(n)) missing.push_back(n);
        } else {
            std::size_t size = entry.text.Text().size();
            for (const std::string_view value : filled) size += value.size();
            std::string text;
            FillParameters(entry.text.Text(), filled, text, occurs, std::max(budget, size));
            out.append(text);
            for (std::size_t n = 1; n < occurs.size(); ++n)
                if (!occurs[n]) missing.push_back(n);
        }
        const std::size_t last = filled.size() - 1;
        for (std::size_t i = firstMissing; i < missing.size(); ++i) {
            const std::size_t n = missing[i];
            out.push_back(kLineSeparator);
            ParameterLine(values[first + n], lastNested && n == last, depth + 1, out);
            out.push_back(kLineSeparator);
        }
        missing.resize(firstMissing);
        values.resize(first);
        Charge(out.size() - start);
    }

    // The translation of the line "DjVuMessage.Parameter<tab>value". A value
    // without separators is one parameter, so the line need not be built
    // and read again.
    void ParameterLine(std::string_view value, bool mayHoldSeparators, int depth, TextBuffer& out) {
        if (mayHoldSeparators) mayHoldSeparators = value.find('\t') != value.npos || value.find('\v') != value.npos;
        if (depth > kMaxNesting || budget == 0 || mayHoldSeparators) {
            std::string line(kParameterName);
            line += kParameterSeparator;
            line += value;
            Line(line, depth, out);
            return;
        }
        Charge(std::string_view(kParameterName).size() + 1 + value.size());
        // The usual entry has a mark for its parameter, so no line of its
        // own follows: filled straight from the two values.
        if (parameter.text.Occurs(1)) {
            const std::string_view lineValues[] = {parameter.number, value};
            if (const std::size_t max = parameter.text.MaxFilledSize(lineValues); max <= budget) {
                const std::size_t start = out.size();
                out.ExtendTo(parameter.text.Write(lineValues, out.Room(max)));
                Charge(out.size() - start);
                return;
            }
        }
        const std::size_t first = values.size();
        values.push_back(parameter.number);
        values.push_back(value);
        Fill(parameter, first, false, depth, out);
    }

    void Charge(std::size_t produced) { budget -= std::min(budget, std::max<std::size_t>(produced, 1)); }
};

DjVuMessageLite::DjVuMessageLite(MessageMap entries, std::string pendingErrors)
    : entries_(std::move(entries)), pending_(std::move(pendingErrors)), hasPending_(!pending_.empty()) {}

const DjVuMessageLite::Entry& DjVuMessageLite::MakeTable() const {
    if (const Entry* parameter = parameter_.load(std::memory_order_acquire)) return *parameter;
    std::lock_guard lock(tableMutex_);
    if (const Entry* parameter = parameter_.load(std::memory_order_relaxed)) return *parameter;
    const std::pair<std::string_view, std::string_view> fixed[] = {
        {kUnrecognizedName, kUnrecognizedText},
        {kParameterName, kParameterText},
        {kFailedToParseName, kFailedToParseText},
    };
    // Anew, should an earlier attempt have failed half way; reserved whole,
    // so the table's pointers stay valid.
    table_.clear();
    tableEntries_.clear();
    tableEntries_.reserve(entries_.size() + std::size(fixed));
    // At most one name in two buckets: most names are found at the first
    // node, for a few pointers more per entry.
    table_.max_load_factor(0.5f);
    table_.reserve(entries_.size() + std::size(fixed));
    // An entry with an empty text counts as none.
    for (const auto& [name, entry] : entries_) {
        if (entry.text.empty()) continue;
        table_.emplace(name, &tableEntries_.emplace_back(Entry{MessageTemplate(entry.text), entry.number}));
    }
    for (const auto& [name, text] : fixed) {
        if (table_.contains(name)) continue;
        table_.emplace(name, &tableEntries_.emplace_back(Entry{MessageTemplate(text), {}}));
    }
    const Entry* parameter = table_.at(kParameterName);
    parameter_.store(parameter, std::memory_order_release);
    return *parameter;
}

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
    hasPending_.store(true, std::memory_order_release);
}

std::string DjVuMessageLite::TranslateMessage(std::string_view messageText) const {
    std::string pending;
    if (hasPending_.load(std::memory_order_acquire)) {
        std::lock_guard lock(mutex_);
        pending.swap(pending_);
        hasPending_.store(false, std::memory_order_release);
    }
    const Entry& parameter = MakeTable();
    // One thread-local object, reached once a translation: the text is
    // built in a buffer the thread keeps, and the result made at its size.
    struct Scratch {
        TextBuffer text;
        std::vector<std::string_view> values;
        std::vector<bool> occurs;
        std::vector<std::size_t> missing;
    };
    thread_local Scratch scratch;
    auto& [out, values, occurs, missing] = scratch;
    out.clear();
    values.clear();
    missing.clear();
    if (!pending.empty()) {
        Translation first{table_, parameter, kTranslationBudget, values, occurs, missing};
        first.Text(pending, 0, out);
        out.push_back(kLineSeparator);
    }
    Translation translation{table_, parameter, kTranslationBudget, values, occurs, missing};
    translation.Text(messageText, 0, out);
    std::string result(out.view());
    // A long message or one of very many parameters leaves no large buffers
    // behind.
    constexpr std::size_t kKeptText = 64 * 1024;
    constexpr std::size_t kKeptValues = 1024;
    if (out.capacity() > kKeptText) out = TextBuffer();
    if (values.capacity() > kKeptValues) std::vector<std::string_view>().swap(values);
    if (occurs.capacity() > kKeptValues) std::vector<bool>().swap(occurs);
    if (missing.capacity() > kKeptValues) std::vector<std::size_t>().swap(missing);
    return result;
}

}  // namespace control::base
