/*
 * Turns a byte string into a quoted JSON literal. ASCII bytes are copied or escaped, and each byte
 * of 0x80 or above starts a UTF-8 sequence that is copied whole or replaced.
 */
#include "viewer/script/Json.h"

#include <cstdio>

#include "kernel/Utf8.h"

namespace viewer::script {

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        // Copy a well-formed UTF-8 sequence whole; anything else is replaced.
        const kernel::Utf8Step step = kernel::NextUtf8(s, i);
        if (step.valid)
            out.append(s.substr(i, step.length));
        else
            out += kernel::kReplacementUtf8;
        // The step's length is skipped whether the sequence was kept or replaced.
        i += step.length;
    }
    out += '"';
    return out;
}

}  // namespace viewer::script
