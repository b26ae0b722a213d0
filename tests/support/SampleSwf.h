#pragma once
// Small uncompressed Flash movies for tests: one frame, a stage of a given
// size and colour, and filled rectangles on it, written tag by tag.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A filled rectangle in stage pixels, colour as 0xRRGGBB.
struct SwfRectangle {
    int left = 0, top = 0, width = 0, height = 0;
    std::uint32_t rgb = 0;
};

namespace swfdetail {

// Bit fields written from the most significant bit of each byte on.
class Bits {
public:
    void Unsigned(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used_ == 0) bytes.push_back(0);
            if ((value >> i) & 1u) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used_));
            used_ = (used_ + 1) % 8;
        }
    }
    void Signed(std::int32_t value, int count) {
        Unsigned(static_cast<std::uint32_t>(value) & ((1u << count) - 1u), count);
    }
    std::string bytes;

private:
    int used_ = 0;
};

// Bits a signed field needs for `value`.
inline int Width(std::int32_t value) {
    int n = 1;
    while (value >= (1 << (n - 1)) || value < -(1 << (n - 1))) ++n;
    return n;
}

// A rectangle record in twips, byte-aligned.
inline std::string Rect(int xMin, int xMax, int yMin, int yMax) {
    const int n = std::max({Width(xMin), Width(xMax), Width(yMin), Width(yMax)});
    Bits bits;
    bits.Unsigned(static_cast<std::uint32_t>(n), 5);
    for (int v : {xMin, xMax, yMin, yMax}) bits.Signed(v, n);
    return bits.bytes;
}

inline void Little(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string Rgb(std::uint32_t rgb) {
    return {static_cast<char>(rgb >> 16), static_cast<char>((rgb >> 8) & 0xFF), static_cast<char>(rgb & 0xFF)};
}

inline std::string Tag(int code, const std::string& body) {
    std::string out;
    if (body.size() < 63) {
        Little(out, static_cast<std::uint32_t>((code << 6) | static_cast<int>(body.size())), 2);
    } else {
        Little(out, static_cast<std::uint32_t>((code << 6) | 63), 2);
        Little(out, static_cast<std::uint32_t>(body.size()), 4);
    }
    return out + body;
}

// A shape (tag DefineShape) of one rectangle filled with one colour.
inline std::string RectangleShape(int id, const SwfRectangle& r) {
    const int x = r.left * 20, y = r.top * 20, w = r.width * 20, h = r.height * 20;
    std::string shape;
    Little(shape, static_cast<std::uint32_t>(id), 2);
    shape += Rect(x, x + w, y, y + h);
    shape += '\x01';  // one fill style: solid
    shape += '\x00';
    shape += Rgb(r.rgb);
    shape += '\x00';  // no line styles
    Bits bits;
    bits.Unsigned(1, 4);  // fill style index bits
    bits.Unsigned(0, 4);  // line style index bits
    // Style change: move to the corner, fill style 1.
    bits.Unsigned(0b000101, 6);
    const int n = std::max(Width(x), Width(y));
    bits.Unsigned(static_cast<std::uint32_t>(n), 5);
    bits.Signed(x, n);
    bits.Signed(y, n);
    bits.Unsigned(1, 1);
    auto edge = [&bits](int dx, int dy) {
        const int m = std::max({Width(dx), Width(dy), 2});
        bits.Unsigned(0b11, 2);  // a straight edge
        bits.Unsigned(static_cast<std::uint32_t>(m - 2), 4);
        bits.Unsigned(0, 1);  // horizontal or vertical
        bits.Unsigned(dy != 0 ? 1 : 0, 1);
        bits.Signed(dx != 0 ? dx : dy, m);
    };
    edge(w, 0);
    edge(0, h);
    edge(-w, 0);
    edge(0, -h);
    bits.Unsigned(0, 6);  // end of shape
    return shape + bits.bytes;
}

}  // namespace swfdetail

inline std::string MakeSwf(int width, int height, std::uint32_t background,
                           const std::vector<SwfRectangle>& rectangles) {
    using namespace swfdetail;
    std::string body = Rect(0, width * 20, 0, height * 20);
    body += std::string("\x00\x18\x01\x00", 4);  // 24 frames a second, one frame
    body += Tag(9, Rgb(background));
    int id = 1;
    for (const SwfRectangle& r : rectangles) {
        body += Tag(2, RectangleShape(id, r));
        std::string place = "\x02";  // a character at a depth
        Little(place, static_cast<std::uint32_t>(id), 2);
        Little(place, static_cast<std::uint32_t>(id), 2);
        body += Tag(26, place);
        ++id;
    }
    body += Tag(1, "");
    body += Tag(0, "");
    std::string movie = "FWS\x0A";
    Little(movie, static_cast<std::uint32_t>(8 + body.size()), 4);
    return movie + body;
}

}  // namespace testsupport
