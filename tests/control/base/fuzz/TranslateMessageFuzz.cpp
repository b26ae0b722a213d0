// TranslateMessage against entry texts and message texts from anywhere: the
// input is cut at zero bytes into the entry texts of "A", "B",
// "DjVuMessage.Unrecognized" and "DjVuMessage.Parameter", then the message
// text itself (with fewer pieces, the last piece is the message text). The
// first entry text is also filled through its template and through
// FillParameters, which must agree.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "control/base/DjVuMessageLite.h"
#include "control/base/MessageFormat.h"

using namespace control::base;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (pieces.size() < 4) {
        const std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos) break;
        pieces.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    const std::string_view message = input.substr(std::min(start, input.size()));

    static const char* const kNames[] = {"A", "B", kUnrecognizedName, kParameterName};
    MessageMap entries;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        entries[kNames[i]] = MessageEntry{std::string(pieces[i]), i == 0 ? "42" : ""};
    }
    const DjVuMessageLite catalogue(std::move(entries), pieces.empty() ? "" : "B\tpending");
    const std::string out = catalogue.TranslateMessage(message);
    if (out.size() > (std::size_t{64} << 20)) std::abort();  // a translation must stay bounded

    // The format filler on its own, with the message as the value.
    if (!pieces.empty()) (void)FormatValue(pieces[0], message);

    // The first text read once for its marks fills as the text itself does,
    // with the message's tab-separated pieces as values, or declines.
    if (!pieces.empty()) {
        std::vector<std::string_view> values;
        for (std::size_t p = 0;;) {
            const std::size_t end = std::min(message.find('\t', p), message.size());
            values.push_back(message.substr(p, end - p));
            if (end == message.size()) break;
            p = end + 1;
        }
        const MessageTemplate filled(pieces[0]);
        for (const std::size_t maxSize : {std::string::npos, std::size_t{64}}) {
            std::string expected;
            std::vector<bool> occurs;
            FillParameters(pieces[0], values, expected, occurs, maxSize);
            std::string out;
            if (!filled.Fill(values, out, maxSize)) {
                if (!out.empty()) std::abort();
                continue;
            }
            if (out != expected) std::abort();
            for (std::size_t n = 0; n < values.size(); ++n)
                if (filled.Occurs(n) != occurs[n]) std::abort();
        }
    }
    return 0;
}
