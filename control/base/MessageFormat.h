#pragma once
// Filling parameters into a catalogue entry's text. A mark "%N!" is followed
// by a format up to the next "!", in the style of printf: "%1!s!", "%2!04d!",
// "%1!.2f!". Entry texts come from message files that anyone can write, so a
// format is never handed to printf as it stands: only a single conversion
// with a few flags, a bounded width and precision, and one of the letters
// below is accepted; anything else puts the value in as plain text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace control::base {

// Widest field and largest precision a format may ask for.
inline constexpr int kMaxFormatWidth = 128;
inline constexpr int kMaxFormatPrecision = 64;

// Formats one value with a format taken from a message text (the part
// between "%N!" and the closing "!"). The letter decides how:
//   d, i            the value's integer value, signed
//   o, u, x, X      the value's integer value, unsigned
//   f, F, e, E, g, G  the value's floating-point value; a value that is not
//                   a number comes out unchanged
//   s, S            the value as text (width pads, precision cuts, counted
//                   in characters, never splitting a UTF-8 character)
// Flags "-+ #0", a width, a precision and the length modifiers h, hh, l,
// ll, L, I64 and I32 are accepted (the length is chosen here, not taken from
// the format). A format outside this shape gives the value unchanged.
std::string FormatValue(std::string_view format, std::string_view value);

// The integer value of a text: optional white space and sign, then decimal
// digits as far as they go; 0 when there are none; clamped on overflow.
long long IntegerValue(std::string_view value);

// The value of a decimal number such as "3", "-2.5" or "1e3" that fills the
// whole text (white space around it allowed); empty otherwise.
std::optional<double> NumberValue(std::string_view value);

// Fills every occurrence of the mark "%N!" in text with value. Returns
// false when the mark does not occur at all. Each occurrence is replaced
// once; the search goes on after the inserted text, so a value that itself
// holds the mark is never filled again. The result is cut to maxSize bytes.
bool FillParameter(std::string& text, unsigned n, std::string_view value,
                   std::size_t maxSize = std::string::npos);

// Fills every mark "%N!" of text in one pass and appends the result to out:
// values[N] goes where "%N!" stands, for every N below values.size(). Marks
// of other numbers, and occurrences without a closing "!", stay as written.
// Only the text is searched for marks, never the values put in, so a value
// that holds a mark of any number comes out as it is. occurs[N] is set for
// every N below values.size() whose mark occurs in the text (resized to
// values.size(), earlier contents dropped). What this call appends is cut to
// maxSize bytes.
void FillParameters(std::string_view text, std::span<const std::string_view> values, std::string& out,
                    std::vector<bool>& occurs, std::size_t maxSize = std::string::npos);

// An entry's text read once for its marks, so that a catalogue filling the
// same entry line after line does not search its text again. Filling gives
// exactly what FillParameters gives for the same text and values.
class MessageTemplate {
public:
    MessageTemplate() = default;
    // Reads the marks of text; the template keeps a view of it, so the text
    // must outlive the template.
    explicit MessageTemplate(std::string_view text);

    std::string_view Text() const { return text_; }

    // The most bytes the text filled with values can take; npos when the
    // template cannot answer alone: a mark of the text has no value (it
    // would then be left as written, and a format after it read
    // differently) or a mark's number is too large to be noted here.
    // FillParameters gives the answer then.
    std::size_t MaxFilledSize(std::span<const std::string_view> values) const;

    // Writes the text with every mark filled by values[N] to dest, which has
    // room for MaxFilledSize(values) bytes (not npos), and returns where
    // the written text ends. What FillParameters gives for the same text
    // and values when nothing is cut.
    char* Write(std::span<const std::string_view> values, char* dest) const;

    // Appends the filled text to out. Returns false, appending nothing, when
    // MaxFilledSize is npos or over maxSize, where FillParameters would have
    // to answer or might cut.
    bool Fill(std::span<const std::string_view> values, std::string& out, std::size_t maxSize) const;

    // Whether the mark of number n occurs in the text, as FillParameters
    // notes it for every n below the number of values the template answers
    // for.
    bool Occurs(std::size_t n) const { return n < kMaxMarks && (occurs_ >> n & 1) != 0; }

private:
    static constexpr std::size_t kMaxMarks = 64;

    // A filled mark and the text copied before it.
    struct Part {
        std::size_t literalStart;  // text copied before the mark, from here
        std::size_t markStart;     // up to here, where "%N!" starts
        std::size_t formatStart;   // the format, up to its closing "!"
        std::size_t formatEnd;
        std::uint32_t n;
        std::uint8_t kind;  // how the format puts the value in
    };

    std::string_view text_;
    std::vector<Part> parts_;
    std::size_t tailStart_ = 0;      // text copied after the last filled mark
    std::size_t literalSize_ = 0;    // bytes of text copied as they are
    std::size_t valuesNeeded_ = 0;   // one more than the largest filled mark
    std::uint64_t occurs_ = 0;
    bool usable_ = true;
};

}  // namespace control::base
