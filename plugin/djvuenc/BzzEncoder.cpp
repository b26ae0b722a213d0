/*
 * Compresses bytes into a BZZ stream. Each block is block-sorted with an end marker, and the
 * symbol before each sorted suffix is turned into a move-to-front rank. Each rank is then coded
 * with ZpEncoder through a fixed decision tree of adaptive contexts. encodeBzz carries one context
 * array across every block, so later blocks start from the probabilities earlier blocks adapted,
 * and a 24-bit zero after the last block ends the stream.
 */
#include "plugin/djvuenc/BzzEncoder.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "plugin/djvu/Bzz.h"
#include "plugin/djvuenc/ZpEncoder.h"

namespace djvu {

namespace {

// Writes the low `bits` bits of value as context-free bits, most significant first.
void raw(ZpEncoder& zp, std::uint32_t value, int bits) {
    for (int b = bits - 1; b >= 0; --b) zp.encodeRaw((value >> b) & 1);
}

// Codes `bits` bits through a binary tree of 2^bits - 1 contexts starting at ctx[base], with n
// tracking the path so far; for bits 2 and value 2 the first bit uses ctx[base] and the second
// uses ctx[base + 2].
void bin(ZpEncoder& zp, ZpContext* ctx, int base, int value, int bits) {
    int n = 1;
    for (int b = bits - 1; b >= 0; --b) {
        const int bit = (value >> b) & 1;
        zp.encode(bit, ctx[base + n - 1]);
        n = 2 * n + bit;
    }
}

// Sorts the suffixes of `s` (whose last symbol is a unique smallest marker)
// by prefix doubling.
std::vector<std::uint32_t> suffixArray(const std::vector<std::uint32_t>& s) {
    const std::size_t n = s.size();
    std::vector<std::uint32_t> sa(n), rank(s.begin(), s.end()), tmp(n);
    std::iota(sa.begin(), sa.end(), 0u);
    for (std::size_t len = 1;; len <<= 1) {
        auto key = [&](std::uint32_t i) {
            // Pairs each rank with the rank len symbols further on; a suffix that ends first gets
            // 0, below every real rank + 1, so it sorts before a longer suffix sharing its prefix.
            const std::uint64_t second = i + len < n ? rank[i + len] + 1ull : 0ull;
            return (std::uint64_t(rank[i]) << 32) | second;
        };
        std::sort(sa.begin(), sa.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
        tmp[sa[0]] = 0;
        for (std::size_t i = 1; i < n; ++i) tmp[sa[i]] = tmp[sa[i - 1]] + (key(sa[i - 1]) < key(sa[i]) ? 1 : 0);
        rank = tmp;
        // All ranks being distinct means the order is final, and the unique smallest marker
        // ensures this point is reached.
        if (rank[sa[n - 1]] == n - 1) break;
    }
    return sa;
}

void encodeBlock(ZpEncoder& zp, std::array<ZpContext, bzz::kContexts>& ctx, const std::uint8_t* data,
                 std::size_t size) {
    const std::size_t blocksize = size + 1;
    // Block sort: rotations of data + marker; the marker sorts first.
    std::vector<std::uint32_t> s(blocksize);
    for (std::size_t i = 0; i < size; ++i) s[i] = data[i] + 1u;
    s[size] = 0;
    const auto sa = suffixArray(s);
    std::vector<int> symbols(blocksize);  // 0..255, or 256 for the marker
    for (std::size_t i = 0; i < blocksize; ++i) {
        const std::uint32_t p = sa[i];
        // Takes the symbol before each sorted suffix; the suffix starting the block has none, so
        // it takes the marker.
        symbols[i] = p == 0 ? 256 : static_cast<int>(s[p - 1]) - 1;
    }

    raw(zp, static_cast<std::uint32_t>(blocksize), 24);
    zp.encodeRaw(0);  // fshift 0
    djvu::bzz::MoveToFront mtf(0);
    int mtfno = 3;
    for (std::size_t i = 0; i < blocksize; ++i) {
        // The context set is the previous rank capped at 2; mtfno starts at 3, so the first symbol
        // uses set 2.
        const int c = mtfno < 2 ? mtfno : 2;
        const int symbol = symbols[i];
        int rank = 256;
        if (symbol != 256) rank = mtf.rankOf(static_cast<std::uint8_t>(symbol));
        // The decision tree of the decoder.
        zp.encode(rank == 0, ctx[c]);
        if (rank != 0) {
            zp.encode(rank == 1, ctx[3 + c]);
            if (rank != 1) {
                // Group g covers ranks [2^(g+1), 2^(g+2)) and uses a flag context followed by
                // 2^(g+1) - 1 tree contexts for the offset; rank 5 sends no (ctx c), no (ctx 3 +
                // c), no (ctx 6), yes (ctx 8), then offset 1 in two bits from ctx 9.
                static const int kGroupCtx[] = {6, 8, 12, 20, 36, 68, 132};
                bool done = false;
                for (int g = 0; g < 7 && !done; ++g) {
                    const int lo = 2 << g;
                    const bool inGroup = rank >= lo && rank < 2 * lo;
                    zp.encode(inGroup, ctx[kGroupCtx[g]]);
                    if (inGroup) {
                        bin(zp, ctx.data(), kGroupCtx[g] + 1, rank - lo, g + 1);
                        done = true;
                    }
                }
            }
        }
        mtfno = rank;
        // The marker, rank 256, answers no to all seven groups and leaves the move-to-front list
        // unchanged.
        if (rank == 256) continue;
        mtf.promote(rank);
    }
}

}  // namespace

std::vector<std::uint8_t> encodeBzz(const std::uint8_t* data, std::size_t size, std::size_t blockSize) {
    ZpEncoder zp;
    std::array<ZpContext, bzz::kContexts> ctx{};
    // A block size of 0 would never advance pos.
    if (blockSize == 0) blockSize = 1;
    for (std::size_t pos = 0; pos < size; pos += blockSize)
        encodeBlock(zp, ctx, data + pos, std::min(blockSize, size - pos));
    raw(zp, 0, 24);
    return zp.finish();
}

}  // namespace djvu
