/*
 * Builds message texts by joining a name with cleaned, tab-led parameters, raises them as
 * BaseError carrying the place of the throw, and reports them only after DjVuMessageLite has
 * translated them. The message is checked only for its shape here; its words come from the
 * catalogue at report time. ReportError and ReportErrorToBuffer switch to the full catalogue
 * before looking up, while ReportErrorToErrorOutput looks up in whatever catalogue is in force.
 */
#include "control/base/BaseError.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "kernel/Utf8.h"
#include "control/base/AnsiText.h"
#include "control/base/DjVuMessageLite.h"

namespace control::base {

std::string CleanParameter(std::string_view parameter) {
    std::string out(parameter);
    for (char& c : out) {
        // Example: the parameter "a\tb.txt" becomes "a b.txt", so it stays one parameter.
        if (c == kParameterSeparator || c == kNestedSeparator || c == kLineSeparator) c = ' ';
    }
    return out;
}

std::string MakeMessage(std::string_view name, std::initializer_list<std::string_view> parameters) {
    std::string out(name);
    for (std::string_view p : parameters) {
        out += kParameterSeparator;
        out += CleanParameter(p);
    }
    return out;
}

// The nested text is not cleaned, so its own tabs still mark its parameters.
std::string NestMessage(std::string_view outer, std::string_view nested) {
    std::string out(outer);
    out += kNestedSeparator;
    out += nested;
    return out;
}

BaseError::BaseError(std::string messageText, const char* file, unsigned line)
    : std::runtime_error(messageText), messageText_(std::move(messageText)), file_(file), line_(line) {}

std::string_view BaseError::Name() const {
    std::string_view text(messageText_);
    // Also stops at a line feed; with no separator at all, find gives npos and substr keeps the
    // whole text.
    return text.substr(0, text.find_first_of("\t\v\n"));
}

void ThrowMessage(std::string messageText, const char* file, unsigned line) {
    throw BaseError(std::move(messageText), file, line);
}

void ReportError(const BaseError& error, std::ostream& out) {
    DjVuMessageLite::UseFullCatalogue();
    out << DjVuMessageLite::LookUp(error.MessageText()) << '\n';
}

std::size_t ReportErrorToBuffer(const BaseError& error, char* buffer, std::size_t size, TextEncoding encoding) {
    DjVuMessageLite::UseFullCatalogue();
    std::string text = DjVuMessageLite::LookUp(error.MessageText());
    // Converted before the cut, so the cut and the returned length are in the chosen encoding.
    if (encoding == TextEncoding::Ansi) text = Utf8ToAnsi(text);
    if (buffer != nullptr && size > 0) {
        // size - 1 leaves room for the terminator: a 10-byte text into a buffer of size 4 copies
        // at most 3 bytes and still returns 10.
        std::size_t n = std::min(text.size(), size - 1);
        // Step back over UTF-8 continuation bytes so the cut never splits a
        // character; the single-byte ANSI text can be cut anywhere.
        if (encoding == TextEncoding::Utf8) n = kernel::Utf8CharacterStart(text, n);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}

void ReportErrorToErrorOutput(const BaseError& error) {
    const std::string text = DjVuMessageLite::LookUp(error.MessageText());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace control::base
