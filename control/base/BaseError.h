#pragma once
// Errors of the base layer. A failure is raised as a message text, not as a
// finished sentence: a message name such as "ByteStream.cant_read",
// optionally followed by parameters, each introduced by a tab, and by a
// nested message introduced by a vertical tab. The message catalogue turns
// the text into readable words only when the error is reported.

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace control::base {

inline constexpr char kParameterSeparator = '\t';
inline constexpr char kNestedSeparator = '\v';
inline constexpr char kLineSeparator = '\n';

// Builds "name<TAB>p1<TAB>p2...". Parameters lose any tab, vertical tab or
// line feed of their own (each becomes a space), so a file name with odd
// characters cannot change the shape of the message.
std::string MakeMessage(std::string_view name, std::initializer_list<std::string_view> parameters = {});

// Appends a nested message to a message text: its translation becomes the
// next parameter of the outer message.
std::string NestMessage(std::string_view outer, std::string_view nested);

// The parameter text with its separators replaced by spaces.
std::string CleanParameter(std::string_view parameter);

class BaseError : public std::runtime_error {
public:
    // The file and line default to the place of the throw (both compilers
    // in use provide these built-ins; std::source_location is not yet
    // usable with all of them).
    explicit BaseError(std::string messageText, const char* file = __builtin_FILE(),
                       unsigned line = __builtin_LINE());

    // The untranslated message text.
    const std::string& MessageText() const { return messageText_; }
    // The message name: the text before the first tab or vertical tab.
    std::string_view Name() const;

    const char* File() const { return file_; }
    unsigned Line() const { return line_; }

private:
    std::string messageText_;
    const char* file_;
    unsigned line_;
};

// Raises a BaseError with the message text.
[[noreturn]] void ThrowMessage(std::string messageText, const char* file = __builtin_FILE(),
                               unsigned line = __builtin_LINE());

// Reporting entry points. The first two switch the process to the full
// catalogue (message files) before translating, so an error written for a
// person reads well; the error output does not, so a failure report during
// start-up never makes the process read files on its own.

// Writes the translated text and a line feed to the stream.
void ReportError(const BaseError& error, std::ostream& out);

enum class TextEncoding {
    Utf8,
    Ansi,  // the system's ANSI code page
};

// Writes the translated text into buffer[0..size) in the encoding, always
// terminated when size > 0, cut at a character boundary when too long.
// Returns the length of the whole text (not counting the terminator), so a
// caller can tell that it was cut.
std::size_t ReportErrorToBuffer(const BaseError& error, char* buffer, std::size_t size,
                                TextEncoding encoding = TextEncoding::Utf8);

// Writes the translated text and a line feed to the error output.
void ReportErrorToErrorOutput(const BaseError& error);

}  // namespace control::base
