/*
 * Reads property values given as loose words or numbers into ViewSettings, and writes them back as
 * text. Every value first passes through Normal, so letter case, blanks, '-' and '_' do not
 * matter. It then goes to a per-property parser, which answers false and leaves the settings
 * unchanged when it does not understand the value. One table, kProperties, links each property's
 * aliases to its parser, its text answer and the number slot it uses; ApplyProperty,
 * ApplyPropertyText and QueryProperty all find rows through Find. Numeric puts are turned into
 * text and sent through the same parsers, and numeric answers are read back from the text answer.
 */
#include "plugin/npdjvu/Properties.h"

#include "kernel/AsciiCase.h"
#include "plugin/npdjvu/PageLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace npdjvu {

namespace {

// Lower case, blanks at both ends dropped, inner runs of blanks, '-' and
// '_' made one space, so "Fit-Width" reads as "fit width". A '-' that starts
// the text or stands before a digit is a sign and stays.
std::string Normal(std::string_view text) {
    std::string out;
    bool gap = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '-' counts as a sign at the start of the output (so a lone "-" survives as the
        // zoom-out word) or before a digit (so "-2" stays a relative page step); any other '-' is
        // a separator.
        const bool sign = c == '-' && (out.empty() || (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9'));
        if (!sign && (c == ' ' || c == '\t' || c == '-' || c == '_' || c == '\r' || c == '\n')) {
            // Blanks before any kept character set no gap, which drops leading blanks; a gap still
            // pending at the end is never written, which drops trailing ones.
            gap = !out.empty();
            continue;
        }
        if (gap) out.push_back(' ');
        gap = false;
        // Only ASCII A-Z is lowered; other bytes pass through unchanged.
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

// Exact comparison against a text that is already normalized, so each listed word must be lower
// case with single spaces to ever match.
bool Is(const std::string& word, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

// A whole number, optionally signed, optionally followed by "%".
std::optional<long long> ParseWhole(std::string_view text) {
    std::string s = Normal(text);
    // Because the text is normalized first, "150 %" reads as 150: the '%' is dropped here, then
    // the space Normal left before it.
    if (!s.empty() && s.back() == '%') s.pop_back();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    const char* begin = s.data();
    // std::from_chars takes no leading '+', so it is stepped over here; "+5" reads as 5.
    if (!s.empty() && s[0] == '+') ++begin;
    long long value = 0;
    auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    // The whole text must be consumed and at least one digit read; values beyond long long fail
    // through the error code.
    if (error != std::errc() || end != s.data() + s.size() || begin == end) return std::nullopt;
    return value;
}

std::optional<double> ParseReal(std::string_view text) {
    std::string s = Normal(text);
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Unlike ParseWhole, no '+' or '%' is accepted here, and infinite or NaN results are refused.
    if (error != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Decimal(long long value) { return std::to_string(value); }

std::string RealText(double value) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, so 2.2 is written as "2.2".
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::string TruthText(bool value) { return value ? "TRUE" : "FALSE"; }

int StepZoom(const Zoom& zoom, int direction) {
    // From a fitted zoom the step starts at 100 %.
    const int current = zoom.kind == ZoomKind::Percent ? zoom.percent : 100;
    // Upward, the answer is the first entry of kZoomSteps above the current percent, or
    // kMaxZoomPercent when there is none; downward, it is the first entry below it found scanning
    // from the end, or the table's first entry when there is none.
    if (direction > 0) {
        for (int step : kZoomSteps)
            if (step > current) return step;
        return kMaxZoomPercent;
    }
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < current) return *it;
    return kZoomSteps[0];
}

bool ApplyZoom(ViewSettings& s, std::string_view text) {
    const std::string w = Normal(text);
    if (Is(w, {"width", "fitwidth", "fit width", "page width", "pagewidth"})) {
        // The fitted kinds carry the previous percent along unchanged.
        s.zoom = {ZoomKind::FitWidth, s.zoom.percent};
    } else if (Is(w, {"page", "fitpage", "fit page", "fit", "whole page", "wholepage", "full page"})) {
        s.zoom = {ZoomKind::FitPage, s.zoom.percent};
    } else if (Is(w, {"1:1", "one2one", "one to one", "pixel", "pixels", "actual pixels"})) {
        s.zoom = {ZoomKind::OneToOne, s.zoom.percent};
    } else if (Is(w, {"in", "+", "zoom in", "larger", "bigger"})) {
        s.zoom = {ZoomKind::Percent, StepZoom(s.zoom, +1)};
    } else if (Is(w, {"out", "-", "zoom out", "smaller"})) {
        s.zoom = {ZoomKind::Percent, StepZoom(s.zoom, -1)};
    } else if (Is(w, {"actual", "actual size", "original", "original size", "100"})) {
        s.zoom = {ZoomKind::Percent, 100};
    } else if (auto n = ParseWhole(w); n && *n > 0) {
        s.zoom = {ZoomKind::Percent, static_cast<int>(std::clamp<long long>(*n, kMinZoomPercent, kMaxZoomPercent))};
    } else {
        return false;
    }
    return true;
}

bool ApplyMode(ViewSettings& s, std::string_view text) {
    const std::string w = Normal(text);
    if (Is(w, {"color", "colour"}))
        s.mode = djvu::DisplayMode::Color;
    else if (Is(w, {"bw", "b&w", "black", "black and white", "blackandwhite", "black white", "mask", "text"}))
        s.mode = djvu::DisplayMode::BW;
    else if (Is(w, {"back", "background", "bg", "picture", "pictures"}))
        s.mode = djvu::DisplayMode::Back;
    else if (Is(w, {"fore", "foreground", "fg"}))
        s.mode = djvu::DisplayMode::Fore;
    else
        return false;
    return true;
}

bool ApplyPage(ViewSettings& s, std::string_view text) {
    const std::string w = Normal(text);
    // INT_MAX serves as a marker for the last page, whatever the page count.
    constexpr int kLast = std::numeric_limits<int>::max();
    if (Is(w, {"first", "start", "begin"})) {
        s.page = 0;
    } else if (Is(w, {"last", "end"})) {
        s.page = kLast;   // the view keeps it inside the document
    } else if (Is(w, {"next"})) {
        // By pairs when the pages show in pairs.
        s.page = s.page == kLast ? kLast : NeighbourSpread(std::max(0, s.page), kLast, s.layout, 1);
    } else if (Is(w, {"previous", "prev", "back"})) {
        // From the last-page marker, "previous" becomes one below it, while "next" stays on it;
        // other pages go to NeighbourSpread, with a negative page read as 0.
        s.page = s.page == kLast ? kLast - 1 : NeighbourSpread(std::max(0, s.page), kLast, s.layout, -1);
    } else if (auto n = ParseWhole(w)) {
        // A leading sign makes the number a step from the current page: at index 4, "-2" gives 2
        // and "+3" gives 7. The sum is taken in long long and clamped to 0..marker before the cast
        // back to int.
        if (!w.empty() && (w[0] == '+' || w[0] == '-')) {
            const long long target = static_cast<long long>(s.page) + *n;
            s.page = static_cast<int>(std::clamp<long long>(target, 0, kLast));
        } else if (*n >= 1) {
            // Unsigned numbers are 1-based page numbers: "3" selects index 2, and anything above
            // the marker is capped at it.
            s.page = static_cast<int>(std::min<long long>(*n - 1, kLast));
        } else {
            // Page "0" means nothing and is refused.
            return false;
        }
    } else {
        return false;
    }
    return true;
}

bool ApplyRotate(ViewSettings& s, std::string_view text) {
    const std::string w = Normal(text);
    long long degrees;
    // Words turn the view relative to the current rotation; numbers set it outright, but only
    // multiples of 90 are taken.
    if (Is(w, {"right", "cw", "clockwise"}))
        degrees = s.rotation + 90;
    else if (Is(w, {"left", "ccw", "counterclockwise", "anticlockwise"}))
        degrees = s.rotation - 90;
    else if (Is(w, {"upside down", "flip"}))
        degrees = s.rotation + 180;
    else if (auto n = ParseWhole(w); n && *n % 90 == 0)
        degrees = *n;
    else
        return false;
    // Folds negatives too into 0..359: -90 gives ((-90 % 360) + 360) % 360 = 270, and 450 gives
    // 90.
    s.rotation = static_cast<int>(((degrees % 360) + 360) % 360);
    return true;
}

bool ApplyLayout(ViewSettings& s, std::string_view text) {
    const std::string w = Normal(text);
    if (Is(w, {"single", "single page", "singlepage", "one", "page"}))
        s.layout = Layout::Single;
    else if (Is(w, {"continuous", "cont", "scroll", "scrolling"}))
        s.layout = Layout::Continuous;
    else if (Is(w, {"facing", "facing pages", "two pages", "two page", "two", "double", "side by side", "spread"}))
        s.layout = Layout::Facing;
    else if (Is(w, {"continuous facing", "facing continuous", "continuous two pages", "continuous two page",
                    "two pages continuous", "continuous double"}))
        s.layout = Layout::ContinuousFacing;
    else if (Is(w, {"book", "cover", "facing cover", "facing with cover", "cover facing"}))
        s.layout = Layout::Book;
    else if (Is(w, {"continuous book", "book continuous", "continuous cover", "continuous facing cover"}))
        s.layout = Layout::ContinuousBook;
    else
        return false;
    return true;
}

std::optional<Align> ParseAlign(std::string_view text, bool horizontal) {
    const std::string w = Normal(text);
    if (Is(w, {"center", "centre", "middle"})) return Align::Center;
    // Which words mean start and end depends on the axis: left and right horizontally, top and
    // bottom vertically; the center words serve both.
    if (horizontal ? Is(w, {"left"}) : Is(w, {"top"})) return Align::Start;
    if (horizontal ? Is(w, {"right"}) : Is(w, {"bottom"})) return Align::End;
    return std::nullopt;
}

std::string AlignText(Align a, bool horizontal) {
    if (a == Align::Center) return "center";
    if (a == Align::Start) return horizontal ? "left" : "top";
    // Any value other than Center or Start is written as the end word.
    return horizontal ? "right" : "bottom";
}

std::optional<NavPane> ParsePane(const std::string& w) {
    if (Is(w, {"thumbnails", "thumbnail", "thumbs", "pages"})) return NavPane::Thumbnails;
    if (Is(w, {"outline", "bookmarks", "contents", "toc"})) return NavPane::Outline;
    // Truth words choose between Thumbnails and no pane, so "yes" and even an empty text give
    // Thumbnails, and "off" or "none" gives None.
    if (auto truth = ParseTruthWord(w)) return *truth ? NavPane::Thumbnails : NavPane::None;
    return std::nullopt;
}

bool ApplyNavPane(ViewSettings& s, std::string_view text) {
    // "Thumbnails,<word>": the pane named first, shown unless the word says no.
    const std::string w = Normal(text);
    // Normal keeps commas, turning "Thumbnails, no" into "thumbnails, no"; the head is trimmed
    // below, and the tail is normalized again to drop its leading blank.
    const size_t comma = w.find(',');
    std::string head = w.substr(0, comma);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    auto pane = ParsePane(head);
    if (!pane) return false;
    if (comma != std::string::npos) {
        std::string tail = Normal(w.substr(comma + 1));
        // Only a tail that reads as a false word hides the pane; an unknown tail word is ignored
        // and the named pane stays.
        if (auto truth = ParseTruthWord(tail); truth && !tail.empty() && !*truth) pane = NavPane::None;
    }
    s.navPane = *pane;
    return true;
}

std::string NavPaneText(NavPane p) {
    switch (p) {
        case NavPane::Thumbnails: return "thumbnails";
        case NavPane::Outline: return "outline";
        case NavPane::None: break;
    }
    return "none";
}

bool ApplyPrefetch(ViewSettings& s, std::string_view text) {
    // A count is capped at 8, and "0" turns prefetching off.
    if (auto n = ParseWhole(text); n && *n >= 0) {
        s.prefetchPages = static_cast<int>(std::min<long long>(*n, 8));
        return true;
    }
    if (auto truth = ParseTruthWord(text)) {
        // A true word turns prefetching on and keeps any larger count already set. An empty text
        // lands here too, since ParseWhole refuses it and ParseTruthWord reads it as true.
        s.prefetchPages = *truth ? std::max(1, s.prefetchPages) : 0;
        return true;
    }
    return false;
}

bool ApplyCacheSize(ViewSettings& s, std::string_view text) {
    auto n = ParseWhole(text);
    if (!n || *n < 0) return false;
    // Negative sizes are refused and larger ones capped at 4096.
    s.maxCacheMegabytes = static_cast<std::int32_t>(std::min<long long>(*n, 4096));
    return true;
}

bool ApplyGamma(double& target, std::string_view text) {
    auto g = ParseReal(text);
    // Values outside 0.3..5.0 are refused, leaving the target as it was.
    if (!g || *g < 0.3 || *g > 5.0) return false;
    target = *g;
    return true;
}

bool ApplyShort(std::int16_t& target, std::string_view text) {
    auto n = ParseWhole(text);
    // Limited to 0..32767, so the value fits int16_t without wrapping.
    if (!n || *n < 0 || *n > std::numeric_limits<std::int16_t>::max()) return false;
    target = static_cast<std::int16_t>(*n);
    return true;
}

bool ApplyTruth(bool& target, std::string_view text) {
    auto truth = ParseTruthWord(text);
    if (!truth) return false;
    target = *truth;
    return true;
}

// Declared ahead because the table below names it, while it calls ApplyPropertyText, which looks
// names up in that table.
bool ApplyFlagsList(ViewSettings& s, std::string_view text);

// Which number slot of PropertyValue and PropertyAnswer a property uses besides its text.
enum class Slot { Text, Real, Int32, Int16, Flag };

// One property: apply parses a text into the settings and answers whether the text was understood;
// answer formats the current setting as text.
struct PropertyRow {
    const char* names;   // aliases separated by '|', compared without regard to case
    Slot slot;
    bool (*apply)(ViewSettings&, std::string_view);
    std::string (*answer)(const ViewSettings&);   // null: never answered (credentials, lists)
};

// Rows for bool fields: a truth word sets the field, and the answer is "TRUE" or "FALSE".
#define NPDJVU_TRUTH_ROW(names, field)                                                         \
    PropertyRow {                                                                              \
        names, Slot::Flag, [](ViewSettings& s, std::string_view t) { return ApplyTruth(s.field, t); }, \
            [](const ViewSettings& s) { return TruthText(s.field); }                           \
    }
// Rows for free-text fields: the text is stored exactly as given, not normalized, and any text is
// accepted.
#define NPDJVU_TEXT_ROW(names, field)                                                              \
    PropertyRow {                                                                                  \
        names, Slot::Text, [](ViewSettings& s, std::string_view t) { s.field = std::string(t); return true; }, \
            [](const ViewSettings& s) { return s.field; }                                          \
    }

// Find searches this table in order, and the first alias that matches wins. Rows with a null
// answer can be set, but a query on them gets an empty text.
const PropertyRow kProperties[] = {
    {"Zoom", Slot::Text, ApplyZoom, [](const ViewSettings& s) { return ZoomText(s.zoom); }},
    {"Mode|DisplayMode", Slot::Text, ApplyMode, [](const ViewSettings& s) { return ModeText(s.mode); }},
    {"Page", Slot::Text, ApplyPage,
     [](const ViewSettings& s) {
         // The last-page marker answers "last"; other pages answer 1-based, so index 2 answers
         // "3".
         return s.page == std::numeric_limits<int>::max() ? std::string("last") : Decimal(static_cast<long long>(s.page) + 1);
     }},
    {"Rotate", Slot::Text, ApplyRotate, [](const ViewSettings& s) { return Decimal(s.rotation); }},
    {"Layout", Slot::Text, ApplyLayout, [](const ViewSettings& s) { return LayoutText(s.layout); }},
    {"HAlign|Align", Slot::Text,
     [](ViewSettings& s, std::string_view t) {
         // Only an understood word is stored, so an unknown alignment leaves the old one.
         auto a = ParseAlign(t, true);
         if (a) s.hAlign = *a;
         return a.has_value();
     },
     [](const ViewSettings& s) { return AlignText(s.hAlign, true); }},
    {"VAlign", Slot::Text,
     [](ViewSettings& s, std::string_view t) {
         // The vertical axis takes top and bottom rather than left and right.
         auto a = ParseAlign(t, false);
         if (a) s.vAlign = *a;
         return a.has_value();
     },
     [](const ViewSettings& s) { return AlignText(s.vAlign, false); }},
    {"NavPane|Thumbnails", Slot::Text, ApplyNavPane, [](const ViewSettings& s) { return NavPaneText(s.navPane); }},
    NPDJVU_TRUTH_ROW("Toolbar", toolbar),
    NPDJVU_TRUTH_ROW("ScrollBars", scrollBars),
    NPDJVU_TRUTH_ROW("Keyboard", keyboard),
    NPDJVU_TRUTH_ROW("Links", links),
    NPDJVU_TRUTH_ROW("Logo", logo),
    NPDJVU_TRUTH_ROW("Frame", frame),
    NPDJVU_TRUTH_ROW("Menu", menu),
    NPDJVU_TRUTH_ROW("Cache", cache),
    NPDJVU_TRUTH_ROW("PostError", postError),
    NPDJVU_TRUTH_ROW("Passive", passive),
    NPDJVU_TRUTH_ROW("PrintMatchScreen", printMatchScreen),
    NPDJVU_TRUTH_ROW("PrintHighQuality", printHighQuality),
    NPDJVU_TRUTH_ROW("ZoomFast", zoomFast),
    NPDJVU_TRUTH_ROW("HyperlinkSimpleBorder", hyperlinkSimpleBorder),
    NPDJVU_TRUTH_ROW("ThumbnailFast", thumbnailFast),
    NPDJVU_TRUTH_ROW("ThumbnailSmart", thumbnailSmart),
    {"Prefetch", Slot::Text, ApplyPrefetch, [](const ViewSettings& s) { return Decimal(s.prefetchPages); }},
    {"MaxCacheSize", Slot::Int32, ApplyCacheSize, [](const ViewSettings& s) { return Decimal(s.maxCacheMegabytes); }},
    {"DisplayGamma", Slot::Real, [](ViewSettings& s, std::string_view t) { return ApplyGamma(s.displayGamma, t); },
     [](const ViewSettings& s) { return RealText(s.displayGamma); }},
    {"PrintGamma", Slot::Real, [](ViewSettings& s, std::string_view t) { return ApplyGamma(s.printGamma, t); },
     [](const ViewSettings& s) { return RealText(s.printGamma); }},
    {"MagSize", Slot::Int16, [](ViewSettings& s, std::string_view t) { return ApplyShort(s.magSize, t); },
     [](const ViewSettings& s) { return Decimal(s.magSize); }},
    {"MagZoom", Slot::Int16, [](ViewSettings& s, std::string_view t) { return ApplyShort(s.magZoom, t); },
     [](const ViewSettings& s) { return Decimal(s.magZoom); }},
    NPDJVU_TEXT_ROW("Highlight", highlight),
    NPDJVU_TEXT_ROW("MouseMode", mouseMode),
    NPDJVU_TEXT_ROW("ShowPosition", showPosition),
    NPDJVU_TEXT_ROW("LogoImage", logoImage),
    NPDJVU_TEXT_ROW("HelpURL", helpUrl),
    NPDJVU_TEXT_ROW("HyperlinkShowAllKey", hyperlinkShowAllKey),
    {"UserId", Slot::Text, [](ViewSettings& s, std::string_view t) { s.userId = std::string(t); return true; }, nullptr},
    {"Password", Slot::Text, [](ViewSettings& s, std::string_view t) { s.password = std::string(t); return true; },
     nullptr},
    {"Flags", Slot::Text, ApplyFlagsList, nullptr},
};

#undef NPDJVU_TRUTH_ROW
#undef NPDJVU_TEXT_ROW

// Each row's names are split at '|' and compared ignoring ASCII case only, without Normal, so
// "displaymode" finds "Mode|DisplayMode" but "Display Mode" finds nothing.
const PropertyRow* Find(std::string_view name) {
    for (const PropertyRow& row : kProperties) {
        std::string_view names = row.names;
        while (!names.empty()) {
            const size_t bar = names.find('|');
            if (kernel::EqualsIgnoreAsciiCase(names.substr(0, bar), name)) return &row;
            // With no '|' left, the substr above took the rest of the names, so this row is done.
            if (bar == std::string_view::npos) break;
            names.remove_prefix(bar + 1);
        }
    }
    return nullptr;
}

// "zoom=150 mode=bw page=3": each pair applied in turn; pairs are
// separated by blanks, '&' or ';'.
bool ApplyFlagsList(ViewSettings& s, std::string_view text) {
    bool any = false;
    size_t pos = 0;
    while (pos < text.size()) {
        // Pieces end at any separator, and runs of separators yield empty pieces that lack '='. A
        // value therefore cannot hold a blank: "zoom=fit width" applies "fit" and skips "width".
        const size_t end = text.find_first_of(" \t&;", pos);
        std::string_view pair = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        const size_t eq = pair.find('=');
        // Pieces without '=', or with an empty name, are skipped.
        if (eq == std::string_view::npos || eq == 0) continue;
        const std::string_view name = pair.substr(0, eq);
        if (kernel::EqualsIgnoreAsciiCase(name, "Flags")) continue;   // no list inside a list
        // The apply call stands before "|| any", so every pair is applied even after one has
        // succeeded; the list answers true when at least one did.
        any = ApplyPropertyText(s, name, pair.substr(eq + 1)) || any;
    }
    return any;
}

}  // namespace

std::optional<bool> ParseTruthWord(std::string_view text) {
    const std::string w = Normal(text);
    // An empty text counts as true, so a property given with no value switches on.
    if (Is(w, {"", "true", "yes", "on", "1", "show", "visible"})) return true;
    if (Is(w, {"false", "no", "off", "0", "hide", "hidden", "none"})) return false;
    return std::nullopt;
}

std::string ZoomText(const Zoom& zoom) {
    switch (zoom.kind) {
        case ZoomKind::FitWidth: return "width";
        case ZoomKind::FitPage: return "page";
        case ZoomKind::OneToOne: return "1:1";
        case ZoomKind::Percent: break;
    }
    // Percent, and any kind not named above, answers with the bare number.
    return Decimal(zoom.percent);
}

std::string ModeText(djvu::DisplayMode mode) {
    switch (mode) {
        case djvu::DisplayMode::BW: return "BW";
        case djvu::DisplayMode::Back: return "BACK";
        case djvu::DisplayMode::Fore: return "FORE";
        case djvu::DisplayMode::Color: break;
    }
    return "COLOR";
}

std::string LayoutText(Layout layout) {
    switch (layout) {
        case Layout::Continuous: return "continuous";
        case Layout::Facing: return "facing";
        case Layout::ContinuousFacing: return "continuous facing";
        case Layout::Book: return "book";
        case Layout::ContinuousBook: return "continuous book";
        case Layout::Single: break;
    }
    return "single";
}

bool ApplyPropertyText(ViewSettings& settings, std::string_view name, std::string_view text) {
    const PropertyRow* row = Find(name);
    // An unknown name answers false without touching the settings.
    return row && row->apply(settings, text);
}

bool ApplyProperty(ViewSettings& settings, std::string_view name, const PropertyValue& value) {
    const PropertyRow* row = Find(name);
    if (!row) return false;
    // A text, when present, goes straight to the parser, whatever the row's slot.
    if (value.text) return row->apply(settings, value.text);
    // Without text, the number in the row's slot is formatted and sent through the same text
    // parser, so the same range checks and clamps apply: MagSize with i16 = 40 applies "40".
    switch (row->slot) {
        case Slot::Text: return false;   // an absent text changes nothing
        case Slot::Real: return row->apply(settings, RealText(value.real));
        case Slot::Int32: return row->apply(settings, Decimal(value.i32));
        case Slot::Int16: return row->apply(settings, Decimal(value.i16));
        // Only the low byte of flag counts: 0x100 applies "0", and 0x01 applies "1".
        case Slot::Flag: return row->apply(settings, (value.flag & 0xFF) ? "1" : "0");
    }
    return false;
}

std::optional<PropertyAnswer> QueryProperty(const ViewSettings& settings, std::string_view name) {
    const PropertyRow* row = Find(name);
    if (!row) return std::nullopt;
    PropertyAnswer answer;
    // Rows without an answer, such as Password, still give an answer, with empty text and zero
    // numbers.
    if (!row->answer) return answer;
    answer.text = row->answer(settings);
    // The number slot is read back from the text form, so it matches what the text says; a text
    // that cannot be read leaves 0, and "TRUE" normalizes to "true", giving 1.
    switch (row->slot) {
        case Slot::Real: answer.real = ParseReal(answer.text).value_or(0); break;
        case Slot::Int32: answer.i32 = static_cast<std::int32_t>(ParseWhole(answer.text).value_or(0)); break;
        case Slot::Int16: answer.i16 = static_cast<std::int16_t>(ParseWhole(answer.text).value_or(0)); break;
        case Slot::Flag: answer.flag = ParseTruthWord(answer.text).value_or(false) ? 1 : 0; break;
        case Slot::Text: break;
    }
    return answer;
}

}  // namespace npdjvu
