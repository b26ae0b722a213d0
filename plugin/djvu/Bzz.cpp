/*
 * Decodes a BZZ stream: ZP-coded blocks of move-to-front ranks, each with one end marker, undone
 * by an inverse block sort and appended to one output. The contexts in ctx keep adapting across
 * blocks, and a block size of zero ends the stream.
 */
#include "plugin/djvu/Bzz.h"

#include <array>

#include "plugin/djvu/ZpDecoder.h"

namespace djvu {

namespace {

// Reads `bits` raw bits, most significant first: for bits 1, 0, 1, n runs 1, 3, 6, 13 and the
// result is 13 - 8 = 5.
std::uint32_t raw(ZpDecoder& zp, int bits) {
    std::uint32_t n = 1;
    const std::uint32_t top = 1u << bits;
    while (n < top) n = 2 * n + static_cast<std::uint32_t>(zp.decodeRaw());
    return n - top;
}

// Same, but each bit has its own context, taken from a tree of 2^bits - 1 contexts starting at
// base and chosen by the bits read so far.
int bin(ZpDecoder& zp, ZpContext* ctx, int base, int bits) {
    int n = 1;
    const int top = 1 << bits;
    while (n < top) n = 2 * n + zp.decode(ctx[base + n - 1]);
    return n - top;
}

}  // namespace

std::vector<std::uint8_t> decodeBzz(const std::uint8_t* data, std::size_t size) {
    ZpDecoder zp(data, size);
    std::array<ZpContext, bzz::kContexts> ctx{};
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> block;
    std::vector<std::uint32_t> posn;
    for (;;) {
        const std::uint32_t blocksize = raw(zp, 24);
        if (blocksize == 0) break;
        if (blocksize > limits::kMaxBzzBlock) fail("BZZ block too large");
        if (out.size() + blocksize > limits::kMaxBzzOutput) fail("BZZ stream too large");
        int fshift = 0;
        if (zp.decodeRaw()) fshift = zp.decodeRaw() ? 2 : 1;

        bzz::MoveToFront mtf(fshift);
        int mtfno = 3;
        std::int64_t markerpos = -1;
        block.assign(blocksize, 0);
        for (std::uint32_t i = 0; i < blocksize; ++i) {
            // The first two flags use a context chosen by the previous rank (0, 1, or more), and
            // the first symbol starts as "more".
            const int c = mtfno < 2 ? mtfno : 2;
            if (zp.decode(ctx[c])) {
                mtfno = 0;
            } else if (zp.decode(ctx[3 + c])) {
                mtfno = 1;
            } else if (zp.decode(ctx[6])) {
                mtfno = 2 + bin(zp, ctx.data(), 7, 1);
            } else if (zp.decode(ctx[8])) {
                mtfno = 4 + bin(zp, ctx.data(), 9, 2);
            } else if (zp.decode(ctx[12])) {
                mtfno = 8 + bin(zp, ctx.data(), 13, 3);
            } else if (zp.decode(ctx[20])) {
                mtfno = 16 + bin(zp, ctx.data(), 21, 4);
            } else if (zp.decode(ctx[36])) {
                mtfno = 32 + bin(zp, ctx.data(), 37, 5);
            } else if (zp.decode(ctx[68])) {
                mtfno = 64 + bin(zp, ctx.data(), 69, 6);
            } else if (zp.decode(ctx[132])) {
                mtfno = 128 + bin(zp, ctx.data(), 133, 7);
            } else {
                // No rank range matched, so this is the end marker, stored as 0 and allowed once
                // per block.
                mtfno = 256;
                block[i] = 0;
                if (markerpos >= 0) fail("BZZ block has more than one end marker");
                markerpos = i;
                continue;
            }
            block[i] = mtf.at(mtfno);
            mtf.promote(mtfno);
        }
        if (markerpos < 0) fail("BZZ block without end marker");

        // Inverse block sort.
        std::array<std::uint32_t, 256> count{};
        posn.resize(blocksize);
        for (std::uint32_t i = 0; i < blocksize; ++i) {
            if (i == markerpos) {
                posn[i] = 0;
            } else {
                // posn counts the equal bytes seen earlier; the marker is not counted.
                posn[i] = count[block[i]]++;
            }
        }
        std::array<std::uint32_t, 256> start;
        // Starting at 1 keeps row 0 for the marker, which sorts first.
        std::uint32_t last = 1;
        for (int c = 0; c < 256; ++c) {
            start[c] = last;
            last += count[c];
        }
        const std::size_t base = out.size();
        out.resize(base + blocksize - 1);
        std::uint32_t k = 0;
        // Writes all but the marker from the end. Example: block b, marker, a gives start a = 1
        // and start b = 2, so k goes 0, 2, 1, writes "ab", and ends on the marker as required.
        for (std::uint32_t pos = blocksize - 1; pos > 0; --pos) {
            if (k == markerpos) fail("BZZ block sort is inconsistent");
            out[base + pos - 1] = block[k];
            k = start[block[k]] + posn[k];
            if (k >= blocksize) fail("BZZ block sort is inconsistent");
        }
        if (k != markerpos) fail("BZZ block sort is inconsistent");
    }
    return out;
}

}  // namespace djvu
