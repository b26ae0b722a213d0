// JB2: bilevel masks and shape dictionaries coded as records of symbols
// placed on the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin/djvu/Bitmap.h"
#include "plugin/djvu/ZpDecoder.h"

namespace djvu {

namespace jb2 {
// Column of the imaginary symbol that starts the first text line. The coded
// data cannot tell 0 from 1; 0 lines up hidden-text boxes with the ink.
constexpr int kInitialLineLeft = 0;
// Integer ranges of the coded fields.
constexpr int kSizeMax = 262142;
constexpr int kOffsetMin = -262143;
constexpr int kOffsetMax = 262142;
// Integer-coder contexts.
enum IntContext {
    kRecordType,
    kImageSize,
    kMatchIndex,
    kSymbolWidth,
    kSymbolHeight,
    kWidthDiff,
    kHeightDiff,
    kAbsColumn,
    kAbsRow,
    kSameLineColumn,
    kSameLineRow,
    kNewLineColumn,
    kNewLineRow,
    kCommentLength,
    kCommentOctet,
    kDictionarySize,
    kIntContextCount
};
enum Record {
    kStartOfImage = 0,
    kNewSymbolImageLibrary = 1,
    kNewSymbolLibrary = 2,
    kNewSymbolImage = 3,
    kRefinedImageLibrary = 4,
    kRefinedLibrary = 5,
    kRefinedImage = 6,
    kCopyLibrary = 7,
    kNonSymbol = 8,
    kDictionaryOrReset = 9,
    kComment = 10,
    kEndOfData = 11,
};
constexpr int kMaxIntNodes = 1 << 21;
}  // namespace jb2

// One placement of a shape: the shape's bottom-left pixel at column `left`
// (0 = leftmost) and row `bottom` (0 = bottom row of the image).
struct Jb2Blit {
    std::uint32_t shape = 0;
    int left = 0;
    int bottom = 0;
};

// A decoded JB2 stream: a page mask (blits over shapes) or a dictionary
// (library only). Shapes are stored trimmed; blit positions account for it.
struct Jb2Image {
    int width = 0;
    int height = 0;
    std::vector<std::shared_ptr<const Bitmap>> shapes;
    std::vector<std::uint32_t> library;  // indices into shapes
    std::vector<Jb2Blit> blits;
    std::vector<std::string> comments;

    // The whole mask as a bitmap (rows from the top).
    Bitmap render() const;
};

// One binary tree of contexts coding integers in a range.
class Jb2IntCoder {
public:
    struct Node {
        ZpContext ctx = 0;
        std::uint32_t child[2] = {0, 0};
    };
    Jb2IntCoder() { reset(); }
    void reset() { nodes_.assign(1, Node{}); }
    std::size_t nodeCount() const { return nodes_.size(); }
    // Returns the node reached by decision `bit` from `node`, creating it.
    std::uint32_t child(std::uint32_t node, int bit);
    ZpContext& ctx(std::uint32_t node) { return nodes_[node].ctx; }

private:
    std::vector<Node> nodes_;
};

// Walks the decisions of an integer in [low, high]; `decide(node, t, forced)`
// is called for each decision, with forced = -1 when it must be coded, and
// returns the decision.
template <class Decide>
int jb2WalkInteger(Jb2IntCoder& coder, int low, int high, Decide&& decide) {
    std::uint32_t node = 0;
    auto step = [&](long long t, long long lo, long long hi) {
        int forced = -1;
        if (lo >= t) forced = 1;
        else if (hi < t) forced = 0;
        const int d = decide(node, t, forced);
        node = coder.child(node, d);
        return d;
    };
    long long lo = low, hi = high;
    const bool nonNegative = step(0, lo, hi) != 0;
    if (!nonNegative) {
        lo = -static_cast<long long>(high) - 1;
        hi = -static_cast<long long>(low) - 1;
    }
    long long t = 1;
    while (step(t, lo, hi)) {
        t = 2 * t + 1;
        if (t > (1ll << 40)) fail("JB2 integer out of range");
    }
    long long a = (t - 1) / 2, b = t - 1;
    while (a < b) {
        const long long mid = (a + b + 1) / 2;
        if (step(mid, lo, hi)) a = mid;
        else b = mid - 1;
    }
    if (a < lo || a > hi) fail("JB2 integer out of range");
    return static_cast<int>(nonNegative ? a : -a - 1);
}

// Decodes an Sjbz (page mask) or Djbz (dictionary) chunk. `dictionary` supplies
// the shapes a "required dictionary" record refers to. Throws DecodeError.
Jb2Image decodeJb2(const std::uint8_t* data, std::size_t size, const Jb2Image* dictionary);

}  // namespace djvu
