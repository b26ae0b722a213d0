/*
 * Turns rich text into a RichDocument of paragraphs, each a list of runs with a character format
 * and optionally a picture. WriteRtf turns such a document back into rich text, PlainTextOf
 * flattens it, and PlainDocument builds one from lines. Reader makes a single pass over the bytes.
 * It copies its GroupState onto a stack at each opening brace and restores it at the matching
 * closing brace. Body text collects in text_ until a format change, a group end, a paragraph end
 * or a picture turns it into a run. The font table, colour table and picture being read live in
 * Reader fields shared by all groups.
 */
#include "viewer/panes/RichText.h"

#include "kernel/AsciiCase.h"
#include "kernel/CodePageTables.h"
#include "kernel/Utf16.h"
#include "kernel/Utf8.h"

#include <algorithm>
#include <array>
#include <map>

namespace viewer::textpane {
namespace {

using kernel::AppendUtf8;
using kernel::HexDigitValue;
using kernel::IsAsciiDigit;
using kernel::IsAsciiLetter;

// This is the code page for bytes when \ansicpg is absent or names a page CodePageOf does not
// know.
constexpr unsigned kDefaultCodePage = 1251;
// \plain resets the size to this: 24 half points is 12 pt.
constexpr int kDefaultHalfPoints = 24;
constexpr int kLargestHalfPoints = 3276;  // 1638 pt, the largest size word processors take

// Destinations whose text is not part of the body.
bool IsSkippedDestination(std::string_view word) {
    // Words are matched exactly. A match sends only the current group to Skip, and its end
    // restores the enclosing destination.
    static constexpr std::string_view kSkipped[] = {
        "stylesheet", "info",     "object",  "header",  "footer",    "headerl",   "headerr", "headerf",
        "footerl",    "footerr",  "footerf", "fldinst", "xe",        "tc",        "listtable",
        "listoverridetable", "revtbl", "rsidtbl", "themedata", "colorschememapping", "latentstyles",
        "datastore",  "generator", "filetbl", "bkmkstart", "bkmkend", "annotation", "atnid", "atnauthor",
        "falt",       "panose",   "fname",   "leveltext", "levelnumbers", "pgdsctbl", "nonshppict",
        "shpinst",    "mmathPr"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// The Windows code page of a font's character set; 0 when it has none of
// its own (the document's code page applies).
unsigned CodePageOfCharset(long long charset) {
    // A charset missing from this table gives 0, so the font's text falls back to the document's
    // code page.
    static constexpr std::pair<int, unsigned> kCharsets[] = {
        {0, 1252},   {77, 10000}, {128, 932}, {129, 949},  {134, 936},  {136, 950}, {161, 1253},
        {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},
        {238, 1250}, {255, 437}};
    for (auto [set, page] : kCharsets) {
        if (set == charset) return page;
    }
    return 0;
}

// Where the bytes of the current group go: body text, a font entry's name, colour entries, picture
// hex, or nowhere.
enum class Destination { Body, FontTable, ColorTable, Picture, Skip };

struct FontEntry {
    std::string name;
    unsigned codePage = 0;
};

// Copied onto the stack at each opening brace, so any change made inside a group lasts only until
// that group's closing brace.
struct GroupState {
    Destination destination = Destination::Body;
    int unicodeSkip = 1;   // fallback characters after \uN
    int font = -1;         // \fN of the body text
    int colorIndex = 0;    // \cfN; 0 is the automatic colour
    CharFormat format;
    Alignment alignment = Alignment::Left;
};

class Reader {
public:
    // Starting with one empty paragraph means paragraphs.back() always exists for FlushText,
    // EndParagraph and FinishPicture while reading.
    explicit Reader(std::string_view rtf) : rtf_(rtf) { document_.paragraphs.emplace_back(); }

    RichDocument Read() {
        const std::size_t n = rtf_.size();
        while (i_ < n) {
            const char c = rtf_[i_];
            if (c == '{') {
                ++i_;
                OpenGroup();
            } else if (c == '}') {
                ++i_;
                CloseGroup();
            } else if (c == '\r' || c == '\n') {
                ++i_;
            } else if (c != '\\') {
                Byte(static_cast<unsigned char>(c));
                ++i_;
            } else {
                ++i_;
                // A backslash as the last byte ends the reading.
                if (i_ >= n) break;
                if (IsAsciiLetter(rtf_[i_])) ControlWord();
                else ControlSymbol();
            }
        }
        // Text or a picture still open when the input ends, for example in an unclosed group, is
        // kept.
        FinishPicture();
        FlushText();
        // Trailing empty paragraphs add nothing readable.
        auto& paragraphs = document_.paragraphs;
        while (paragraphs.size() > 1 && paragraphs.back().runs.empty()) paragraphs.pop_back();
        // A document whose single paragraph has no runs comes back with no paragraphs at all.
        if (paragraphs.size() == 1 && paragraphs.back().runs.empty()) paragraphs.clear();
        return std::move(document_);
    }

private:
    void OpenGroup() {
        pendingSkip_ = 0;
        // Past the limit no state is saved. flatDepth_ counts these groups so that their closing
        // braces restore nothing, and settings made inside them stay in force.
        if (stack_.size() >= kMaxRtfDepth) {
            ++flatDepth_;
            return;
        }
        stack_.push_back(state_);
        // "{\*\dest ...}": an optional destination; a reader that does not
        // know it leaves it out. Pictures in their "\*\shppict" wrapper are
        // the ones word processors write today, and are read.
        if (i_ + 1 < rtf_.size() && rtf_[i_] == '\\' && rtf_[i_ + 1] == '*') {
            i_ += 2;
            while (i_ < rtf_.size() && (rtf_[i_] == ' ' || rtf_[i_] == '\r' || rtf_[i_] == '\n')) ++i_;
            // For example, "{\*\bkmkstart x}" is skipped, but "{\*\shppict{\pict ...}}" keeps the
            // parent's destination so its \pict is read.
            if (!rtf_.substr(i_).starts_with("\\shppict")) state_.destination = Destination::Skip;
        }
    }

    void CloseGroup() {
        pendingSkip_ = 0;
        if (flatDepth_ > 0) {
            --flatDepth_;
            return;
        }
        // A closing brace with nothing open is ignored.
        if (stack_.empty()) return;
        // Text written inside the group keeps the group's format.
        if (state_.destination == Destination::Body) FlushText();
        const Destination closing = state_.destination;
        state_ = stack_.back();
        stack_.pop_back();
        // The picture is finished only when leaving the outermost picture group; inner groups that
        // still read as Picture keep collecting hex.
        if (closing == Destination::Picture && state_.destination != Destination::Picture) FinishPicture();
        // A font entry without a closing ";" is completed when its group ends, as in "{\f0
        // Arial}".
        if (closing == Destination::FontTable) FinishFontName();
    }

    // A byte of text, or of a fallback that is being dropped.
    void Byte(unsigned char b) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        switch (state_.destination) {
        case Destination::Body:
            // Control characters other than tab are not text a pane shows.
            if (b >= 0x20 || b == '\t') AppendUtf8(text_, CodePoint(b));
            break;
        case Destination::FontTable:
            if (b == ';') FinishFontName();
            else fontName_ += static_cast<char>(b);
            break;
        case Destination::ColorTable:
            if (b == ';') {
                // Each ";" closes one entry. An entry with no \red, \green or \blue is the
                // automatic colour (nullopt). For example, "{\colortbl;\red255\green0\blue0;}"
                // gives {nullopt, 0xFF0000}.
                colors_.push_back(colorSet_ ? std::optional<std::uint32_t>(color_) : std::nullopt);
                color_ = 0;
                colorSet_ = false;
            }
            break;
        case Destination::Picture:
            // Hex digits pair into bytes, high digit first. Any other byte is ignored, and nothing
            // is kept while no picture is open.
            if (int v = HexDigitValue(static_cast<char>(b)); v >= 0 && picture_) {
                if (highNibble_ < 0) {
                    highNibble_ = v;
                } else {
                    picture_->bytes += static_cast<char>(highNibble_ * 16 + v);
                    highNibble_ = -1;
                }
            }
            break;
        case Destination::Skip: break;
        }
    }

    // For text that is already UTF-8, so no code page applies. It is only written in the body, but
    // it resets the fallback skip in any destination.
    void Text(std::string_view text) {
        pendingSkip_ = 0;
        if (state_.destination == Destination::Body) text_ += text;
    }

    // A code page from the group's own font's \fcharset wins over the document's \ansicpg. A byte
    // the page cannot map becomes the replacement character.
    char32_t CodePoint(unsigned char b) const {
        const kernel::CodePage* page = nullptr;
        if (auto font = fonts_.find(state_.font); font != fonts_.end() && font->second.codePage != 0)
            page = kernel::CodePageOf(font->second.codePage);
        if (page == nullptr) page = codePage_;
        return kernel::CodePageToUnicode(*page, b).value_or(kernel::kReplacementCharacter);
    }

    // The text gathered so far becomes a run of the format it was written in.
    void FlushText() {
        if (text_.empty()) return;
        // A paragraph takes the alignment its text was written under.
        document_.paragraphs.back().alignment = state_.alignment;
        std::vector<Run>& runs = document_.paragraphs.back().runs;
        const CharFormat format = CurrentFormat();
        // A run merges into the previous one when the formats match and the previous one is not a
        // picture, so "{\b a}{\b b}" yields one bold run "ab".
        if (!runs.empty() && !runs.back().picture && runs.back().format == format) runs.back().text += text_;
        else runs.push_back(Run{std::move(text_), format, std::nullopt});
        text_.clear();
    }

    CharFormat CurrentFormat() const {
        CharFormat format = state_.format;
        // With no \f in force, the \deff font names the run. Colour indices 0 and those past the
        // table leave format.color as the group's state has it.
        int font = state_.font >= 0 ? state_.font : defaultFont_;
        if (auto entry = fonts_.find(font); entry != fonts_.end()) format.font = entry->second.name;
        if (state_.colorIndex > 0 && static_cast<std::size_t>(state_.colorIndex) < colors_.size())
            format.color = colors_[static_cast<std::size_t>(state_.colorIndex)];
        return format;
    }

    void EndParagraph() {
        FlushText();
        // The alignment is set even when no text was flushed, so empty paragraphs keep theirs too.
        document_.paragraphs.back().alignment = state_.alignment;
        document_.paragraphs.emplace_back();
    }

    // The font table's entry being read ends at ";" or with its group.
    void FinishFontName() {
        // Text read before any \fN in the table is not stored.
        if (fontNumber_ < 0) return;
        // Names are read as code page 1252 bytes and trimmed at both ends. "{\f1\fnil Times New
        // Roman ;}" gives "Times New Roman".
        std::string name = kernel::AnsiToUtf8(fontName_, 1252);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(name.begin());
        // A later entry with the same number replaces the earlier one.
        FontEntry& entry = fonts_[fontNumber_];
        entry.name = std::move(name);
        entry.codePage = fontCodePage_;
        fontNumber_ = -1;
        fontName_.clear();
        fontCodePage_ = 0;
    }

    void FinishPicture() {
        if (!picture_) return;
        // A picture is kept only if it has a known format (png or jpeg) and some bytes. It becomes
        // its own run with empty text, after any text before it has been flushed.
        if (!picture_->format.empty() && !picture_->bytes.empty()) {
            FlushText();
            document_.paragraphs.back().runs.push_back(Run{"", CurrentFormat(), std::move(*picture_)});
        }
        picture_.reset();
        highNibble_ = -1;
    }

    void ControlSymbol() {
        const char d = rtf_[i_++];
        const std::size_t n = rtf_.size();
        switch (d) {
        case '\'':
            // Two hex digits; a cut-off escape is dropped whole.
            if (i_ + 1 < n && HexDigitValue(rtf_[i_]) >= 0 && HexDigitValue(rtf_[i_ + 1]) >= 0) {
                Byte(static_cast<unsigned char>(HexDigitValue(rtf_[i_]) * 16 + HexDigitValue(rtf_[i_ + 1])));
                i_ += 2;
            } else if (i_ < n && HexDigitValue(rtf_[i_]) >= 0) {
                ++i_;
            }
            break;
        case '\\':
        case '{':
        // Escaped braces and backslashes go through Byte, so the fallback skip and the destination
        // apply to them like any other byte.
        case '}': Byte(static_cast<unsigned char>(d)); break;
        case '~': Text("\xC2\xA0"); break;
        case '_': Text("-"); break;
        case '\r':
        case '\n':  // "\" before a line end is a paragraph
            pendingSkip_ = 0;
            if (state_.destination == Destination::Body) EndParagraph();
            break;
        default: break;  // "\-", "\|", "\:" and unknown symbols
        }
    }

    void ControlWord() {
        const std::size_t n = rtf_.size();
        const std::size_t start = i_;
        while (i_ < n && IsAsciiLetter(rtf_[i_]) && i_ - start < 32) ++i_;
        const std::string_view word = rtf_.substr(start, i_ - start);
        while (i_ < n && IsAsciiLetter(rtf_[i_])) ++i_;  // an overlong word is cut
        bool hasParam = false, negative = false;
        long long param = 0;
        // A '-' is a sign only when a digit follows it, so in "\li-x" the word has no parameter.
        if (i_ + 1 < n && rtf_[i_] == '-' && IsAsciiDigit(rtf_[i_ + 1])) {
            negative = true;
            ++i_;
        }
        while (i_ < n && IsAsciiDigit(rtf_[i_])) {
            hasParam = true;
            if (param < 100000000) param = param * 10 + (rtf_[i_] - '0');
            ++i_;
        }
        if (negative) param = -param;
        // One blank after the word is eaten, so "\b text" gives "text", not " text".
        if (i_ < n && rtf_[i_] == ' ') ++i_;  // the delimiting blank belongs to the word
        Apply(word, hasParam, param);
    }

    // Words that change the character format end the text written before.
    void SetFormat(auto change) {
        // Format words outside the body, such as \b inside the font table, change nothing. The
        // flush comes first so earlier text keeps the old format.
        if (state_.destination != Destination::Body) return;
        FlushText();
        change(state_);
    }

    void Apply(std::string_view word, bool hasParam, long long param) {
        // A word without a parameter, or with a nonzero one, switches on: \b and \b1 turn bold on,
        // and \b0 turns it off.
        const bool on = !hasParam || param != 0;
        // Parameters are clamped to -1..1048576 before being put into int fields, so \f99999999
        // reads as font 1048576.
        const int small = static_cast<int>(std::clamp<long long>(param, -1, 1 << 20));
        // Table rows, sections and pages also end a paragraph, so their text never runs together.
        if (word == "par" || word == "row" || word == "sect" || word == "page") {
            pendingSkip_ = 0;
            if (state_.destination == Destination::Body) EndParagraph();
        } else if (word == "line") {
            Text("\n");
        } else if (word == "tab" || word == "cell") {
            Text("\t");
        } else if (word == "emdash") {
            Text("\xE2\x80\x94");
        } else if (word == "endash") {
            Text("\xE2\x80\x93");
        } else if (word == "bullet") {
            Text("\xE2\x80\xA2");
        } else if (word == "lquote" || word == "rquote") {
            Text(word == "lquote" ? "\xE2\x80\x98" : "\xE2\x80\x99");
        } else if (word == "ldblquote" || word == "rdblquote") {
            Text(word == "ldblquote" ? "\xE2\x80\x9C" : "\xE2\x80\x9D");
        } else if (word == "u" && hasParam) {
            Unicode(param);
        } else if (word == "uc" && hasParam) {
            // The fallback length is kept within 0..8 bytes.
            state_.unicodeSkip = std::clamp(small, 0, 8);
        } else if (word == "ansicpg" && hasParam) {
            // A negative parameter is looked up as page 0. A page CodePageOf does not know falls
            // back to the default.
            const kernel::CodePage* named = kernel::CodePageOf(static_cast<unsigned>(std::max<long long>(param, 0)));
            codePage_ = named ? named : kernel::CodePageOf(kDefaultCodePage);
        } else if (word == "deff" && hasParam) {
            defaultFont_ = small;
        } else if (word == "bin" && hasParam) {
            // Binary data: skipped whole.
            const std::size_t count = param < 0 ? 0 : static_cast<std::size_t>(param);
            // \bin N jumps over N raw bytes in any destination, stopping at the end of input. The
            // comparison is written this way so it cannot overflow.
            i_ = count > rtf_.size() - i_ ? rtf_.size() : i_ + count;
        } else if (word == "fonttbl") {
            state_.destination = Destination::FontTable;
        } else if (word == "colortbl") {
            state_.destination = Destination::ColorTable;
            // A new colour table replaces the entries of any earlier one.
            colors_.clear();
        } else if (word == "pict") {
            // A second \pict in the same group finishes the first picture before starting the
            // next.
            FinishPicture();
            state_.destination = Destination::Picture;
            picture_.emplace();
        } else if (state_.destination == Destination::FontTable) {
            // In the font table only \f and \fcharset matter. \f also closes an entry that had no
            // ";".
            if (word == "f" && hasParam) {
                FinishFontName();
                fontNumber_ = small;
            } else if (word == "fcharset" && hasParam) {
                fontCodePage_ = CodePageOfCharset(param);
            }
        } else if (state_.destination == Destination::ColorTable) {
            // Components are clamped to 0..255 and packed as 0xRRGGBB.
            const std::uint32_t v = static_cast<std::uint32_t>(std::clamp<long long>(param, 0, 255));
            if (word == "red") color_ = (color_ & 0x00FFFFu) | (v << 16);
            else if (word == "green") color_ = (color_ & 0xFF00FFu) | (v << 8);
            else if (word == "blue") color_ = (color_ & 0xFFFF00u) | v;
            else return;
            colorSet_ = true;
        } else if (state_.destination == Destination::Picture) {
            if (!picture_) return;
            if (word == "pngblip") picture_->format = "png";
            else if (word == "jpegblip") picture_->format = "jpeg";
            else if (word == "picwgoal" && hasParam) picture_->widthTwips = std::clamp(small, 0, 1 << 20);
            else if (word == "pichgoal" && hasParam) picture_->heightTwips = std::clamp(small, 0, 1 << 20);
            else if (word == "emfblip" || word == "wmetafile" || word == "dibitmap" || word == "wbitmap" ||
                     word == "macpict")
                picture_->format.clear();
        } else if (word == "f" && hasParam) {
            SetFormat([&](GroupState& s) { s.font = small; });
        } else if (word == "fs" && hasParam) {
            SetFormat([&](GroupState& s) { s.format.halfPoints = std::clamp(small, 1, kLargestHalfPoints); });
        } else if (word == "b") {
            SetFormat([&](GroupState& s) { s.format.bold = on; });
        } else if (word == "i") {
            SetFormat([&](GroupState& s) { s.format.italic = on; });
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
                   word == "ulth" || word == "ulwave") {
            SetFormat([&](GroupState& s) { s.format.underline = on; });
        } else if (word == "ulnone") {
            SetFormat([&](GroupState& s) { s.format.underline = false; });
        } else if (word == "cf" && hasParam) {
            // A negative \cf falls back to index 0, the automatic colour.
            SetFormat([&](GroupState& s) { s.colorIndex = std::max(small, 0); });
        } else if (word == "plain") {
            // \plain resets the character format and size, the \f choice (so \deff applies again)
            // and the colour, but not the alignment.
            SetFormat([&](GroupState& s) {
                s.format = CharFormat{};
                s.format.halfPoints = kDefaultHalfPoints;
                s.font = -1;
                s.colorIndex = 0;
            });
        } else if (word == "pard") {
            // \pard resets only the alignment. The character format is untouched.
            state_.alignment = Alignment::Left;
        } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
            state_.alignment = word == "qc" ? Alignment::Center
                               : word == "qr" ? Alignment::Right
                               : word == "qj" ? Alignment::Justify
                                              : Alignment::Left;
        } else if (IsSkippedDestination(word)) {
            state_.destination = Destination::Skip;
        }
    }

    // A UTF-16 unit as a signed 16-bit number; surrogate pairs come as two
    // words.
    void Unicode(long long param) {
        long long unit = param < 0 ? param + 65536 : param;
        if (unit < 0 || unit > 0xFFFF) unit = 0xFFFD;
        pendingSkip_ = 0;
        if (state_.destination == Destination::Body) {
            const auto u = static_cast<char32_t>(unit);
            if (kernel::IsHighSurrogate(u)) {
                high_ = u;
            } else if (kernel::IsLowSurrogate(u) && high_ != 0) {
                AppendUtf8(text_, kernel::CombineSurrogates(high_, u));
                high_ = 0;
            } else {
                high_ = 0;
                // Control characters other than tab and newline are dropped.
                if (u >= 0x20 || u == '\t' || u == '\n') AppendUtf8(text_, u);
            }
        }
        // The skip count is set even outside the body, so fallback bytes are dropped there too.
        pendingSkip_ = state_.unicodeSkip;
    }

    std::string_view rtf_;
    std::size_t i_ = 0;
    RichDocument document_;
    std::string text_;  // body text not yet in a run
    std::vector<GroupState> stack_;
    GroupState state_;
    std::size_t flatDepth_ = 0;  // groups opened beyond the nesting limit
    const kernel::CodePage* codePage_ = kernel::CodePageOf(kDefaultCodePage);
    int pendingSkip_ = 0;        // fallback characters still to drop
    char32_t high_ = 0;          // a high surrogate waiting for its low half
    // Font table.
    std::map<int, FontEntry> fonts_;
    // The font from \deff, used for runs with no \f of their own.
    int defaultFont_ = -1;
    // The number of the font entry being read; -1 when none is open.
    int fontNumber_ = -1;
    std::string fontName_;
    // The code page from the current entry's \fcharset; 0 when it names none of its own.
    unsigned fontCodePage_ = 0;
    // Colour table; entry 0 is usually the automatic colour.
    std::vector<std::optional<std::uint32_t>> colors_;
    // The colour entry being built, as 0xRRGGBB.
    std::uint32_t color_ = 0;
    bool colorSet_ = false;
    // The picture being read.
    std::optional<Picture> picture_;
    // The first hex digit of a picture byte, waiting for its second; -1 when none is waiting.
    int highNibble_ = -1;
};

void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n') {
            out += "\\line ";
            ++at;
        } else if (c == '\t') {
            out += "\\tab ";
            ++at;
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
            ++at;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
            ++at;
        } else {
            // One UTF-8 character as one or two UTF-16 units, each a signed
            // 16-bit \u word.
            const kernel::Utf8Step step = kernel::NextUtf8(text, at);
            at += step.length;
            std::string one;
            AppendUtf8(one, step.value);
            const std::u16string units = *kernel::Utf8ToUtf16(one, kernel::BadText::Replace);
            // Units above 0x7FFF are printed negative. A high surrogate 0xD83D is written as 55357
            // - 65536 = -10179, which the Reader's Unicode wraps back.
            for (char16_t unit : units) out += "\\u" + std::to_string(static_cast<std::int16_t>(unit)) + "?";
        }
    }
}

// Two lowercase digits per byte, with a line break after every 64 bytes (128 digits). Reader drops
// raw line ends, so the bytes read back unchanged.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 64);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
        if (i % 64 == 63) out += '\n';
    }
    return out;
}

}  // namespace

// Each call reads with a fresh Reader, so no state carries over between documents.
RichDocument ReadRtf(std::string_view rtf) { return Reader(rtf).Read(); }

// Paragraphs are joined by '\n'. Picture runs add nothing, since their text is empty. Trailing
// line breaks are trimmed, so paragraphs "a", "" and "b" give "a\n\nb".
std::string PlainTextOf(const RichDocument& document) {
    std::string out;
    for (const Paragraph& paragraph : document.paragraphs) {
        if (&paragraph != &document.paragraphs.front()) out += '\n';
        for (const Run& run : paragraph.runs) out += run.text;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string WriteRtf(const RichDocument& document) {
    // The tables first: every font and colour the runs use, in order of use.
    std::vector<std::string> fonts;
    std::vector<std::uint32_t> colors;
    for (const Paragraph& paragraph : document.paragraphs) {
        for (const Run& run : paragraph.runs) {
            if (!run.format.font.empty() && std::find(fonts.begin(), fonts.end(), run.format.font) == fonts.end())
                fonts.push_back(run.format.font);
            if (run.format.color && std::find(colors.begin(), colors.end(), *run.format.color) == colors.end())
                colors.push_back(*run.format.color);
        }
    }
    // No default font: a run without a font of its own keeps the reader's.
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl";
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        // A font's number is its position in order of first use; each run looks its number up
        // again below.
        out += "{\\f" + std::to_string(f) + "\\fnil\\fcharset0 ";
        AppendEscaped(out, fonts[f]);
        out += ";}";
    }
    // The table starts with an empty entry, so written colours begin at index 1. This matches the
    // +1 below and the Reader treating index 0 as automatic.
    out += "}\n{\\colortbl ;";
    for (std::uint32_t c : colors)
        out += "\\red" + std::to_string(c >> 16 & 0xFF) + "\\green" + std::to_string(c >> 8 & 0xFF) + "\\blue" +
               std::to_string(c & 0xFF) + ";";
    out += "}\n";
    for (const Paragraph& paragraph : document.paragraphs) {
        // Every paragraph is opened by \pard with its alignment and closed by \par. An empty
        // paragraph becomes "\pard\ql \par".
        out += "\\pard";
        switch (paragraph.alignment) {
        case Alignment::Left: out += "\\ql"; break;
        case Alignment::Center: out += "\\qc"; break;
        case Alignment::Right: out += "\\qr"; break;
        case Alignment::Justify: out += "\\qj"; break;
        }
        out += ' ';
        for (const Run& run : paragraph.runs) {
            const CharFormat& f = run.format;
            // Each run sits in its own group starting with \plain, so no format carries over from
            // the run before. A run without a font writes no \f.
            out += "{\\plain";
            if (!f.font.empty()) out += "\\f" + std::to_string(std::find(fonts.begin(), fonts.end(), f.font) - fonts.begin());
            out += "\\fs" + std::to_string(f.halfPoints);
            if (f.bold) out += "\\b";
            if (f.italic) out += "\\i";
            if (f.underline) out += "\\ul";
            if (f.color)
                out += "\\cf" + std::to_string(std::find(colors.begin(), colors.end(), *f.color) - colors.begin() + 1);
            out += ' ';
            if (run.picture) {
                const Picture& p = *run.picture;
                // The \*\shppict wrapper is the one Reader keeps. Any format other than png is
                // written as jpegblip, and the goal sizes appear only when positive.
                out += "{\\*\\shppict{\\pict\\" + std::string(p.format == "png" ? "pngblip" : "jpegblip");
                if (p.widthTwips > 0) out += "\\picwgoal" + std::to_string(p.widthTwips);
                if (p.heightTwips > 0) out += "\\pichgoal" + std::to_string(p.heightTwips);
                out += "\n" + Hex(p.bytes) + "}}";
            } else {
                AppendEscaped(out, run.text);
            }
            out += "}";
        }
        out += "\\par\n";
    }
    out += "}";
    return out;
}

// Builds one paragraph per line, where "\r\n", "\r" and "\n" each end a line. Empty lines become
// empty paragraphs, and trailing ones are removed. "a\r\n\r\nb\n" gives "a", "" and "b", and empty
// text gives no paragraphs.
RichDocument PlainDocument(std::string_view text) {
    RichDocument document;
    std::size_t start = 0;
    // The <= test lets a text that ends in a line break get one last empty paragraph, which the
    // loop below then removes.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        Paragraph paragraph;
        // Lines are plain runs in the default CharFormat, with no picture.
        if (!line.empty()) paragraph.runs.push_back(Run{std::string(line), {}, std::nullopt});
        document.paragraphs.push_back(std::move(paragraph));
        if (end == std::string_view::npos) break;
        start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    while (!document.paragraphs.empty() && document.paragraphs.back().runs.empty()) document.paragraphs.pop_back();
    return document;
}

}  // namespace viewer::textpane
