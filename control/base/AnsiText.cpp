#include "control/base/AnsiText.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace control::base {

namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 when malformed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < len; ++k) {
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    }
    return len;
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts one unit; false when the converter refuses it.
    bool convert(std::string_view in, std::string& out) {
        char buffer[16];
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) {
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        return true;
    }

private:
    iconv_t cd_;
};

std::string CodePageName(unsigned codePage) { return "CP" + std::to_string(codePage); }

const char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

unsigned AnsiCodePage() { return platform::GetACP(); }
void SetAnsiCodePage(unsigned codePage) { platform::SetProcessAnsiCodePage(codePage); }

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string AnsiToUtf8(std::string_view text, unsigned codePage) {
    std::string out;
    out.reserve(text.size());
    if (codePage == kCodePageUtf8) {
        // Already UTF-8: only malformed sequences need replacing.
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t n = Utf8SequenceLength(text, i);
            if (n == 0) {
                out += kReplacement;
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
        }
        return out;
    }
    Converter conv("UTF-8", CodePageName(codePage));
    // Single-byte code pages are converted byte by byte; a double-byte code
    // page is tried with a lead byte and its follower first.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (conv.ok() && conv.convert(text.substr(i, 1), out)) {
            ++i;
        } else if (conv.ok() && i + 1 < text.size() && conv.convert(text.substr(i, 2), out)) {
            i += 2;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view text, unsigned codePage) {
    std::string out;
    out.reserve(text.size());
    if (codePage == kCodePageUtf8) {
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t n = Utf8SequenceLength(text, i);
            if (n == 0) {
                out += '?';
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
        }
        return out;
    }
    Converter conv(CodePageName(codePage), "UTF-8");
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += '?';
            ++i;
        } else if (n == 1) {
            out += text[i];
            ++i;
        } else {
            if (!conv.ok() || !conv.convert(text.substr(i, n), out)) out += '?';
            i += n;
        }
    }
    return out;
}

}  // namespace control::base
