/*
 * Decodes JB2 streams into a Jb2Image of shared shapes, a library of shape indices and a list of
 * blits, and paints those blits into one bitmap. decodeJb2 builds a Jb2Decoder, which reads a
 * record type from a single ZP stream and acts on it. New symbols are decoded pixel by pixel from
 * their neighbours, refined symbols are decoded against a library shape, and both are placed
 * relative to the previous symbol or to the current text line. Every shape is trimmed to its ink
 * before it is stored, and its blit is shifted by the trimmed margins. The decoder keeps running
 * totals of coded pixels and library pixels and fails once either passes its limit.
 */
#include "plugin/djvu/Jb2.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace djvu {

// Finds the bounding box of the nonzero pixels in one pass and copies that box out. left gets the
// box's first column and bottom its distance from the input's bottom row. Example: a 5x4 bitmap
// with ink only at (1,1) and (3,2) gives a 3x2 result with left 1 and bottom 4 - 1 - 2 = 1. A
// bitmap with no ink, x1 still -1, returns an empty bitmap with both offsets 0.
Bitmap trimBitmap(const Bitmap& in, int& left, int& bottom) {
    int x0 = in.width, x1 = -1, y0 = in.height, y1 = -1;
    for (int y = 0; y < in.height; ++y) {
        const std::uint8_t* row = in.pixels.data() + static_cast<std::size_t>(y) * in.width;
        for (int x = 0; x < in.width; ++x) {
            if (row[x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        left = 0;
        bottom = 0;
        return Bitmap();
    }
    Bitmap out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(&in.pixels[static_cast<std::size_t>(y + y0) * in.width + x0], out.width,
                    &out.pixels[static_cast<std::size_t>(y) * out.width]);
    left = x0;
    // Rows are stored from the top, while bottom counts from the bottom row, matching Jb2Blit.
    bottom = in.height - 1 - y1;
    return out;
}

// A child link of 0 means the child is not made yet. Node 0 is the root, and it is never anyone's
// child, so 0 is free to mark absence. Nodes are appended lazily the first time a decision path is
// walked, and creation fails once the tree holds jb2::kMaxIntNodes nodes.
std::uint32_t Jb2IntCoder::child(std::uint32_t node, int bit) {
    std::uint32_t next = nodes_[node].child[bit];
    if (next == 0) {
        if (nodes_.size() >= static_cast<std::size_t>(jb2::kMaxIntNodes)) fail("JB2 integer coder grew too large");
        next = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(Node{});
        nodes_[node].child[bit] = next;
    }
    return next;
}

// ORs each blit's shape into a zeroed page-sized bitmap. Shapes keep row 0 at the top while
// blit.bottom counts up from the image's bottom row, so the shape's top lands on row height -
// bottom - shape height. Example: height 100, bottom 10 and a shape 5 high put shape row 0 on
// image row 85. Rows off the image are skipped.
Bitmap Jb2Image::render() const {
    Bitmap mask(width, height);
    for (const auto& blit : blits) {
        const Bitmap& s = *shapes[blit.shape];
        const int top = height - blit.bottom - s.height;  // image row of the shape's row 0
        for (int y = 0; y < s.height; ++y) {
            const int iy = top + y;
            if (iy < 0 || iy >= height) continue;
            // Clips the shape's columns so blit.left + x stays in [0, width). With left -3, shape
            // columns 0 to 2 are dropped.
            const int x0 = std::max(0, -blit.left);
            const int x1 = std::min(s.width, width - blit.left);
            for (int x = x0; x < x1; ++x) mask.pixels[static_cast<std::size_t>(iy) * width + blit.left + x] |= s.at(x, y);
        }
    }
    return mask;
}

namespace {

// Holds all state for one decode: the ZP stream, one adaptive integer coder per field kind, the
// bitmap contexts, the image being built, and the current text line used for relative placement.
class Jb2Decoder {
public:
    Jb2Decoder(const std::uint8_t* data, std::size_t size, const Jb2Image* dictionary)
        : zp_(data, size), dictionary_(dictionary) {}

    Jb2Image run();

private:
    // Each integer is a walk down ints_[which]'s binary tree. Decisions the range already settles
    // are taken as forced and read no bits; the rest are ZP-decoded with the context stored at the
    // current node.
    int decodeInt(int which, int low, int high) {
        if (low > high) fail("JB2 field has an empty range");
        return jb2WalkInteger(ints_[which], low, high, [&](std::uint32_t node, long long, int forced) {
            return forced >= 0 ? forced : zp_.decode(ints_[which].ctx(node));
        });
    }
    Bitmap decodeDirect(int w, int h);
    Bitmap decodeRefined(int w, int h, const Bitmap& ref);
    void checkSize(int w, int h);
    void placeRelative(const Bitmap& bitmap, int& left, int& bottom);
    void addBlit(Bitmap bitmap, int left, int bottom, bool toLibrary, bool toImage);
    // index is a position in image_.library, mapped through it to a shape. Callers keep it in
    // range through the coded range of kMatchIndex.
    const Bitmap& libraryShape(int index) const { return *image_.shapes[image_.library[index]]; }

    ZpDecoder zp_;
    const Jb2Image* dictionary_;
    Jb2Image image_;
    std::array<Jb2IntCoder, jb2::kIntContextCount> ints_;
    // One adaptive context per 10-bit neighbourhood in decodeDirect; refine_ has one per 11-bit
    // neighbourhood in decodeRefined.
    std::array<ZpContext, 1024> direct_{};
    std::array<ZpContext, 2048> refine_{};
    ZpContext refinementFlag_ = 0;
    ZpContext offsetType_ = 0;
    // libraryPixels_ sums the areas of all stored shapes after trimming. pixelBudget_ is set at
    // start-of-image and drawn down by checkSize.
    std::uint64_t libraryPixels_ = 0;
    std::uint64_t pixelBudget_ = 0;

    // Line state: lineLeft_ and lineBottom_ place the first symbol of the current line, and
    // prevRight_ is the right column of the last placed symbol. baseline_ is the median of the
    // last three bottoms, which are kept in the ring bottoms_ indexed by bottomIndex_.
    int lineLeft_ = jb2::kInitialLineLeft;
    int lineBottom_ = 0;
    int prevRight_ = 0;
    int baseline_ = 0;
    int bottoms_[3] = {0, 0, 0};
    int bottomIndex_ = 0;
};

// Rejects a single symbol above kMaxSymbolPixels, then charges its area to pixelBudget_, which
// bounds the total area of all decoded bitmaps. Zero-sized symbols cost nothing.
void Jb2Decoder::checkSize(int w, int h) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (pixels > limits::kMaxSymbolPixels) fail("JB2 symbol too large");
    // Coded bitmaps cover the image a few times at most; more is hostile
    // data decoding pixels out of nothing.
    if (pixels > pixelBudget_) fail("JB2 data codes more pixels than its image can show");
    pixelBudget_ -= pixels;
}

// Decodes top to bottom and left to right. Each pixel's context packs three pixels of the row two
// above, five of the row above and the two pixels before it on this row. The padding makes every
// neighbour lookup valid at the edges, and padding reads as white.
Bitmap Jb2Decoder::decodeDirect(int w, int h) {
    checkSize(w, h);
    if (w == 0 || h == 0) return Bitmap(w, h);  // no pixels, nothing coded
    // Padded work area: four blank columns each side, two blank rows above.
    const int stride = w + 8;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(stride) * (h + 2), 0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* r0 = &buf[static_cast<std::size_t>(y + 2) * stride + 4];
        const std::uint8_t* r1 = r0 - stride;
        const std::uint8_t* r2 = r1 - stride;
        // Context for x = 0; the neighbours left of the bitmap are padding zeros.
        unsigned ctx = (r2[-1] << 9) | (r2[0] << 8) | (r2[1] << 7) | (r1[-2] << 6) | (r1[-1] << 5) | (r1[0] << 4) |
                       (r1[1] << 3) | (r1[2] << 2) | (r0[-2] << 1) | r0[-1];
        for (int x = 0; x < w; ++x) {
            const int bit = zp_.decode(direct_[ctx]);
            r0[x] = static_cast<std::uint8_t>(bit);
            // Slides the window one column. The shift moves each kept neighbour one place along,
            // the mask drops those that leave the window, and the rightmost pixels of the two rows
            // above enter together with the bit just decoded.
            ctx = ((ctx << 1) & 0x37A) | (r2[x + 2] << 7) | (r1[x + 3] << 2) | static_cast<unsigned>(bit);
        }
    }
    // Copies the interior out of the padded buffer.
    Bitmap out(w, h);
    for (int y = 0; y < h; ++y)
        std::copy_n(&buf[static_cast<std::size_t>(y + 2) * stride + 4], w, &out.pixels[static_cast<std::size_t>(y) * w]);
    return out;
}

// Decodes a bitmap against the reference ref, with dx and dy aligning the centre column and row of
// the two. Each context holds four already decoded pixels of the new bitmap and seven pixels of
// ref around the aligned position; anything outside either bitmap reads as 0. Example: ref 11 wide
// and w 9 give dx = 5 - 4 = 1, so new column 0 sits over ref column 1.
Bitmap Jb2Decoder::decodeRefined(int w, int h, const Bitmap& ref) {
    checkSize(w, h);
    Bitmap out(w, h);
    const int dx = (ref.width - 1) / 2 - (w - 1) / 2;
    const int dy = ref.height / 2 - h / 2;
    // Only the row above and the pixel to the left are asked for, and both are decoded already, so
    // there is no check against h.
    auto cur = [&](int x, int y) -> unsigned {
        return (x >= 0 && x < w && y >= 0) ? out.pixels[static_cast<std::size_t>(y) * w + x] : 0u;
    };
    auto rp = [&](int x, int y) -> unsigned {
        return (x >= 0 && x < ref.width && y >= 0 && y < ref.height) ? ref.pixels[static_cast<std::size_t>(y) * ref.width + x]
                                                                      : 0u;
    };
    for (int y = 0; y < h; ++y) {
        const int Y = y + dy;
        for (int x = 0; x < w; ++x) {
            const int X = x + dx;
            const unsigned ctx = (cur(x - 1, y - 1) << 10) | (cur(x, y - 1) << 9) | (cur(x + 1, y - 1) << 8) |
                                 (cur(x - 1, y) << 7) | (rp(X, Y - 1) << 6) | (rp(X - 1, Y) << 5) | (rp(X, Y) << 4) |
                                 (rp(X + 1, Y) << 3) | (rp(X - 1, Y + 1) << 2) | (rp(X, Y + 1) << 1) | rp(X + 1, Y + 1);
            out.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(zp_.decode(refine_[ctx]));
        }
    }
    return out;
}

// Computes a symbol's coded 1-based left and bottom. The offset-type bit picks a new line, placed
// against the first symbol of the previous line, or the same line, placed dx past the last
// symbol's right column and dy from the baseline. A new line sets all three remembered bottoms to
// its own. On the same line the baseline becomes the median of the last three bottoms: 10, 14 and
// 12 give max(min(10,14), min(14,12)) = 12.
void Jb2Decoder::placeRelative(const Bitmap& bitmap, int& left, int& bottom) {
    const int w = bitmap.width, h = bitmap.height;
    if (zp_.decode(offsetType_)) {
        const int dx = decodeInt(jb2::kNewLineColumn, jb2::kOffsetMin, jb2::kOffsetMax);
        const int dy = decodeInt(jb2::kNewLineRow, jb2::kOffsetMin, jb2::kOffsetMax);
        const int L = lineLeft_ + dx;
        const int T = lineBottom_ + dy;
        // T is the symbol's top row; its bottom is h - 1 rows lower, because these coordinates
        // increase upward.
        const int B = T - h + 1;
        lineLeft_ = L;
        lineBottom_ = B;
        bottoms_[0] = bottoms_[1] = bottoms_[2] = B;
        bottomIndex_ = 0;
        baseline_ = B;
        left = L;
        bottom = B;
    } else {
        const int dx = decodeInt(jb2::kSameLineColumn, jb2::kOffsetMin, jb2::kOffsetMax);
        const int dy = decodeInt(jb2::kSameLineRow, jb2::kOffsetMin, jb2::kOffsetMax);
        const int L = prevRight_ + dx;
        const int B = baseline_ + dy;
        bottomIndex_ = (bottomIndex_ + 1) % 3;
        bottoms_[bottomIndex_] = B;
        const int a = bottoms_[0], b = bottoms_[1], c = bottoms_[2];
        baseline_ = std::max(std::min(a, b), std::min(std::max(a, b), c));
        left = L;
        bottom = B;
    }
    // The next same-line symbol is measured from this right column.
    prevRight_ = left + w - 1;
    // Keep later arithmetic far from overflow.
    if (std::abs(static_cast<long long>(left)) > (1 << 26) || std::abs(static_cast<long long>(bottom)) > (1 << 26) ||
        std::abs(static_cast<long long>(prevRight_)) > (1 << 26))
        fail("JB2 symbol placed far outside the image");
}

// `left`/`bottom` are 1-based placement coordinates as coded.
void Jb2Decoder::addBlit(Bitmap bitmap, int left, int bottom, bool toLibrary, bool toImage) {
    // Trims the bitmap and stores it as a new shape, then may add it to the library, to the image
    // as a blit, or to both. The trim margins are added to the blit position, and the coded
    // 1-based coordinates become 0-based. Example: coded left 5 with 2 blank columns trimmed gives
    // blit left 5 - 1 + 2 = 6. Every stored shape counts toward kMaxJb2LibraryPixels, in the
    // library or not.
    int cutLeft = 0, cutBottom = 0;
    Bitmap trimmed = trimBitmap(bitmap, cutLeft, cutBottom);
    libraryPixels_ += static_cast<std::uint64_t>(trimmed.width) * trimmed.height;
    if (libraryPixels_ > limits::kMaxJb2LibraryPixels) fail("JB2 shapes exceed the size limit");
    const auto index = static_cast<std::uint32_t>(image_.shapes.size());
    image_.shapes.push_back(std::make_shared<const Bitmap>(std::move(trimmed)));
    if (toLibrary) image_.library.push_back(index);
    if (toImage) image_.blits.push_back(Jb2Blit{index, left - 1 + cutLeft, bottom - 1 + cutBottom});
}

// Reads records until end-of-data and fails after kMaxJb2Records of them. Before start-of-image,
// only dictionary and comment records are accepted.
Jb2Image Jb2Decoder::run() {
    bool started = false;
    for (std::uint32_t records = 0;; ++records) {
        if (records >= limits::kMaxJb2Records) fail("too many JB2 records");
        const int type = decodeInt(jb2::kRecordType, 0, 11);
        if (!started && type != jb2::kStartOfImage && type != jb2::kDictionaryOrReset && type != jb2::kComment)
            fail("JB2 record " + std::to_string(type) + " before the start of the image");
        switch (type) {
            case jb2::kStartOfImage: {
                if (started) fail("second JB2 start-of-image record");
                image_.width = decodeInt(jb2::kImageSize, 0, jb2::kSizeMax);
                image_.height = decodeInt(jb2::kImageSize, 0, jb2::kSizeMax);
                if (static_cast<std::uint64_t>(image_.width) * static_cast<std::uint64_t>(image_.height) > limits::kMaxPixels &&
                    (image_.width > 65535 || image_.height > 65535))
                    fail("JB2 image too large");
                {
                    const std::uint64_t area = static_cast<std::uint64_t>(image_.width) * image_.height;
                    // The pixel budget is four times the image area, kept between 2^22 and 2^26;
                    // an image of zero area gets 2^25. Example: 1000x1000 gives 4,000,000, which
                    // is below 2^22 = 4,194,304, so the floor applies.
                    pixelBudget_ = area == 0 ? (1ull << 25) : std::clamp<std::uint64_t>(4 * area, 1ull << 22, 1ull << 26);
                }
                if (zp_.decode(refinementFlag_)) fail("JB2 refinement flag set");
                started = true;
                // The first line is placed against an imaginary symbol at column kInitialLineLeft
                // whose bottom is the top of the image. prevRight_ one column left of it makes
                // that symbol zero-width.
                lineLeft_ = jb2::kInitialLineLeft;
                lineBottom_ = image_.height;
                prevRight_ = lineLeft_ - 1;
                baseline_ = lineBottom_;
                bottoms_[0] = bottoms_[1] = bottoms_[2] = lineBottom_;
                bottomIndex_ = 0;
                break;
            }
            case jb2::kNewSymbolImageLibrary:
            case jb2::kNewSymbolLibrary:
            case jb2::kNewSymbolImage: {
                const int w = decodeInt(jb2::kSymbolWidth, 0, jb2::kSizeMax);
                const int h = decodeInt(jb2::kSymbolHeight, 0, jb2::kSizeMax);
                Bitmap bitmap = decodeDirect(w, h);
                int left = 0, bottom = 0;
                // Library-only symbols are never placed, so they read no offsets and leave the
                // line state as it was.
                if (type != jb2::kNewSymbolLibrary) placeRelative(bitmap, left, bottom);
                // Type 1 goes to both the library and the image, type 2 to the library only, and
                // type 3 to the image only.
                addBlit(std::move(bitmap), left, bottom, type != jb2::kNewSymbolImage, type != jb2::kNewSymbolLibrary);
                break;
            }
            case jb2::kRefinedImageLibrary:
            case jb2::kRefinedLibrary:
            case jb2::kRefinedImage: {
                if (image_.library.empty()) fail("JB2 refinement with an empty library");
                const int index = decodeInt(jb2::kMatchIndex, 0, static_cast<int>(image_.library.size()) - 1);
                const Bitmap& ref = libraryShape(index);
                // The refined size is the reference's size plus a coded difference; the check
                // below rejects a negative result.
                const int w = ref.width + decodeInt(jb2::kWidthDiff, jb2::kOffsetMin, jb2::kOffsetMax);
                const int h = ref.height + decodeInt(jb2::kHeightDiff, jb2::kOffsetMin, jb2::kOffsetMax);
                if (w < 0 || h < 0) fail("JB2 refined symbol has a negative size");
                Bitmap bitmap = decodeRefined(w, h, ref);
                int left = 0, bottom = 0;
                if (type != jb2::kRefinedLibrary) placeRelative(bitmap, left, bottom);
                addBlit(std::move(bitmap), left, bottom, type != jb2::kRefinedImage, type != jb2::kRefinedLibrary);
                break;
            }
            // Places an existing library shape again without decoding pixels. The shape is trimmed
            // already, so only the shift from 1-based to 0-based applies.
            case jb2::kCopyLibrary: {
                if (image_.library.empty()) fail("JB2 copy with an empty library");
                const int index = decodeInt(jb2::kMatchIndex, 0, static_cast<int>(image_.library.size()) - 1);
                const std::uint32_t shape = image_.library[index];
                int left = 0, bottom = 0;
                placeRelative(*image_.shapes[shape], left, bottom);
                image_.blits.push_back(Jb2Blit{shape, left - 1, bottom - 1});
                break;
            }
            // A directly coded bitmap at absolute coordinates that never joins the library. T is
            // its top row, so its bottom is T - h + 1.
            case jb2::kNonSymbol: {
                const int w = decodeInt(jb2::kSymbolWidth, 0, jb2::kSizeMax);
                const int h = decodeInt(jb2::kSymbolHeight, 0, jb2::kSizeMax);
                Bitmap bitmap = decodeDirect(w, h);
                const int L = decodeInt(jb2::kAbsColumn, 1, std::max(1, image_.width));
                const int T = decodeInt(jb2::kAbsRow, 1, std::max(1, image_.height));
                addBlit(std::move(bitmap), L, T - h + 1, false, true);
                break;
            }
            case jb2::kDictionaryOrReset: {
                // After start-of-image this record resets every integer coder's adaptive tree.
                // Before it, the record gives how many dictionary shapes to import.
                if (started) {
                    for (auto& coder : ints_) coder.reset();
                    break;
                }
                const int n = decodeInt(jb2::kDictionarySize, 0, jb2::kSizeMax);
                if (n > 0) {
                    if (!dictionary_) fail("JB2 data needs a shape dictionary that is not available");
                    if (static_cast<std::size_t>(n) > dictionary_->library.size())
                        fail("JB2 data needs more shapes than its dictionary holds");
                    if (!image_.library.empty()) fail("JB2 dictionary requested twice");
                    // Imports the first n library entries of the dictionary and shares their shape
                    // objects. The empty-library check above makes them library positions 0 to n -
                    // 1.
                    for (int i = 0; i < n; ++i) {
                        image_.library.push_back(static_cast<std::uint32_t>(image_.shapes.size()));
                        image_.shapes.push_back(dictionary_->shapes[dictionary_->library[i]]);
                    }
                }
                break;
            }
            case jb2::kComment: {
                const int length = decodeInt(jb2::kCommentLength, 0, jb2::kSizeMax);
                std::string text;
                // Capping the reservation keeps a large coded length from allocating before any
                // octet is decoded.
                text.reserve(std::min(length, 4096));
                for (int i = 0; i < length; ++i)
                    text.push_back(static_cast<char>(decodeInt(jb2::kCommentOctet, 0, 255)));
                image_.comments.push_back(std::move(text));
                break;
            }
            case jb2::kEndOfData:
                if (!started) fail("JB2 data ends before the start of the image");
                return std::move(image_);
            default:
                fail("unknown JB2 record");
        }
    }
}

}  // namespace

Jb2Image decodeJb2(const std::uint8_t* data, std::size_t size, const Jb2Image* dictionary) {
    Jb2Decoder decoder(data, size, dictionary);
    return decoder.run();
}

}  // namespace djvu
