#pragma once
// A rich text document as the text pane shows it: paragraphs of runs, each
// run with its character format, and pictures embedded as PNG or JPEG.
// ReadRtf reads any bytes into one (it is a parser of outside data: it never
// fails, it gives what it could read); WriteRtf writes one back as rich text
// that word processors read. Pure functions, no Qt.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer::textpane {

enum class Alignment { Left, Center, Right, Justify };

struct CharFormat {
    std::string font;                    // empty: the pane's own font
    int halfPoints = 24;                 // size in half points (12 pt)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<std::uint32_t> color;  // 0xRRGGBB; empty: the pane's text colour
    bool operator==(const CharFormat&) const = default;
};

struct Picture {
    std::string format;  // "png" or "jpeg"
    std::string bytes;
    int widthTwips = 0;  // the size the document asks for; 0 when it names none
    int heightTwips = 0;
    bool operator==(const Picture&) const = default;
};

// Text with one format, or one picture (text then empty). Text is UTF-8;
// "\n" inside a run is a line break within its paragraph, "\t" a tab.
struct Run {
    std::string text;
    CharFormat format;
    std::optional<Picture> picture;
    bool operator==(const Run&) const = default;
};

struct Paragraph {
    Alignment alignment = Alignment::Left;
    std::vector<Run> runs;
    bool operator==(const Paragraph&) const = default;
};

struct RichDocument {
    std::vector<Paragraph> paragraphs;
    bool operator==(const RichDocument&) const = default;
};

// Groups nested deeper than this are read as if flat, so no input can
// exhaust the stack.
inline constexpr std::size_t kMaxRtfDepth = 512;

// The document rich text bytes hold. Body text only: font and colour tables,
// style sheets, document information, fields' instructions and unknown "\*"
// destinations give no text. "\'hh" bytes are read in the code page of the
// run's font (\fcharset) or else of the document (\ansicpg, 1251 when it
// names none known); "\uN" characters are taken with their fallback skipped.
// Table cells are separated by tabs, rows are paragraphs.
RichDocument ReadRtf(std::string_view rtf);

// The document's text: paragraphs joined by "\n", without trailing ones.
std::string PlainTextOf(const RichDocument& document);

// A rich text file holding the document: every character outside ASCII as a
// \u word (with a "?" fallback), so it reads the same in any code page.
std::string WriteRtf(const RichDocument& document);

// A document of plain text: one paragraph a line ("\n", "\r\n" or "\r").
RichDocument PlainDocument(std::string_view text);

}  // namespace viewer::textpane
