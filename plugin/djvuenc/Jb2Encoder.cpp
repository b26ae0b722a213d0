/*
 * Codes JB2 streams for page masks and shape dictionaries. A private encoder class holds the ZP
 * coder, the integer and bitmap contexts, and the text-line state used to place symbols. The two
 * entry points first trim every shape, then emit records in order: a dictionary or start record,
 * one record per shape or blit, and an end-of-data record. The finished ZP bytes are then
 * returned. The line state and the library indices change with each record, so the order of blits
 * determines what gets coded.
 */
#include "plugin/djvuenc/Jb2Encoder.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "plugin/djvu/Jb2.h"
#include "plugin/djvuenc/ZpEncoder.h"

namespace djvu {

namespace {

// Holds all coding state for one JB2 stream. Records must be coded in stream order, because
// contexts and line state carry over from record to record.
class Jb2Encoder {
public:
    // The first decision is the sign. A negative value is coded as -value-1, so -3 is walked as 2.
    // Each later decision compares that magnitude with the walk's threshold.
    void encodeInt(int which, int value, int low, int high) {
        bool first = true;
        const bool nonNegative = value >= 0;
        const long long v = nonNegative ? value : -static_cast<long long>(value) - 1;
        jb2WalkInteger(ints_[which], low, high, [&](std::uint32_t node, long long t, int forced) {
            int d;
            if (first) {
                d = nonNegative ? 1 : 0;
                first = false;
            } else {
                d = v >= t ? 1 : 0;
            }
            // A decision fixed by the range (forced >= 0) is not coded. If the wanted decision
            // differs from the forced one, the value lies outside [low, high], and the function
            // throws.
            if (forced >= 0) {
                if (forced != d) throw std::logic_error("JB2 value outside its range");
            } else {
                zp_.encode(d, ints_[which].ctx(node));
            }
            return d;
        });
    }

    void record(int type) {
        std::size_t nodes = 0;
        for (const auto& c : ints_) nodes += c.nodeCount();
        // Once the integer contexts hold more than 20000 nodes in all, and start has already run,
        // a reset record goes out first and every integer context is cleared.
        if (started_ && nodes > 20000) {
            encodeInt(jb2::kRecordType, jb2::kDictionaryOrReset, 0, 11);
            for (auto& c : ints_) c.reset();
        }
        encodeInt(jb2::kRecordType, type, 0, 11);
    }

    void start(int w, int h) {
        record(jb2::kStartOfImage);
        encodeInt(jb2::kImageSize, w, 0, jb2::kSizeMax);
        encodeInt(jb2::kImageSize, h, 0, jb2::kSizeMax);
        // One refinement-flag bit is always coded as 0.
        zp_.encode(0, refinementFlag_);
        started_ = true;
        lineLeft_ = jb2::kInitialLineLeft;
        lineBottom_ = h;
        // Setting the previous right edge left of the line start forces the first placed symbol to
        // start a new line.
        prevRight_ = lineLeft_ - 1;
        baseline_ = h;
        bottoms_[0] = bottoms_[1] = bottoms_[2] = h;
        bottomIndex_ = 0;
    }

    void direct(const Bitmap& b) {
        const int w = b.width, h = b.height;
        // An empty bitmap codes no pixels.
        if (w == 0 || h == 0) return;
        // Pads 2 zero rows above, and 4 zero columns on each side, so neighbour reads past the
        // edges see 0 without bounds checks.
        const int stride = w + 8;
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(stride) * (h + 2), 0);
        for (int y = 0; y < h; ++y)
            std::copy_n(&b.pixels[static_cast<std::size_t>(y) * w], w, &buf[static_cast<std::size_t>(y + 2) * stride + 4]);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* r0 = &buf[static_cast<std::size_t>(y + 2) * stride + 4];
            const std::uint8_t* r1 = r0 - stride;
            const std::uint8_t* r2 = r1 - stride;
            for (int x = 0; x < w; ++x) {
                // Ten neighbours form the context: three pixels two rows up, five one row up, and
                // two to the left. This needs pixel values of 0 or 1.
                const unsigned ctx = (r2[x - 1] << 9) | (r2[x] << 8) | (r2[x + 1] << 7) | (r1[x - 2] << 6) |
                                     (r1[x - 1] << 5) | (r1[x] << 4) | (r1[x + 1] << 3) | (r1[x + 2] << 2) |
                                     (r0[x - 2] << 1) | r0[x - 1];
                zp_.encode(r0[x], direct_[ctx]);
            }
        }
    }

    void refined(const Bitmap& b, const Bitmap& ref) {
        const int w = b.width, h = b.height;
        // Aligns the centres of the two bitmaps. For example, a reference width of 11 and a width
        // of 9 give dx = 5 - 4 = 1.
        const int dx = (ref.width - 1) / 2 - (w - 1) / 2;
        const int dy = ref.height / 2 - h / 2;
        auto cur = [&](int x, int y) -> unsigned { return (x >= 0 && x < w && y >= 0 && y < h) ? b.at(x, y) : 0u; };
        auto rp = [&](int x, int y) -> unsigned {
            return (x >= 0 && x < ref.width && y >= 0 && y < ref.height) ? ref.at(x, y) : 0u;
        };
        for (int y = 0; y < h; ++y) {
            const int Y = y + dy;
            for (int x = 0; x < w; ++x) {
                const int X = x + dx;
                // Eleven bits form the context: four already coded pixels of the new bitmap, and
                // seven reference pixels around the aligned position. Any pixel outside either
                // bitmap counts as 0.
                const unsigned ctx = (cur(x - 1, y - 1) << 10) | (cur(x, y - 1) << 9) | (cur(x + 1, y - 1) << 8) |
                                     (cur(x - 1, y) << 7) | (rp(X, Y - 1) << 6) | (rp(X - 1, Y) << 5) |
                                     (rp(X, Y) << 4) | (rp(X + 1, Y) << 3) | (rp(X - 1, Y + 1) << 2) |
                                     (rp(X, Y + 1) << 1) | rp(X + 1, Y + 1);
                zp_.encode(b.at(x, y), refine_[ctx]);
            }
        }
    }

    // Codes the position of a bitmap whose 1-based left column is L and bottom row B.
    void place(int L, int B, int w, int h) {
        const int T = B + h - 1;
        // A new line starts when no symbol is on the line yet, when the top lies below the line's
        // first bottom, or when the symbol starts well left of the previous right edge.
        const bool newLine = prevRight_ < lineLeft_ || T < lineBottom_ || L < prevRight_ - w;
        zp_.encode(newLine ? 1 : 0, offsetType_);
        if (newLine) {
            // New-line offsets are taken from the line's first symbol: the column from its left
            // edge, the row from its bottom to this symbol's top.
            encodeInt(jb2::kNewLineColumn, L - lineLeft_, jb2::kOffsetMin, jb2::kOffsetMax);
            encodeInt(jb2::kNewLineRow, T - lineBottom_, jb2::kOffsetMin, jb2::kOffsetMax);
            lineLeft_ = L;
            lineBottom_ = B;
            bottoms_[0] = bottoms_[1] = bottoms_[2] = B;
            bottomIndex_ = 0;
            baseline_ = B;
        } else {
            encodeInt(jb2::kSameLineColumn, L - prevRight_, jb2::kOffsetMin, jb2::kOffsetMax);
            encodeInt(jb2::kSameLineRow, B - baseline_, jb2::kOffsetMin, jb2::kOffsetMax);
            bottomIndex_ = (bottomIndex_ + 1) % 3;
            bottoms_[bottomIndex_] = B;
            const int a = bottoms_[0], b = bottoms_[1], c = bottoms_[2];
            // The baseline is the median of the last three bottoms, e.g. 10, 12, 11 give max(10,
            // min(12, 11)) = 11.
            baseline_ = std::max(std::min(a, b), std::min(std::max(a, b), c));
        }
        prevRight_ = L + w - 1;
    }

    void size(int w, int h) {
        encodeInt(jb2::kSymbolWidth, w, 0, jb2::kSizeMax);
        encodeInt(jb2::kSymbolHeight, h, 0, jb2::kSizeMax);
    }

    void refinement(int libraryIndex, int librarySize, const Bitmap& b, const Bitmap& ref) {
        // The match index is limited to entries 0 to librarySize-1.
        encodeInt(jb2::kMatchIndex, libraryIndex, 0, librarySize - 1);
        encodeInt(jb2::kWidthDiff, b.width - ref.width, jb2::kOffsetMin, jb2::kOffsetMax);
        encodeInt(jb2::kHeightDiff, b.height - ref.height, jb2::kOffsetMin, jb2::kOffsetMax);
        refined(b, ref);
    }

    void comment(const std::string& text) {
        record(jb2::kComment);
        encodeInt(jb2::kCommentLength, static_cast<int>(text.size()), 0, jb2::kSizeMax);
        for (unsigned char c : text) encodeInt(jb2::kCommentOctet, c, 0, 255);
    }

    ZpEncoder zp_;
    std::array<Jb2IntCoder, jb2::kIntContextCount> ints_;
    std::array<ZpContext, 1024> direct_{};
    std::array<ZpContext, 2048> refine_{};
    ZpContext refinementFlag_ = 0;
    ZpContext offsetType_ = 0;
    bool started_ = false;
    int lineLeft_ = 0, lineBottom_ = 0, prevRight_ = 0, baseline_ = 0;
    int bottoms_[3] = {0, 0, 0};
    int bottomIndex_ = 0;
};

// A trimmed shape, with the columns and rows cut from its left and bottom. The blit position adds
// these back.
struct Trimmed {
    Bitmap bitmap;
    int cutLeft = 0;
    int cutBottom = 0;
};

std::vector<Trimmed> trimAll(const std::vector<Bitmap>& shapes) {
    std::vector<Trimmed> out(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) out[i].bitmap = trimBitmap(shapes[i], out[i].cutLeft, out[i].cutBottom);
    return out;
}

}  // namespace

// Draws each blit's untrimmed shape into a top-down mask. Pixels outside the page are dropped, and
// a bad shape index throws.
Bitmap renderJb2Input(const Jb2EncodeInput& input) {
    Bitmap mask(input.width, input.height);
    for (const auto& blit : input.blits) {
        const Bitmap& s = input.shapes.at(blit.shape);
        // Converts bottom-based rows: on a page 1100 high, a 14-row shape with bottom 1000 has its
        // top at row 86.
        const int top = input.height - blit.bottom - s.height;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const int ix = blit.left + x, iy = top + y;
                if (ix >= 0 && ix < input.width && iy >= 0 && iy < input.height && s.at(x, y)) mask.at(ix, iy) = 1;
            }
    }
    return mask;
}

std::vector<std::uint8_t> encodeJb2Dictionary(const std::vector<Bitmap>& shapes, const std::vector<int>& refineFrom) {
    Jb2Encoder enc;
    // A dictionary is coded as an image of size 0x0.
    enc.start(0, 0);
    const auto trimmed = trimAll(shapes);
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const Trimmed& t = trimmed[i];
        const int ref = i < refineFrom.size() ? refineFrom[i] : -1;
        // Only an earlier entry can serve as a reference. Any other refineFrom value falls back to
        // direct coding, and the library then holds exactly i entries.
        if (ref >= 0 && static_cast<std::size_t>(ref) < i) {
            enc.record(jb2::kRefinedLibrary);
            enc.refinement(ref, static_cast<int>(i), t.bitmap, trimmed[ref].bitmap);
            continue;
        }
        enc.record(jb2::kNewSymbolLibrary);
        enc.size(t.bitmap.width, t.bitmap.height);
        enc.direct(t.bitmap);
    }
    enc.record(jb2::kEndOfData);
    return enc.zp_.finish();
}

std::vector<std::uint8_t> encodeJb2(const Jb2EncodeInput& input) {
    Jb2Encoder enc;
    const auto trimmed = trimAll(input.shapes);
    const int n = static_cast<int>(input.shapes.size());
    std::vector<int> libraryIndex(n, -1);
    int librarySize = 0;
    // Dictionary shapes get library indices 0 to dictionaryShapes-1 before the page starts. This
    // needs at least that many shapes.
    if (input.dictionaryShapes > 0) {
        enc.encodeInt(jb2::kRecordType, jb2::kDictionaryOrReset, 0, 11);
        enc.encodeInt(jb2::kDictionarySize, input.dictionaryShapes, 0, jb2::kSizeMax);
        for (int i = 0; i < input.dictionaryShapes; ++i) libraryIndex[i] = librarySize++;
    }
    for (const auto& c : input.comments) enc.comment(c);
    enc.start(input.width, input.height);
    // Counts the blits left per shape, so a page shape enters the library only if a later blit
    // reuses it.
    std::vector<int> remainingUses(n, 0);
    for (const auto& b : input.blits) ++remainingUses.at(b.shape);
    auto refineSource = [&](int shape) {
        const int r = shape < static_cast<int>(input.refineFrom.size()) ? input.refineFrom[shape] : -1;
        // Refines only from a shape already in the library; otherwise the shape is coded directly.
        return (r >= 0 && libraryIndex.at(r) >= 0) ? r : -1;
    };
    for (const auto& blit : input.blits) {
        const Trimmed& t = trimmed.at(blit.shape);
        // Adds the trimmed margins back and converts to 1-based coordinates.
        const int L = blit.left + t.cutLeft + 1;
        const int B = blit.bottom + t.cutBottom + 1;
        const int w = t.bitmap.width, h = t.bitmap.height;
        --remainingUses[blit.shape];
        // Absolute blits leave the line state alone and never enter the library. std::max keeps
        // each range non-empty on a zero-sized page.
        if (blit.absolute) {
            enc.record(jb2::kNonSymbol);
            enc.size(w, h);
            enc.direct(t.bitmap);
            enc.encodeInt(jb2::kAbsColumn, L, 1, std::max(1, input.width));
            enc.encodeInt(jb2::kAbsRow, B + h - 1, 1, std::max(1, input.height));
            continue;
        }
        if (libraryIndex[blit.shape] >= 0) {
            enc.record(jb2::kCopyLibrary);
            enc.encodeInt(jb2::kMatchIndex, libraryIndex[blit.shape], 0, librarySize - 1);
            enc.place(L, B, w, h);
            continue;
        }
        const bool keep = remainingUses[blit.shape] > 0;
        const int ref = refineSource(blit.shape);
        if (ref >= 0) {
            enc.record(keep ? jb2::kRefinedImageLibrary : jb2::kRefinedImage);
            enc.refinement(libraryIndex[ref], librarySize, t.bitmap, trimmed[ref].bitmap);
        } else {
            enc.record(keep ? jb2::kNewSymbolImageLibrary : jb2::kNewSymbolImage);
            enc.size(w, h);
            enc.direct(t.bitmap);
        }
        enc.place(L, B, w, h);
        // The new shape takes the next library index only after it has been coded, so its own
        // refinement cannot refer to it.
        if (keep) libraryIndex[blit.shape] = librarySize++;
    }
    enc.record(jb2::kEndOfData);
    return enc.zp_.finish();
}

}  // namespace djvu
