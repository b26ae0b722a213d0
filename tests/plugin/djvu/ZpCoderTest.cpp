#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "plugin/djvu/ZpDecoder.h"
#include "plugin/djvuenc/ZpEncoder.h"

namespace djvu {
namespace {

struct Symbol {
    int context;  // -1: pass-through bit
    int bit;
};

std::vector<Symbol> makeSymbols(std::size_t count, double oneProbability, int contexts, unsigned seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution one(oneProbability);
    std::uniform_int_distribution<int> ctx(-1, contexts - 1);
    std::vector<Symbol> symbols(count);
    for (auto& s : symbols) s = {ctx(rng), one(rng) ? 1 : 0};
    return symbols;
}

std::vector<std::uint8_t> encode(const std::vector<Symbol>& symbols, int contexts) {
    ZpEncoder enc;
    std::vector<ZpContext> ctx(contexts, 0);
    for (const auto& s : symbols) {
        if (s.context < 0) enc.encodeRaw(s.bit);
        else enc.encode(s.bit, ctx[s.context]);
    }
    return enc.finish();
}

TEST(ZPCoder, RoundTripsAcrossSkewsAndContextCounts) {
    struct Case {
        std::size_t count;
        double p;
        int contexts;
    };
    const Case cases[] = {{0, 0.5, 1},      {1, 1.0, 1},       {1, 0.0, 1},       {5000, 0.5, 4},
                          {20000, 0.02, 3}, {20000, 0.98, 3},  {20000, 0.0, 1},   {20000, 1.0, 2},
                          {3000, 0.3, 64}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        const auto symbols = makeSymbols(c.count, c.p, c.contexts, seed++);
        const auto bytes = encode(symbols, c.contexts);
        ZpDecoder dec(bytes.data(), bytes.size());
        std::vector<ZpContext> ctx(c.contexts, 0);
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const auto& s = symbols[i];
            const int bit = s.context < 0 ? dec.decodeRaw() : dec.decode(ctx[s.context]);
            ASSERT_EQ(bit, s.bit) << "symbol " << i << " of case p=" << c.p << " n=" << c.count;
        }
    }
}

TEST(ZPCoder, SkewedDataCompresses) {
    const auto symbols = makeSymbols(40000, 0.01, 1, 7);
    std::vector<Symbol> contextOnly;
    for (auto s : symbols) contextOnly.push_back({0, s.bit});
    const auto bytes = encode(contextOnly, 1);
    // Entropy of p = 0.01 is about 0.08 bits per symbol: 400 bytes.
    EXPECT_LT(bytes.size(), 800u);
    EXPECT_GT(bytes.size(), 200u);
}

TEST(ZPCoder, AdaptsStatesLikeTheTable) {
    // A run of zeros from state 0 walks the MPS chain; the decoder must end in
    // the same state as the encoder.
    ZpEncoder enc;
    ZpContext e = 0;
    for (int i = 0; i < 500; ++i) enc.encode(0, e);
    enc.encode(1, e);
    const auto bytes = enc.finish();
    ZpDecoder dec(bytes.data(), bytes.size());
    ZpContext d = 0;
    for (int i = 0; i < 500; ++i) ASSERT_EQ(dec.decode(d), 0);
    EXPECT_EQ(dec.decode(d), 1);
    EXPECT_EQ(d, e);
    EXPECT_NE(d, 0);
}

TEST(ZPCoder, ExhaustedDataReadsAsOnesAndStopsEventually) {
    ZpDecoder dec(nullptr, 0);
    ZpContext ctx = 0;
    EXPECT_THROW(
        {
            for (int i = 0; i < 10000000; ++i) dec.decodeRaw();
        },
        DecodeError);
    (void)ctx;
}

TEST(ZPCoder, TableMirrorsAndTerminates) {
    for (int k = 0; k < 251; ++k) {
        EXPECT_LT(zp::kUp[k], 251) << k;
        EXPECT_LT(zp::kDn[k], 251) << k;
        EXPECT_NE(zp::kP[k], 0) << k;
    }
    // Corrected cells.
    EXPECT_EQ(zp::kM[49], 0x7D0F);
    EXPECT_EQ(zp::kP[95], 0x10CA);
    EXPECT_EQ(zp::kDn[140], 170);
    EXPECT_EQ(zp::kP[195], 0x0DC8);
}

TEST(ZPCoder, LocalViewDecodesAsTheDecoderAndHandsItsStateBack) {
    // Runs of decisions in one context (skewed to 0, to 1, or even) and
    // context-free bits, decoded through a local view for the first half,
    // with runs offered to decodeZeros whole, then by the decoder itself for
    // the rest, which only works if the view handed its state back.
    struct Run {
        int context;  // -1: context-free bits
        std::vector<int> bits;
    };
    const double oneProbability[] = {0.002, 0.02, 0.98, 0.5};
    std::mt19937 rng(21);
    std::vector<Run> runs(3000);
    for (auto& r : runs) {
        r.context = static_cast<int>(rng() % 5) - 1;
        const double p = r.context < 0 ? 0.5 : oneProbability[r.context];
        r.bits.resize(1 + rng() % 16);
        for (auto& b : r.bits) b = std::bernoulli_distribution(p)(rng) ? 1 : 0;
    }
    const std::size_t half = runs.size() / 2;
    // The view's last bits are context-free ones, which change the code
    // register in the view alone: handing back the interval is not enough.
    runs[half - 1] = Run{-1, {1, 0, 1, 1, 0, 0, 1}};
    ZpEncoder enc;
    std::vector<ZpContext> encCtx(4, 0);
    for (const auto& r : runs)
        for (int b : r.bits) {
            if (r.context < 0) enc.encodeRaw(b);
            else enc.encode(b, encCtx[r.context]);
        }
    const auto bytes = enc.finish();

    ZpDecoder dec(bytes.data(), bytes.size());
    std::vector<ZpContext> ctx(4, 0);
    std::size_t taken = 0, declined = 0;
    {
        ZpDecoder::Local local(dec);
        for (std::size_t n = 0; n < half; ++n) {
            const Run& r = runs[n];
            if (r.context >= 0 && local.decodeZeros(ctx[r.context], static_cast<unsigned>(r.bits.size()))) {
                // Taken whole: only right when every bit of the run is 0.
                ++taken;
                for (int b : r.bits) ASSERT_EQ(b, 0) << "run " << n;
                continue;
            }
            if (r.context >= 0 && std::find(r.bits.begin(), r.bits.end(), 1) == r.bits.end()) ++declined;
            for (std::size_t i = 0; i < r.bits.size(); ++i) {
                const int b = r.context < 0 ? local.decodeRaw() : local.decode(ctx[r.context]);
                ASSERT_EQ(b, r.bits[i]) << "run " << n << " bit " << i;
            }
        }
    }
    for (std::size_t n = half; n < runs.size(); ++n)
        for (std::size_t i = 0; i < runs[n].bits.size(); ++i) {
            const Run& r = runs[n];
            const int b = r.context < 0 ? dec.decodeRaw() : dec.decode(ctx[r.context]);
            ASSERT_EQ(b, r.bits[i]) << "run " << n << " bit " << i;
        }
    // Both ways out of decodeZeros were taken.
    EXPECT_GT(taken, 50u);
    EXPECT_GT(declined, 0u);
}

}  // namespace
}  // namespace djvu
