/*
 * Parses page annotation text, a series of parenthesised lists, into an Annotations record. Reader
 * first turns the whole text into a tree of Node values. It stops at the first malformed list but
 * keeps the lists read before it. parseAnnotations then walks the top-level lists and dispatches
 * each on its first word, with parseMapArea for hyperlink areas and parseColour and parseInt
 * checking leaf values. A construct that fails a check is dropped silently, so `into` only gains
 * what passed.
 */
#include "plugin/djvu/Annotations.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "kernel/AsciiCase.h"

namespace djvu {

namespace {

// A list with its items, or a word or quoted text in atom. The parse functions below test only
// `list`, so a quoted "#FF0000" counts as a colour just like a bare one.
struct Node {
    bool list = false;
    bool quoted = false;
    std::string atom;
    std::vector<Node> items;
};

// A recursive-descent reader whose read functions each start with pos_ on their first character.
// s_ is a reference, so the text must outlive the Reader.
class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}

    // Reads the top-level lists; anything malformed ends the reading there.
    std::vector<Node> readAll() {
        std::vector<Node> out;
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size()) break;
            if (s_[pos_] != '(') {
                readAtom();  // stray words between lists are ignored
                continue;
            }
            Node n;
            // A failed list ends the reading, but the lists already in out are kept.
            if (!readList(n, 0)) break;
            out.push_back(std::move(n));
        }
        return out;
    }

private:
    // The zero byte counts as blank too, so zero padding between lists is skipped.
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t' ||
                                    s_[pos_] == '\f' || s_[pos_] == '\v' || s_[pos_] == '\0'))
            ++pos_;
    }

    // Fails on an unclosed list or on nesting deeper than 64 levels below a top-level list (depth
    // 0), which keeps the recursion bounded.
    bool readList(Node& n, unsigned depth) {
        if (depth > 64) return false;
        n.list = true;
        ++pos_;  // '('
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size()) return false;
            const char c = s_[pos_];
            if (c == ')') {
                ++pos_;
                return true;
            }
            Node item;
            if (c == '(') {
                if (!readList(item, depth + 1)) return false;
            } else if (c == '"') {
                if (!readString(item)) return false;
            } else {
                item.atom = readAtom();
            }
            n.items.push_back(std::move(item));
        }
    }

    // Only a backslash before a quote is an escape. Any other backslash stays in the text, and a
    // missing closing quote fails the enclosing list.
    bool readString(Node& n) {
        n.quoted = true;
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (c == '\\' && pos_ < s_.size() && s_[pos_] == '"') {
                n.atom.push_back('"');
                ++pos_;
                continue;
            }
            n.atom.push_back(c);
        }
        return false;
    }

    // When the first character is already a delimiter, such as a stray ')' at top level, that
    // single character is taken as the atom.
    std::string readAtom() {
        const std::size_t start = pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '(' || c == ')' || c == '"' || c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' ||
                c == '\v' || c == '\0')
                break;
            ++pos_;
        }
        if (pos_ == start) ++pos_;  // always make progress
        return s_.substr(start, pos_ - start);
    }

    const std::string& s_;
    std::size_t pos_ = 0;
};

// Needs exactly '#' and six hex digits. For example, #FF8000 builds v = 0xFF8000 and gives r 255,
// g 128, b 0, while lists and any other text give nullopt.
std::optional<Colour> parseColour(const Node& n) {
    if (n.list || n.atom.size() != 7 || n.atom[0] != '#') return std::nullopt;
    unsigned v = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = n.atom[i];
        const int d = kernel::HexDigitValue(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return Colour{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// The whole atom must be a base-10 number of at most 10 characters, so "12" passes and "12px"
// fails the end check.
std::optional<int> parseInt(const Node& n) {
    if (n.list || n.atom.empty() || n.atom.size() > 10) return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(n.atom.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return static_cast<int>(v);
}

bool named(const Node& n, const char* name) { return n.list && !n.items.empty() && !n.items[0].list && n.items[0].atom == name; }

// Expects (maparea url comment (shape coords...) options...), where a failure before the options
// drops the whole area. For example, (maparea (url a b) c (rect 1 2 3 4) (hilite #FFFF00)) gives
// target b, comment c and a yellow hilite.
void parseMapArea(const Node& n, Annotations& into) {
    if (n.items.size() < 4) return;
    MapArea area;
    const Node& url = n.items[1];
    if (url.list) {
        if (!named(url, "url") || url.items.size() < 2) return;
        area.url = url.items[1].atom;
        if (url.items.size() >= 3) area.target = url.items[2].atom;
    } else {
        area.url = url.atom;
    }
    if (n.items[2].list) return;
    area.comment = n.items[2].atom;
    const Node& shape = n.items[3];
    if (!shape.list || shape.items.empty()) return;
    const std::string& kind = shape.items[0].atom;
    if (kind == "rect") area.shape = MapArea::Shape::Rect;
    else if (kind == "oval") area.shape = MapArea::Shape::Oval;
    else if (kind == "text") area.shape = MapArea::Shape::Text;
    else if (kind == "poly") area.shape = MapArea::Shape::Poly;
    else if (kind == "line") area.shape = MapArea::Shape::Line;
    else return;
    for (std::size_t i = 1; i < shape.items.size(); ++i) {
        const auto v = parseInt(shape.items[i]);
        if (!v) return;
        area.coords.push_back(*v);
    }
    // Line needs exactly two points, poly at least three x y pairs, and rect, oval and text four
    // values.
    const std::size_t count = area.coords.size();
    if (area.shape == MapArea::Shape::Line ? count != 4
        : area.shape == MapArea::Shape::Poly ? (count < 6 || count % 2 != 0)
                                              : count != 4)
        return;
    // A bad or unknown option is skipped, not fatal. Later options override earlier ones, and most
    // apply to one shape only.
    for (std::size_t i = 4; i < n.items.size(); ++i) {
        const Node& o = n.items[i];
        if (!o.list || o.items.empty()) continue;
        const std::string& name = o.items[0].atom;
        const Node* arg = o.items.size() > 1 ? &o.items[1] : nullptr;
        if (name == "none" || name == "xor") {
            area.border = name;
        } else if (name == "border" && arg) {
            if (auto c = parseColour(*arg)) {
                area.border = "border";
                area.borderColour = c;
            }
        } else if ((name == "shadow_in" || name == "shadow_out") && area.shape == MapArea::Shape::Rect) {
            area.border = name;
            // A missing or non-numeric thickness becomes 1, and values are clamped to 1..32, so
            // (shadow_in 50) gives 32.
            area.shadowThickness = arg ? std::clamp(parseInt(*arg).value_or(1), 1, 32) : 1;
        } else if (name == "border_avis") {
            area.borderAlwaysVisible = true;
        } else if (name == "hilite" && arg && area.shape == MapArea::Shape::Rect) {
            area.hilite = parseColour(*arg);
        } else if (name == "opacity" && arg && area.shape == MapArea::Shape::Rect) {
            area.opacity = std::clamp(parseInt(*arg).value_or(50), 0, 100);
        } else if (name == "arrow" && area.shape == MapArea::Shape::Line) {
            area.arrow = true;
        } else if (name == "width" && arg && area.shape == MapArea::Shape::Line) {
            area.lineWidth = std::max(1, parseInt(*arg).value_or(1));
        } else if (name == "lineclr" && arg && area.shape == MapArea::Shape::Line) {
            if (auto c = parseColour(*arg)) area.lineColour = *c;
        } else if (name == "backclr" && arg && area.shape == MapArea::Shape::Text) {
            area.backColour = parseColour(*arg);
        } else if (name == "textclr" && arg && area.shape == MapArea::Shape::Text) {
            if (auto c = parseColour(*arg)) area.textColour = *c;
        } else if (name == "pushpin" && area.shape == MapArea::Shape::Text) {
            area.pushpin = true;
        }
    }
    into.areas.push_back(std::move(area));
}

}  // namespace

// Only lists that start with a bare word are considered. Valid settings replace earlier ones,
// while areas, headers, footers and metadata accumulate across calls.
void parseAnnotations(const std::string& text, Annotations& into) {
    Reader reader(text);
    for (const Node& n : reader.readAll()) {
        if (!n.list || n.items.empty() || n.items[0].list) continue;
        const std::string& name = n.items[0].atom;
        const Node* arg = n.items.size() > 1 ? &n.items[1] : nullptr;
        if (name == "background" && arg) {
            if (auto c = parseColour(*arg)) into.background = c;
        } else if (name == "zoom" && arg && !arg->list) {
            const std::string& z = arg->atom;
            bool ok = z == "stretch" || z == "one2one" || z == "width" || z == "page";
            // Also accepts 'd' plus a number from 1 to 999: d150 passes, d0 fails the range check,
            // and d1000 is too long.
            if (!ok && z.size() >= 2 && z.size() <= 4 && z[0] == 'd') {
                const auto v = parseInt(Node{false, false, z.substr(1), {}});
                ok = v && *v >= 1 && *v <= 999;
            }
            if (ok) into.zoom = z;
        } else if (name == "mode" && arg && !arg->list) {
            const std::string& m = arg->atom;
            if (m == "color" || m == "bw" || m == "fore" || m == "black" || m == "back") into.mode = m;
        } else if (name == "align") {
            // A value that is missing or not one of its allowed words is stored as empty, so every
            // align entry overwrites both earlier alignments.
            auto value = [](const Node* v, std::initializer_list<const char*> allowed) -> std::string {
                if (!v || v->list) return {};
                for (const char* a : allowed)
                    if (v->atom == a) return v->atom;
                return {};
            };
            into.alignH = value(arg, {"left", "center", "right"});
            into.alignV = value(n.items.size() > 2 ? &n.items[2] : nullptr, {"top", "center", "bottom"});
        } else if (name == "maparea") {
            parseMapArea(n, into);
        } else if (name == "phead" || name == "pfoot") {
            for (std::size_t i = 1; i < n.items.size(); ++i)
                if (!n.items[i].list) (name == "phead" ? into.headers : into.footers).push_back(n.items[i].atom);
        } else if (name == "metadata") {
            // Each entry must be a (key value) list of two non-list items. Pairs are appended,
            // duplicates included.
            for (std::size_t i = 1; i < n.items.size(); ++i) {
                const Node& kv = n.items[i];
                if (kv.list && kv.items.size() >= 2 && !kv.items[0].list && !kv.items[1].list)
                    into.metadata.emplace_back(kv.items[0].atom, kv.items[1].atom);
            }
        }
    }
}

}  // namespace djvu
