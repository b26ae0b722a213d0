#include "control/base/MessageFormat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "kernel/Utf8.h"

namespace control::base {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    char letter = 0;
};

// Reads up to three digits; false when more follow or the value is over max.
bool ReadNumber(std::string_view f, std::size_t& i, int max, int& out) {
    std::size_t start = i;
    int value = 0;
    while (i < f.size() && IsDigit(f[i])) {
        if (i - start >= 3) return false;
        value = value * 10 + (f[i] - '0');
        ++i;
    }
    if (value > max) return false;
    out = value;
    return true;
}

std::optional<Spec> ParseSpec(std::string_view f) {
    Spec spec;
    std::size_t i = 0;
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) {
        if (spec.flags.size() >= 5) return std::nullopt;
        spec.flags += f[i++];
    }
    if (i < f.size() && IsDigit(f[i])) {
        if (!ReadNumber(f, i, kMaxFormatWidth, spec.width)) return std::nullopt;
    }
    if (i < f.size() && f[i] == '.') {
        ++i;
        spec.precision = 0;
        if (i < f.size() && IsDigit(f[i]) && !ReadNumber(f, i, kMaxFormatPrecision, spec.precision)) {
            return std::nullopt;
        }
    }
    // Length modifiers say what the caller passed; here the value is always
    // converted to the widest type, so they are read and dropped.
    for (std::string_view mod : {"I64", "I32", "hh", "ll", "h", "l", "L"}) {
        if (f.substr(i).starts_with(mod)) {
            i += mod.size();
            break;
        }
    }
    if (i + 1 != f.size()) return std::nullopt;
    spec.letter = f[i];
    if (std::string_view("diouxXfFeEgGsS").find(spec.letter) == std::string_view::npos) return std::nullopt;
    return spec;
}

std::string PrintfSpec(const Spec& spec, std::string_view length) {
    std::string fmt = "%" + spec.flags;
    if (spec.width >= 0) fmt += std::to_string(spec.width);
    if (spec.precision >= 0) fmt += "." + std::to_string(spec.precision);
    fmt += length;
    fmt += spec.letter;
    return fmt;
}

template <typename T>
std::string Print(const std::string& fmt, T value) {
    // Width and precision are bounded, so this fits easily; a double of the
    // largest magnitude printed with "f" needs about 310 + precision bytes.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, fmt.c_str(), value);
    if (n < 0) return {};
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string FormatText(const Spec& spec, std::string_view value) {
    std::string text(value);
    if (spec.precision >= 0) {
        // Keep the first `precision` characters.
        text.resize(kernel::Utf8PrefixBytes(text, static_cast<std::size_t>(spec.precision)));
    }
    const std::size_t len = kernel::CountUtf8Characters(text);
    if (spec.width > 0 && len < static_cast<std::size_t>(spec.width)) {
        const std::string pad(static_cast<std::size_t>(spec.width) - len, ' ');
        text = spec.flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

}  // namespace

long long IntegerValue(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && IsSpace(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL
                                              : static_cast<unsigned long long>(LLONG_MAX);
    bool clamped = false;
    for (; i < value.size() && IsDigit(value[i]); ++i) {
        const unsigned digit = static_cast<unsigned>(value[i] - '0');
        if (magnitude > (limit - digit) / 10) {
            clamped = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (clamped) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

std::optional<double> NumberValue(std::string_view value) {
    std::size_t b = 0, e = value.size();
    while (b < e && IsSpace(value[b])) ++b;
    while (e > b && IsSpace(value[e - 1])) --e;
    const std::string_view s = value.substr(b, e - b);
    // Only plain decimal notation: no "inf", "nan" or hexadecimal forms.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    const std::string copy(s);
    // Read in the C locale's notation whatever locale the program runs in:
    // plain strtod would stop at the "." under a locale with a decimal comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    errno = 0;
    const double d = strtod_l(copy.c_str(), nullptr, cLocale);
    // Out of range: strtod gives infinity, which is not a number worth printing.
    if (errno == ERANGE && (d > 1.0 || d < -1.0)) return std::nullopt;
    return d;
}

std::string FormatValue(std::string_view format, std::string_view value) {
    const std::optional<Spec> spec = ParseSpec(format);
    if (!spec) return std::string(value);
    switch (spec->letter) {
        case 'd':
        case 'i':
            return Print(PrintfSpec(*spec, "ll"), IntegerValue(value));
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            return Print(PrintfSpec(*spec, "ll"), static_cast<unsigned long long>(IntegerValue(value)));
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            const std::optional<double> number = NumberValue(value);
            if (!number) return std::string(value);
            return Print(PrintfSpec(*spec, ""), *number);
        }
        default:
            return FormatText(*spec, value);
    }
}

namespace {

// How a mark's format puts its value in. A format of a byte outside ASCII
// puts the value in as it is, and so does plain "s", the usual one; plain
// "d" and "i" skip printf as well: these run for every parameter of every
// line.
enum class FormatKind : std::uint8_t { Text, Integer, Formatted };

FormatKind KindOf(std::string_view format) {
    if (static_cast<unsigned char>(format[0]) >= 0x80 || format == "s" || format == "S") return FormatKind::Text;
    if (format == "d" || format == "i") return FormatKind::Integer;
    return FormatKind::Formatted;
}

// The most bytes a value can grow by when formatted: a number printed with
// the widest format, or text padded to the widest field.
constexpr std::size_t kFormattedGrowth = 512;
// The most digits and sign of an integer.
constexpr std::size_t kIntegerDigits = 20;

// Appends a value formatted by the format that follows its mark.
void AppendFormatted(std::string& out, std::string_view format, std::string_view value) {
    switch (KindOf(format)) {
        case FormatKind::Text:
            out += value;
            break;
        case FormatKind::Integer: {
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, IntegerValue(value)).ptr);
            break;
        }
        case FormatKind::Formatted:
            out += FormatValue(format, value);
            break;
    }
}

// Where the format of a mark ending at formatStart closes: the next "!"
// after the format's first character; npos when there is none.
std::size_t FormatClose(std::string_view text, std::size_t formatStart) {
    return formatStart < text.size() ? text.find('!', formatStart + 1) : std::string_view::npos;
}

// A mark "%N!" starting at pos: "%", a number of at most nine digits
// written without leading zeros, and "!". Its number and where its format
// starts; empty when no mark starts there.
struct Mark {
    std::size_t n;
    std::size_t formatStart;
};

std::optional<Mark> MarkAt(std::string_view text, std::size_t pos) {
    std::size_t i = pos + 1;
    std::size_t n = 0;
    while (i < text.size() && IsDigit(text[i]) && i - pos <= 9) n = n * 10 + static_cast<std::size_t>(text[i++] - '0');
    const std::size_t digits = i - pos - 1;
    if (digits == 0 || digits > 9 || i >= text.size() || text[i] != '!' || (digits > 1 && text[pos + 1] == '0')) {
        return std::nullopt;
    }
    return Mark{n, i + 1};
}

}  // namespace

bool FillParameter(std::string& text, unsigned n, std::string_view value, std::size_t maxSize) {
    // "%N!", written by hand: this runs for every parameter of every line.
    char markText[16];
    char* end = std::to_chars(markText + 1, markText + sizeof markText - 1, n).ptr;
    markText[0] = '%';
    *end++ = '!';
    const std::string_view mark(markText, static_cast<std::size_t>(end - markText));
    std::size_t pos = text.find(mark);
    if (pos == std::string::npos) return false;
    std::string out;
    out.reserve(std::min(maxSize, text.size() + value.size()));
    std::size_t copied = 0;
    while (pos != std::string::npos) {
        const std::size_t formatStart = pos + mark.size();
        const std::size_t close = FormatClose(text, formatStart);
        if (close == std::string::npos) break;  // this and every later occurrence stay as they are
        out.append(text, copied, pos - copied);
        AppendFormatted(out, std::string_view(text.data() + formatStart, close - formatStart), value);
        copied = close + 1;
        if (out.size() >= maxSize) break;
        pos = text.find(mark, copied);
    }
    if (out.size() < maxSize) out.append(text, copied, maxSize - out.size());
    if (out.size() > maxSize) out.resize(maxSize);
    text = std::move(out);
    return true;
}

void FillParameters(std::string_view text, std::span<const std::string_view> values, std::string& out,
                    std::vector<bool>& occurs, std::size_t maxSize) {
    occurs.assign(values.size(), false);
    const std::size_t start = out.size();
    const std::size_t limit = maxSize > std::string::npos - start ? std::string::npos : start + maxSize;
    std::size_t copied = 0;
    // Once a format finds no closing "!", no later one can: from there the
    // text is only looked through for the marks that occur.
    bool filling = true;
    std::size_t pos = text.find('%');
    while (pos != std::string_view::npos) {
        const std::optional<Mark> mark = MarkAt(text, pos);
        if (!mark || mark->n >= values.size()) {
            pos = text.find('%', pos + 1);
            continue;
        }
        const std::size_t n = mark->n;
        occurs[n] = true;
        const std::size_t formatStart = mark->formatStart;
        const std::size_t close = filling ? FormatClose(text, formatStart) : std::string_view::npos;
        if (close == std::string_view::npos) {
            filling = false;
            pos = text.find('%', pos + 1);
            continue;
        }
        if (out.size() < limit) {
            out.append(text, copied, pos - copied);
            AppendFormatted(out, text.substr(formatStart, close - formatStart), values[n]);
        }
        copied = close + 1;
        pos = text.find('%', copied);
    }
    if (out.size() < limit) out.append(text, copied, std::min(text.size() - copied, limit - out.size()));
    if (out.size() > limit) out.resize(limit);
}

MessageTemplate::MessageTemplate(std::string_view text) : text_(text) {
    // The same walk as FillParameters', taking every mark for one with a
    // value: the template answers only for values where that holds.
    std::size_t copied = 0;
    bool filling = true;
    std::size_t pos = text.find('%');
    while (pos != std::string_view::npos) {
        const std::optional<Mark> mark = MarkAt(text, pos);
        if (!mark) {
            pos = text.find('%', pos + 1);
            continue;
        }
        if (mark->n >= kMaxMarks) {
            usable_ = false;
            return;
        }
        occurs_ |= std::uint64_t{1} << mark->n;
        const std::size_t close = filling ? FormatClose(text, mark->formatStart) : std::string_view::npos;
        if (close == std::string_view::npos) {
            filling = false;
            pos = text.find('%', pos + 1);
            continue;
        }
        const std::string_view format = text.substr(mark->formatStart, close - mark->formatStart);
        parts_.push_back(Part{copied, pos, mark->formatStart, close, static_cast<std::uint32_t>(mark->n),
                              static_cast<std::uint8_t>(KindOf(format))});
        literalSize_ += pos - copied;
        valuesNeeded_ = std::max(valuesNeeded_, mark->n + 1);
        copied = close + 1;
        pos = text.find('%', copied);
    }
    tailStart_ = copied;
    literalSize_ += text.size() - copied;
}

std::size_t MessageTemplate::MaxFilledSize(std::span<const std::string_view> values) const {
    if (!usable_ || values.size() < valuesNeeded_) return std::string_view::npos;
    std::size_t size = literalSize_;
    for (const Part& part : parts_) {
        switch (static_cast<FormatKind>(part.kind)) {
            case FormatKind::Text:
                size += values[part.n].size();
                break;
            case FormatKind::Integer:
                size += kIntegerDigits;
                break;
            case FormatKind::Formatted:
                size += values[part.n].size() + kFormattedGrowth;
                break;
        }
    }
    return size;
}

char* MessageTemplate::Write(std::span<const std::string_view> values, char* dest) const {
    const char* const text = text_.data();
    const auto copy = [&dest](const char* from, std::size_t size) {
        if (size != 0) std::memcpy(dest, from, size);
        dest += size;
    };
    for (const Part& part : parts_) {
        copy(text + part.literalStart, part.markStart - part.literalStart);
        const std::string_view value = values[part.n];
        switch (static_cast<FormatKind>(part.kind)) {
            case FormatKind::Text:
                copy(value.data(), value.size());
                break;
            case FormatKind::Integer:
                dest = std::to_chars(dest, dest + kIntegerDigits, IntegerValue(value)).ptr;
                break;
            case FormatKind::Formatted: {
                const std::string formatted =
                    FormatValue(std::string_view(text + part.formatStart, part.formatEnd - part.formatStart), value);
                copy(formatted.data(), formatted.size());
                break;
            }
        }
    }
    copy(text + tailStart_, text_.size() - tailStart_);
    return dest;
}

bool MessageTemplate::Fill(std::span<const std::string_view> values, std::string& out, std::size_t maxSize) const {
    const std::size_t size = MaxFilledSize(values);
    if (size == std::string_view::npos || size > maxSize) return false;
    const std::size_t start = out.size();
    out.resize(start + size);
    out.resize(static_cast<std::size_t>(Write(values, out.data() + start) - out.data()));
    return true;
}

}  // namespace control::base
