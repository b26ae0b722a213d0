#pragma once
// The text the plain-text pane shows for a file's bytes: UTF-8 as it is,
// other bytes read in the Russian Windows code page (1251), and a rich text
// document reduced to its readable text. Pure functions, no Qt.

#include "viewer/panes/RichText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace viewer::textpane {

// The bytes of a text file as UTF-8: a UTF-8 byte order mark is dropped,
// UTF-16 with a byte order mark is converted, valid UTF-8 is kept, anything
// else is read as code page 1251. NUL characters are dropped.
std::string DecodeText(std::string_view bytes);

// What the text pane shows for a file's first bytes: a rich text document's
// readable text, any other file decoded by DecodeText. `cut` says the bytes
// are only the head of a longer file: a character cut off at the end is then
// dropped before the encoding is decided, so a long UTF-8 file stays UTF-8.
std::string PaneText(std::string_view head, bool cut);

// Whether the bytes start a rich text document ("{\rtf").
bool LooksLikeRtf(std::string_view bytes);

// The readable text of a rich text document, as UTF-8 with "\n" between
// paragraphs. Destinations that hold no body text (font and colour tables,
// style sheets, document information, pictures, fields' instructions,
// "\*" groups) are left out; "\'hh" bytes are read in the document's code
// page (\ansicpg, 1251 when it names none we know), "\uN" characters are
// taken with their fallback skipped. Nesting deeper than kMaxRtfDepth
// groups is read as if flat; malformed input gives what could be read.
std::string RtfToText(std::string_view rtf);

}  // namespace viewer::textpane
