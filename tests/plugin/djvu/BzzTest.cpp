/*
 * Checks the BZZ coder by encoding with encodeBzz and confirming that decodeBzz gives the same
 * bytes back. The inputs vary in size, one input is spread over several blocks, and each byte of a
 * stream is damaged in turn. Damaged decoding must end with a result or a DecodeError, never a
 * crash.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "plugin/djvu/Bzz.h"
#include "plugin/djvu/Error.h"
#include "plugin/djvuenc/BzzEncoder.h"

namespace djvu {
namespace {

// Copies a string's characters into a byte vector for the coder.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Bzz, RoundTripsTypicalInputs) {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> random(5000);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    std::vector<std::uint8_t> text;
    for (int i = 0; i < 200; ++i) {
        const std::string line = "(maparea \"#p" + std::to_string(i) + "\" \"link\" (rect 1 2 3 4))\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    // The inputs run from empty and one byte, through long runs of one value, to random bytes that
    // do not compress and repetitive text.
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {}, bytesOf("a"), bytesOf("banana"), std::vector<std::uint8_t>(4000, 0), std::vector<std::uint8_t>(300, 0xFF),
        random, text};
    for (const auto& input : inputs) {
        const auto coded = encodeBzz(input);
        EXPECT_EQ(decodeBzz(coded.data(), coded.size()), input) << "size " << input.size();
    }
    const auto coded = encodeBzz(text);
    // The two hundred near-identical lines must shrink to under a quarter of their size.
    EXPECT_LT(coded.size(), text.size() / 4);
}

TEST(Bzz, SeveralBlocksShareOneStream) {
    std::vector<std::uint8_t> input;
    // The letters shift by one every 700 bytes, so each 1000-byte block holds different data.
    for (int i = 0; i < 3000; ++i) input.push_back(static_cast<std::uint8_t>("abcde"[i % 5] + (i / 700)));
    const auto coded = encodeBzz(input.data(), input.size(), 1000);
    EXPECT_EQ(decodeBzz(coded.data(), coded.size()), input);
}

TEST(Bzz, RejectsDamagedStreams) {
    const auto coded = encodeBzz(bytesOf("the quick brown fox jumps over the lazy dog, again and again"));
    int failures = 0;
    for (std::size_t i = 0; i < coded.size(); ++i) {
        auto damaged = coded;
        // Each byte of the stream is changed in turn. Any exception other than DecodeError fails
        // the test.
        damaged[i] ^= 0x5A;
        try {
            (void)decodeBzz(damaged.data(), damaged.size());
        } catch (const DecodeError&) {
            ++failures;
        }
    }
    // Most single-byte changes break the block-sort invariants; none may crash.
    EXPECT_GT(failures, 0);
    // Empty data reads as all ones; whatever it decodes to, it must end.
    try {
        (void)decodeBzz(nullptr, 0);
    } catch (const DecodeError&) {
    }
}

}  // namespace
}  // namespace djvu
