/*
 * Checks StreamDocument, which assembles a document from chunks written at byte offsets and
 * decodes pages as soon as their bytes are present. Write returns the count it took: 0 for a null
 * or empty chunk, and -1 once the stream has ended or passed the limit given to the constructor.
 * End(ok) closes the stream, with false meaning it broke off. PageCount is -1 before the directory
 * arrives and 0 for a damaged document, and TakeProblems hands out each report once, then drains.
 */
#include "plugin/npdjvu/StreamDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"

using namespace npdjvu;
using namespace npdjvu::testing;

namespace {

// Built once and shared by every test, so the bundling cost is paid a single time.
const std::vector<std::uint8_t>& ThreePages() {
    static const auto file = Bundle({{200, 260}, {220, 180}, {160, 160}});
    return file;
}

// Feeds a document in chunks of one size, in order.
void Feed(StreamDocument& doc, const std::vector<std::uint8_t>& file, size_t chunk, size_t upTo = SIZE_MAX) {
    // Clamps the stop point so a default SIZE_MAX, or any value past the file, feeds the whole
    // file.
    upTo = std::min(upTo, file.size());
    for (size_t at = 0; at < upTo; at += chunk) {
        const size_t n = std::min(chunk, upTo - at);
        // Every chunk must be taken in full; the ASSERT ends the feed at the first refusal.
        ASSERT_EQ(doc.Write(at, file.data() + at, n), static_cast<std::int32_t>(n));
    }
}

class ChunkSizes : public ::testing::TestWithParam<size_t> {};

TEST_P(ChunkSizes, EveryPageDecodesWhateverTheChunks) {
    StreamDocument doc;
    Feed(doc, ThreePages(), GetParam());
    doc.End(true);
    ASSERT_EQ(doc.PageCount(), 3);
    auto whole = djvu::Document::open(ThreePages());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(doc.PageReady(i)) << i;
        auto page = doc.Page(i);
        ASSERT_TRUE(page.ok()) << page.error().describe();
        auto expected = whole->page(i);
        // Each page from the streamed copy must render to the same pixels as the same page decoded
        // from the whole file at once.
        EXPECT_EQ((*page)->render()->pixels, (*expected)->render()->pixels) << "page " << i;
    }
    EXPECT_TRUE(doc.TakeProblems().empty());
}

// Sizes run from single bytes up to 1 MiB; 1 MiB exceeds the file, so that case is one write.
INSTANTIATE_TEST_SUITE_P(Sizes, ChunkSizes, ::testing::Values(1, 7, 100, 4096, 1 << 20));

TEST(StreamDocument, PagesBecomeReadyAsTheirBytesArrive) {
    const auto& file = ThreePages();
    auto whole = djvu::Document::open(file);
    const auto& components = whole->components();
    ASSERT_EQ(components.size(), 3u);
    StreamDocument doc;
    // Up to the end of the first page: its page is ready, the others not.
    const size_t firstEnd = components[0].offset + 8 + components[0].size;
    // Taking the minimum with the second component's offset plus 8 keeps the feed short of any of
    // page 1's data.
    Feed(doc, file, 512, std::min(firstEnd, components[1].offset + size_t{8}));
    EXPECT_EQ(doc.PageCount(), 3);
    EXPECT_TRUE(doc.PageReady(0));
    EXPECT_FALSE(doc.PageReady(1));
    EXPECT_FALSE(doc.PageReady(2));
    // Before the directory the count is unknown.
    StreamDocument early;
    // Sixteen bytes come before any directory, so the page count is still unknown.
    Feed(early, file, 4, 16);
    EXPECT_EQ(early.PageCount(), -1);
}

TEST(StreamDocument, ChunksOutOfOrderAndOverlappingMakeTheSameDocument) {
    const auto& file = ThreePages();
    std::vector<std::pair<size_t, size_t>> pieces;   // offset, length
    // Pieces start every 300 bytes but are 450 long, so each overlaps the next by 150; the last
    // piece is cut at the end of the file.
    for (size_t at = 0; at < file.size(); at += 300) pieces.push_back({at, std::min<size_t>(450, file.size() - at)});
    // A fixed seed keeps the shuffled order the same on every run.
    std::mt19937 rng(5);
    std::shuffle(pieces.begin(), pieces.end(), rng);
    StreamDocument doc;
    for (auto [at, n] : pieces) EXPECT_EQ(doc.Write(at, file.data() + at, n), static_cast<std::int32_t>(n));
    doc.End(true);
    // Despite the shuffling and the overlaps, the in-order byte count reaches the full file once
    // every gap is filled.
    EXPECT_EQ(doc.BytesInOrder(), file.size());
    ASSERT_EQ(doc.PageCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(doc.Page(i).ok());
    EXPECT_TRUE(doc.TakeProblems().empty());
}

TEST(StreamDocument, AStreamThatStopsHalfWayReportsTheMissingPagesOnce) {
    const auto& file = ThreePages();
    StreamDocument doc;
    Feed(doc, file, 1000, file.size() * 2 / 3);
    // End(false) marks a broken stream, which should bring one "stopped arriving" report and one
    // report of missing pages.
    doc.End(false);
    auto problems = doc.TakeProblems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("stopped arriving"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("pages did not arrive"), std::string::npos) << problems[1];
    EXPECT_TRUE(doc.PageReady(0));
    // A second take is empty, because the reports were already handed out.
    EXPECT_TRUE(doc.TakeProblems().empty());
    // Nothing more is taken after the end.
    EXPECT_EQ(doc.Write(file.size() * 2 / 3, file.data(), 10), -1);
}

TEST(StreamDocument, AStreamThatNeverEndsStaysWithinItsLimit) {
    StreamDocument doc(64 * 1024);
    const auto& file = ThreePages();
    Feed(doc, file, 4096);
    // Junk keeps coming after the document.
    std::vector<std::uint8_t> junk(4096, 0xAB);
    std::uint64_t at = file.size();
    std::int32_t answer = 0;
    // The loop stops at the first refusal; 1000 chunks of 4096 bytes far exceed the 64 KiB limit.
    for (int i = 0; i < 1000 && answer >= 0; ++i, at += junk.size()) answer = doc.Write(at, junk.data(), junk.size());
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(doc.Overflowed());
    EXPECT_LE(doc.BytesInOrder(), 64u * 1024);
    auto problems = doc.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("larger than"), std::string::npos);
    // What arrived before the limit is still readable.
    EXPECT_TRUE(doc.Page(0).ok());
}

TEST(StreamDocument, ChunksFarAheadCountAgainstTheLimit) {
    StreamDocument doc(10000);
    std::vector<std::uint8_t> bytes(4000, 1);
    // Bytes written far past the in-order point still count: 4000 plus 4000 stays under 10000.
    EXPECT_EQ(doc.Write(100000, bytes.data(), bytes.size()), 4000);
    EXPECT_EQ(doc.Write(200000, bytes.data(), bytes.size()), 4000);
    // A third 4000 would make 12000, over the limit, so it is refused and the document is marked
    // as overflowed.
    EXPECT_EQ(doc.Write(300000, bytes.data(), bytes.size()), -1);
    EXPECT_TRUE(doc.Overflowed());
}

TEST(StreamDocument, DamagedDocumentsAreReportedOnce) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> notDjvu(200, 'x');
    std::vector<std::uint8_t> badDirectory = ThreePages();
    // The directory's data right after "AT&TFORM....DJVMDIRM...." is wrecked.
    for (size_t i = 24; i < 40 && i < badDirectory.size(); ++i) badDirectory[i] ^= 0x5A;
    for (const Case& c : {Case{"not a document", notDjvu}, Case{"broken directory", badDirectory}}) {
        StreamDocument doc;
        Feed(doc, c.bytes, 64);
        doc.End(true);
        auto problems = doc.TakeProblems();
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].find("damaged"), std::string::npos) << c.what << ": " << problems[0];
        // A damaged document reports 0 pages, not the -1 used while the directory is still to
        // come.
        EXPECT_EQ(doc.PageCount(), 0) << c.what;
    }
}

TEST(StreamDocument, BadArgumentsAreRefused) {
    StreamDocument doc;
    // A null buffer with a nonzero length is refused with 0 rather than read.
    EXPECT_EQ(doc.Write(0, nullptr, 10), 0);
    EXPECT_EQ(doc.Write(0, reinterpret_cast<const std::uint8_t*>("AT&T"), 0), 0);
    doc.End(true);
    doc.End(true);   // a second end changes nothing
    EXPECT_TRUE(doc.Ended());
}

}  // namespace
