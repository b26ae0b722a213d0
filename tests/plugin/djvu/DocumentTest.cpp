/*
 * Opens DjVu documents built by the test encoders and checks what Document and Page report: page
 * count, kind, component directory, page info, masks, annotations, outline and link targets.
 * Documents arrive in three ways: whole through Document::open, in pieces through append followed
 * by finish, or as an indirect index whose component files come through a resolver or a component
 * source set afterwards. Several tests bound what a document keeps: decoded layers, pages, shared
 * dictionaries and the buffer holding its bytes, including when that buffer has to move. Damaged
 * or partial input must give errors naming a chunk path and offset, or problems on a page that
 * still renders.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>
#include <tuple>

#include "plugin/djvu/Document.h"
#include "plugin/djvuenc/Iw44Encoder.h"
#include "tests/plugin/djvu/TestDocuments.h"

namespace djvu {
namespace {

using namespace testing;

TEST(Document, SinglePageOpensWithItsInfo) {
    PageSpec spec = bilevelPage(120, 80, 1);
    spec.dpi = 600;
    spec.rotationCode = 5;
    // Both values of encodePage's magic flag must open as the same single-page document.
    for (bool magic : {true, false}) {
        auto doc = Document::open(encodePage(spec, magic));
        ASSERT_FALSE(doc->error()) << doc->error()->describe();
        EXPECT_EQ(doc->kind(), Document::Kind::SinglePage);
        ASSERT_EQ(doc->pageCount(), 1);
        auto page = doc->page(0);
        ASSERT_TRUE(page.ok()) << page.error().describe();
        const PageInfo& info = (*page)->info();
        EXPECT_EQ(info.width, 120);
        EXPECT_EQ(info.height, 80);
        EXPECT_EQ(info.dpi, 600);
        EXPECT_EQ(info.versionMinor, 26);
        // The rotation code 5 set above reads as 270 degrees, as in the code table of the next
        // test.
        EXPECT_EQ(info.rotation, 270);
        EXPECT_TRUE((*page)->complete());
        auto mask = (*page)->mask();
        ASSERT_TRUE(mask.ok());
        EXPECT_EQ(*mask, renderJb2Input(*spec.mask));
        // A single-page document has no index 1.
        EXPECT_FALSE(doc->page(1).ok());
    }
}

TEST(Document, InfoChunkFieldsAndRotationCodes) {
    const std::uint8_t example[] = {0x09, 0xEB, 0x0C, 0xDF, 0x19, 0x00, 0x2C, 0x01, 0x16, 0x01};
    const PageInfo info = parseInfo(example, sizeof example);
    EXPECT_EQ(info.width, 2539);
    EXPECT_EQ(info.height, 3295);
    EXPECT_EQ(info.versionMinor, 25);
    EXPECT_EQ(info.dpi, 300);
    EXPECT_EQ(info.gamma10, 22);
    EXPECT_EQ(info.rotation, 0);
    // Codes 1, 6, 2 and 5 give the four turns. Codes 0, 3 and 7 are not among them and read as 0.
    const std::pair<int, int> codes[] = {{1, 0}, {6, 90}, {2, 180}, {5, 270}, {0, 0}, {3, 0}, {7, 0}};
    for (auto [code, degrees] : codes) {
        std::uint8_t b[10];
        std::copy(std::begin(example), std::end(example), b);
        b[9] = static_cast<std::uint8_t>(0xF8 | code);  // reserved bits ignored
        EXPECT_EQ(parseInfo(b, 10).rotation, degrees) << code;
    }
    const std::uint8_t empty[] = {0, 0, 0, 5};
    // Four bytes and three bytes are both too few for INFO, and each must throw.
    EXPECT_THROW(parseInfo(empty, 4), DecodeError);
    EXPECT_THROW(parseInfo(example, 3), DecodeError);
}

TEST(Document, BundledPagesShareDictionaryAndAnnotations) {
    const SharedBundle b = sharedBundle();
    auto doc = Document::open(b.file);
    ASSERT_FALSE(doc->error()) << doc->error()->describe();
    EXPECT_EQ(doc->kind(), Document::Kind::Bundled);
    ASSERT_EQ(doc->pageCount(), 3);
    // There are four components for three pages: component 0 is the shared dictionary, so page 3
    // is component 3, with title "iii".
    ASSERT_EQ(doc->components().size(), 4u);
    EXPECT_EQ(doc->components()[0].kind, ComponentInfo::Kind::Shared);
    EXPECT_EQ(doc->components()[3].title, "iii");
    EXPECT_EQ(doc->components()[2].title, "p2.djvu");
    for (int i = 0; i < 3; ++i) {
        auto page = doc->page(i);
        ASSERT_TRUE(page.ok()) << page.error().describe();
        auto mask = (*page)->mask();
        ASSERT_TRUE(mask.ok());
        EXPECT_EQ(*mask, renderJb2Input(b.masks[i])) << "page " << i;
        auto ann = (*page)->annotations();
        ASSERT_TRUE(ann.ok());
        // Shared annotations come through INCL, the page's own follow.
        ASSERT_TRUE(ann->background.has_value());
        EXPECT_EQ(*ann->background, (Colour{0x10, 0x20, 0x30}));
        EXPECT_EQ(ann->zoom, "width");
        ASSERT_EQ(ann->areas.size(), 1u);
        // Each page's single area resolves to the next page. On the last page there is no next
        // page, so the result is -1.
        EXPECT_EQ(doc->resolveLink(ann->areas[0].url, i), i + 1 < 3 ? i + 1 : -1);
    }
    // Outline.
    ASSERT_EQ(doc->outline().size(), 2u);
    EXPECT_EQ(doc->outline()[0].title, "Chapter 1");
    ASSERT_EQ(doc->outline()[0].children.size(), 1u);
    EXPECT_EQ(doc->outline()[0].children[0].url, "#p2.djvu");
    EXPECT_EQ(doc->resolveLink(doc->outline()[0].children[0].url, 0), 1);
    // A plain number is 1-based ("#3" is index 2). A signed number counts from the current page
    // ("#-1" from index 2 gives 1). A number past the end, or a link outside the document, gives
    // -1.
    EXPECT_EQ(doc->resolveLink("#3", 0), 2);
    EXPECT_EQ(doc->resolveLink("#-1", 2), 1);
    EXPECT_EQ(doc->resolveLink("#9", 0), -1);
    EXPECT_EQ(doc->resolveLink("http://example.com/", 0), -1);
    // pageIndexOfId maps a component id to its page index.
    EXPECT_EQ(doc->pageIndexOfId("p3.djvu"), 2);
}

TEST(Document, DecodedLayersGoWhileSharedDictionariesStay) {
    const SharedBundle b = sharedBundle();
    auto doc = Document::open(b.file);
    // bytes() holds exactly what was opened.
    EXPECT_EQ(doc->bytes(), b.file);
    std::vector<RgbImage> first;
    for (int i = 0; i < 3; ++i) {
        auto image = (*doc->page(i))->render();
        ASSERT_TRUE(image.ok()) << image.error().describe();
        first.push_back(*image);
        EXPECT_TRUE((*doc->page(i))->layersDecoded());
    }
    EXPECT_EQ(doc->sharedDictionaries(), 1u);
    // Dropping decoded layers keeps the shared dictionary. Rendering again decodes the layers anew
    // and gives the same pixels.
    doc->releaseDecodedLayers();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE((*doc->page(i))->layersDecoded()) << "page " << i;
    EXPECT_EQ(doc->sharedDictionaries(), 1u);
    EXPECT_EQ(*(*doc->page(1))->render(), first[1]);
    // Copies rendered on threads of their own give the same pixels and leave
    // the kept page as it was.
    doc->releaseDecodedLayers();
    const std::shared_ptr<Page> kept = *doc->page(2);
    // Each thread renders its own copy of the kept page, never the kept page itself.
    std::vector<std::shared_ptr<Page>> copies{kept->freshCopy(), kept->freshCopy()};
    std::vector<RgbImage> rendered(copies.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < copies.size(); ++i)
        threads.emplace_back([&, i] { rendered[i] = *copies[i]->render(); });
    for (auto& t : threads) t.join();
    for (const RgbImage& image : rendered) EXPECT_EQ(image, first[2]);
    EXPECT_FALSE(kept->layersDecoded());
    EXPECT_EQ(doc->sharedDictionaries(), 1u);
}

TEST(Document, BytesArrivingInPiecesStayInPlaceOnceTheLengthIsKnown) {
    // Room for the announced length is taken when the header arrives, so
    // the bytes held are never copied again as the rest comes.
    const SharedBundle b = sharedBundle();
    Document doc;
    // Sixteen bytes are the magic, FORM, its length and DJVM: enough to learn the kind and the
    // announced length.
    doc.append(b.file.data(), 16);
    ASSERT_EQ(doc.kind(), Document::Kind::Bundled);
    // held is where the bytes live once the header is in. Every later append must leave them
    // there.
    const std::uint8_t* held = doc.bytes().data();
    for (std::size_t pos = 16; pos < b.file.size(); pos += 97) {
        doc.append(b.file.data() + pos, std::min<std::size_t>(97, b.file.size() - pos));
        ASSERT_EQ(doc.bytes().data(), held) << "moved at byte " << pos;
    }
    doc.finish();
    EXPECT_EQ(doc.bytes(), b.file);
    ASSERT_TRUE(doc.page(2).ok());
    EXPECT_EQ(*(*doc.page(2))->mask(), renderJb2Input(b.masks[2]));

    // Headers claiming more than is ever sent: the room taken ahead stays
    // bounded, and what does come is read as before.
    for (std::uint32_t claimed : {0xFFFFFFF0u, 0x7FFFFFFFu, 4u}) {
        std::vector<std::uint8_t> header = {'A', 'T', '&', 'T', 'F', 'O', 'R', 'M'};
        for (int shift : {24, 16, 8, 0}) header.push_back(static_cast<std::uint8_t>(claimed >> shift));
        for (char c : std::string("DJVM")) header.push_back(static_cast<std::uint8_t>(c));
        Document liar;
        liar.append(header.data(), header.size());
        // Whatever length the header claims, the capacity reserved ahead stays within
        // kMaxReservedBytes.
        EXPECT_LE(liar.bytes().capacity(), Document::kMaxReservedBytes) << claimed;
        liar.finish();
        // With only a header ever sent, every claimed length ends in an error. That includes 4,
        // which leaves room for nothing past DJVM.
        EXPECT_TRUE(liar.error()) << claimed;
    }
}

// A bundle of `pages` small pages; each run of three shares a shape
// dictionary of its own.
SharedBundle longBundle(int pages) {
    // Groups of three pages each, with dictionary "dictN.djbz" placed just before its pages. With
    // 8 pages, groups 0, 1 and 2 hold 3, 3 and 2 pages.
    SharedBundle b;
    std::mt19937 rng(5);
    for (int group = 0; group * 3 < pages; ++group) {
        std::vector<Bitmap> dictionary;
        // Glyph sizes depend on group % 5, so dictionaries differ from group to group.
        for (int i = 0; i < 4; ++i) dictionary.push_back(makeGlyph(rng, 6 + i + group % 5, 8 + i));
        const std::string shared = "dict" + std::to_string(group) + ".djbz";
        b.entries.push_back({shared, ComponentInfo::Kind::Shared, encodeShared(dictionary, "", false), ""});
        for (int page = group * 3; page < std::min(pages, group * 3 + 3); ++page) {
            PageSpec p;
            p.width = 70;
            p.height = 30;
            p.includes = {shared};
            Jb2EncodeInput in;
            in.width = 70;
            in.height = 30;
            in.dictionaryShapes = 4;
            in.shapes = dictionary;
            // The blit values depend on the page number, so neighbouring pages have different
            // masks.
            for (int i = 0; i < 5; ++i) in.blits.push_back({(i + page) % 4, 3 + i * 13, 18 - page % 7, false});
            p.mask = in;
            // masks[page] keeps the input that the page must render to.
            b.masks.push_back(in);
            b.entries.push_back({"p" + std::to_string(page + 1) + ".djvu", ComponentInfo::Kind::Page, encodePage(p, false), ""});
        }
    }
    b.file = encodeBundle(b.entries);
    return b;
}

bool liesWithin(const std::uint8_t* p, const std::vector<std::uint8_t>& bytes) {
    // True only when p points into the buffer, and false for an empty buffer. It shows that a
    // chunk reads the document's bytes rather than a copy.
    return !bytes.empty() && p >= bytes.data() && p < bytes.data() + bytes.size();
}

TEST(Document, PagingThroughALongDocumentKeepsWhatItHoldsBounded) {
    // Every page of a long document opened in turn, then the first again:
    // pages of a bundle read the document's own bytes (no copies), only the
    // pages and decoded dictionaries used last are kept, and a page the
    // caller still holds stays whole after the document has let it go.
    constexpr int kPages = 3 * static_cast<int>(Document::kKeptPages) + 2;
    const SharedBundle b = longBundle(kPages);
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const BundleEntry& e : b.entries) files[e.id] = e.form;
    int fetches = 0;
    // Counts fetches so the test can tell whether component files are fetched again.
    ComponentResolver resolver = [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        ++fetches;
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    for (bool bundled : {true, false}) {
        SCOPED_TRACE(bundled ? "bundled" : "indirect");
        auto doc = bundled ? Document::open(b.file) : Document::open(encodeIndirectIndex(b.entries), resolver);
        ASSERT_EQ(doc->pageCount(), kPages);
        auto first = doc->page(0);
        ASSERT_TRUE(first.ok()) << first.error().describe();
        // A page the test keeps holding after the document has let it go.
        const std::shared_ptr<Page> held = *first;
        for (int i = 0; i < kPages; ++i) {
            auto page = doc->page(i);
            ASSERT_TRUE(page.ok()) << i << ": " << page.error().describe();
            auto mask = (*page)->mask();
            ASSERT_TRUE(mask.ok()) << i << ": " << mask.error().describe();
            EXPECT_EQ(*mask, renderJb2Input(b.masks[static_cast<std::size_t>(i)])) << "page " << i;
            if (bundled) {
                // Every chunk of a bundled page must point into the document's own bytes.
                for (const ChunkRef& c : (*page)->chunks())
                    EXPECT_TRUE(liesWithin(c.data(), doc->bytes())) << "page " << i << " " << c.path << " was copied";
            }
            EXPECT_LE(doc->keptPages(), Document::kKeptPages) << "after page " << i;
            EXPECT_LE(doc->sharedDictionaries(), Document::kKeptDictionaries) << "after page " << i;
        }
        // Page 0 was let go by the document long ago. Once its own layers are dropped, it must
        // still decode from what it holds.
        held->releaseLayers();
        EXPECT_EQ(*held->mask(), renderJb2Input(b.masks[0]));
        // Let go of and built again: the same page.
        const int fetchesBefore = fetches;
        auto again = doc->page(0);
        ASSERT_TRUE(again.ok());
        // A different object shows that page 0 was let go and built again.
        EXPECT_NE(again->get(), held.get());
        EXPECT_EQ(*(*again)->mask(), renderJb2Input(b.masks[0]));
        if (!bundled) {
            EXPECT_GT(fetches, fetchesBefore) << "component files are not all kept";
        }
    }
}

TEST(Document, PagesStayWholeWhenTheBytesOutgrowTheirRoom) {
    // A header claiming far more than kMaxReservedBytes: the room taken
    // ahead fills up and the bytes move to a larger buffer. Pages opened
    // before keep reading the old one; pages opened after read the new.
    const SharedBundle b = sharedBundle();
    std::vector<std::uint8_t> file = b.file;
    ASSERT_EQ(std::string(file.begin() + 4, file.begin() + 8), "FORM");
    const std::uint32_t claimed = 0x7FFFFFF0u;
    // Bytes 8 to 11 are the FORM length, after the 4-byte magic and the FORM id. This writes the
    // claimed length big-endian.
    for (int i = 0; i < 4; ++i) file[8 + i] = static_cast<std::uint8_t>(claimed >> (24 - 8 * i));
    Document doc;
    doc.append(file.data(), file.size());
    ASSERT_FALSE(doc.error()) << doc.error()->describe();
    auto before = doc.page(0);
    ASSERT_TRUE(before.ok()) << before.error().describe();
    const std::shared_ptr<Page> early = *before;
    const std::uint8_t* room = doc.bytes().data();
    const std::vector<std::uint8_t> filler(std::size_t{1} << 20, 0);
    // Appending 1 MiB of zeros until more than kMaxReservedBytes have been added overflows the
    // reserved room, so the bytes must move to a larger buffer.
    for (std::size_t added = 0; added <= Document::kMaxReservedBytes; added += filler.size())
        doc.append(filler.data(), filler.size());
    ASSERT_NE(doc.bytes().data(), room) << "the bytes were expected to move";
    // After the move, every original byte is still at its old position.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), doc.bytes().begin()));
    // The page opened before the move still decodes.
    EXPECT_EQ(*early->mask(), renderJb2Input(b.masks[0]));
    auto after = doc.page(1);
    ASSERT_TRUE(after.ok()) << after.error().describe();
    // A page opened after the move reads from the new buffer.
    for (const ChunkRef& c : (*after)->chunks()) EXPECT_TRUE(liesWithin(c.data(), doc.bytes())) << c.path;
    EXPECT_EQ(*(*after)->mask(), renderJb2Input(b.masks[1]));
}

// A page's FORM:DJVU made of the given chunks, each an id and its data.
std::vector<std::uint8_t> handMadePage(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks) {
    // Each chunk is its id, a big-endian 4-byte length and the data, padded with one uncounted
    // zero byte to an even length. A 3-byte TXTz therefore takes 4 + 4 + 3 + 1 = 12 bytes.
    std::vector<std::uint8_t> body = {'D', 'J', 'V', 'U'};
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        for (int shift : {24, 16, 8, 0}) body.push_back(static_cast<std::uint8_t>(data.size() >> shift));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() & 1) body.push_back(0);
    }
    std::vector<std::uint8_t> form = {'F', 'O', 'R', 'M'};
    // The FORM length covers DJVU and every padded chunk.
    for (int shift : {24, 16, 8, 0}) form.push_back(static_cast<std::uint8_t>(body.size() >> shift));
    form.insert(form.end(), body.begin(), body.end());
    return form;
}

TEST(Document, PageInfoReadsAsTheOpenedPageDoes) {
    // INFO of a 300 x 200 page at 150 dpi, turned 90 degrees.
    const std::vector<std::uint8_t> info = {0x01, 0x2C, 0x00, 0xC8, 26, 0, 150, 0, 22, 6};
    const std::vector<std::uint8_t> noPixels = {0x00, 0x00, 0x00, 0xC8, 26, 0, 150, 0, 22, 1};
    const std::vector<std::uint8_t> text = {'x', 'y', 'z'};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> form;
    };
    // The bundle holds one component per case, in this order, so case i is page i.
    const Case cases[] = {
        {"INFO first", handMadePage({{"INFO", info}})},
        {"INFO after another chunk", handMadePage({{"TXTz", text}, {"INFO", info}})},
        {"INFO without pixels", handMadePage({{"INFO", noPixels}})},
        {"INFO too short", handMadePage({{"INFO", {0x01, 0x2C}}})},
        {"no INFO", handMadePage({{"TXTz", text}})},
        {"an encoded page", encodePage(bilevelPage(120, 80, 3), false)},
    };
    std::vector<BundleEntry> entries;
    for (const Case& c : cases) entries.push_back({c.what, ComponentInfo::Kind::Page, c.form, ""});
    const auto file = encodeBundle(entries);
    // pageInfo is asked of one document and pages are opened on the other, so neither call sees
    // what the other decoded.
    auto inPlace = Document::open(file);
    auto opened = Document::open(file);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const auto read = inPlace->pageInfo(i);
        const auto page = opened->page(i);
        // pageInfo must agree with the opened page: both succeed, or both fail with the same
        // description.
        ASSERT_EQ(read.ok(), page.ok()) << cases[i].what;
        if (!page.ok()) {
            EXPECT_EQ(read.error().describe(), page.error().describe()) << cases[i].what;
            continue;
        }
        const PageInfo& a = *read;
        const PageInfo& b = (*page)->info();
        EXPECT_EQ(std::tie(a.width, a.height, a.dpi, a.versionMinor, a.versionMajor, a.gamma10, a.rotation),
                  std::tie(b.width, b.height, b.dpi, b.versionMinor, b.versionMajor, b.gamma10, b.rotation))
            << cases[i].what;
    }
    EXPECT_EQ((*inPlace->pageInfo(0)).rotation, 90);
    EXPECT_EQ((*inPlace->pageInfo(0)).dpi, 150);

    // A page still arriving, and one past the end.
    Document partial;
    // The input stops 14 bytes into component 1. Its FORM, length and DJVU take 12 bytes, so only
    // two bytes of its first chunk id have come. Page 0 lies wholly before this point and reads;
    // page 1 is not yet available.
    partial.append(file.data(), inPlace->components()[1].offset + 14);
    EXPECT_TRUE(partial.pageInfo(0).ok());
    ASSERT_FALSE(partial.pageInfo(1).ok());
    EXPECT_EQ(partial.pageInfo(1).error().kind, ErrorKind::NotAvailableYet);
    // An index past the page count is a bad request, not a wait.
    EXPECT_EQ(inPlace->pageInfo(99).error().kind, ErrorKind::BadRequest);
    // A single page, not a bundle, reads as its page does.
    auto single = Document::open(handMadePage({{"INFO", info}}));
    EXPECT_EQ((*single->pageInfo(0)).width, 300);
}

TEST(Document, IncrementalInputMakesPagesAvailableInOrder) {
    const SharedBundle b = sharedBundle();
    Document doc;
    int firstCount = -1;
    std::size_t countAt = 0;
    std::vector<std::size_t> readyAt(3, 0);
    // Feeds the bundle 97 bytes at a time, recording when the page count is first known and when
    // each page becomes ready.
    for (std::size_t pos = 0; pos < b.file.size(); pos += 97) {
        const std::size_t n = std::min<std::size_t>(97, b.file.size() - pos);
        doc.append(b.file.data() + pos, n);
        ASSERT_FALSE(doc.error()) << doc.error()->describe();
        // pageCount is negative until the directory has been read.
        if (firstCount < 0 && doc.pageCount() >= 0) {
            firstCount = doc.pageCount();
            countAt = pos + n;
        }
        for (int i = 0; i < 3; ++i) {
            if (doc.pageReady(i) && !readyAt[i]) {
                readyAt[i] = pos + n;
                auto page = doc.page(i);
                ASSERT_TRUE(page.ok()) << page.error().describe();
                auto mask = (*page)->mask();
                ASSERT_TRUE(mask.ok());
                EXPECT_EQ(*mask, renderJb2Input(b.masks[i]));
            }
        }
        // Page 2 may be opened before it is ready, but it must then report itself incomplete.
        if (!doc.pageReady(2)) {
            auto page = doc.page(2);
            if (page.ok()) {
                EXPECT_FALSE((*page)->complete());
            }
        }
    }
    doc.finish();
    EXPECT_FALSE(doc.error());
    EXPECT_EQ(firstCount, 3);
    // The count is known before half the file has come, and pages become ready in file order.
    EXPECT_LT(countAt, b.file.size() / 2);  // the directory comes first
    EXPECT_LT(readyAt[0], readyAt[1]);
    EXPECT_LT(readyAt[1], readyAt[2]);
}

TEST(Document, IndirectDocumentFetchesComponentsThroughTheResolver) {
    const SharedBundle b = sharedBundle();
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : b.entries) files[e.id] = e.form;
    std::vector<std::string> asked;
    // Records each name asked for, in order. An unknown name gives nullopt.
    auto resolver = [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        asked.push_back(name);
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    auto doc = Document::open(encodeIndirectIndex(b.entries, b.outline), resolver);
    ASSERT_FALSE(doc->error());
    EXPECT_EQ(doc->kind(), Document::Kind::Indirect);
    ASSERT_EQ(doc->pageCount(), 3);
    EXPECT_EQ(doc->outline().size(), 2u);
    EXPECT_TRUE(asked.empty());  // opening reads only the index
    auto page = doc->page(1);
    ASSERT_TRUE(page.ok()) << page.error().describe();
    EXPECT_EQ(*(*page)->mask(), renderJb2Input(b.masks[1]));
    // Page 1 fetches its own file first, then the shared dictionary it includes.
    EXPECT_EQ(asked, (std::vector<std::string>{"p2.djvu", "shared.djbz"}));
    files.erase("p3.djvu");
    auto missing = doc->page(2);
    ASSERT_FALSE(missing.ok());
    // A component the resolver cannot give reads as not yet available, not as missing.
    EXPECT_EQ(missing.error().kind, ErrorKind::NotAvailableYet);
    // A shared component that does not come is the page's problem; the
    // page renders the rest.
    files.erase("shared.djbz");
    // A fresh document opened after the shared file is removed, so it must fetch again.
    auto withoutShared = Document::open(encodeIndirectIndex(b.entries, b.outline), resolver)->page(0);
    ASSERT_TRUE(withoutShared.ok()) << withoutShared.error().describe();
    ASSERT_EQ((*withoutShared)->problems().size(), 1u);
    EXPECT_EQ((*withoutShared)->problems()[0].kind, ErrorKind::NotAvailableYet);
}

TEST(Document, ComponentsFromASourceKeepTheirPagesWaitingUntilTheyComeOrFail) {
    // Files that arrive in their own time: the index has long ended, yet a
    // page whose shared file is still on its way is not ready and not
    // rendered without it; a file that failed makes its page ready to
    // report the failure.
    const SharedBundle b = sharedBundle();
    std::map<std::string, ComponentBytesPtr> arrived;
    std::map<std::string, std::string> failed;
    std::vector<std::string> asked;
    auto doc = Document::open(encodeIndirectIndex(b.entries, b.outline));
    // The source answers with the bytes if they have arrived, a Missing error if the name failed,
    // and NotAvailableYet otherwise.
    doc->setComponentSource([&](const std::string& name) -> Result<ComponentBytesPtr> {
        asked.push_back(name);
        if (auto it = arrived.find(name); it != arrived.end()) return it->second;
        if (auto it = failed.find(name); it != failed.end()) return Error{name, 0, it->second, ErrorKind::Missing};
        return Error{name, 0, "on its way", ErrorKind::NotAvailableYet};
    });
    ASSERT_TRUE(doc->componentsComeLater());
    ASSERT_EQ(doc->pageCount(), 3);
    auto file = [&](const std::string& id) {
        for (const auto& e : b.entries)
            if (e.id == id) return std::make_shared<const std::vector<std::uint8_t>>(e.form);
        return ComponentBytesPtr();
    };

    EXPECT_FALSE(doc->pageReady(0));
    // Asking whether page 0 is ready requests only its page file at this point.
    EXPECT_EQ(asked, std::vector<std::string>{"p1.djvu"});
    arrived["p1.djvu"] = file("p1.djvu");
    EXPECT_FALSE(doc->pageReady(0)) << "its shared file has not come";
    auto waiting = doc->page(0);
    ASSERT_TRUE(waiting.ok()) << waiting.error().describe();
    // Opened while its shared file is still coming, the page is incomplete. It has no problems,
    // because waiting is not a failure.
    EXPECT_FALSE((*waiting)->complete());
    EXPECT_TRUE((*waiting)->problems().empty());
    arrived["shared.djbz"] = file("shared.djbz");
    ASSERT_TRUE(doc->pageReady(0));
    auto whole = doc->page(0);
    ASSERT_TRUE(whole.ok());
    EXPECT_TRUE((*whole)->complete());
    EXPECT_EQ(*(*whole)->mask(), renderJb2Input(b.masks[0]));

    // A page file that failed: ready, with the failure as its error.
    failed["p2.djvu"] = "the server sent nothing";
    // A failed page file makes the page ready, so that the failure can be reported.
    EXPECT_TRUE(doc->pageReady(1));
    auto gone = doc->page(1);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().kind, ErrorKind::Missing);
    EXPECT_EQ(gone.error().message, "the server sent nothing");

    // A shared file that failed: the page is ready and keeps the rest,
    // with the failure among its problems.
    auto other = Document::open(encodeIndirectIndex(b.entries, b.outline));
    arrived.erase("shared.djbz");
    failed["shared.djbz"] = "cut off";
    arrived["p3.djvu"] = file("p3.djvu");
    other->setComponentSource([&](const std::string& name) -> Result<ComponentBytesPtr> {
        if (auto it = arrived.find(name); it != arrived.end()) return it->second;
        if (auto it = failed.find(name); it != failed.end()) return Error{name, 0, it->second, ErrorKind::Missing};
        return Error{name, 0, "on its way", ErrorKind::NotAvailableYet};
    });
    ASSERT_TRUE(other->pageReady(2));
    auto partial = other->page(2);
    ASSERT_TRUE(partial.ok());
    // The page counts as complete despite the failed include, and the failure text appears in its
    // one problem.
    EXPECT_TRUE((*partial)->complete());
    ASSERT_EQ((*partial)->problems().size(), 1u);
    EXPECT_NE((*partial)->problems()[0].message.find("cut off"), std::string::npos);
}

TEST(Document, BrokenStructureGivesErrorsWithPlace) {
    const SharedBundle b = sharedBundle();
    {
        // A bundle cut to its first 30 bytes cannot open.
        auto doc = Document::open(std::vector<std::uint8_t>(b.file.begin(), b.file.begin() + 30));
        ASSERT_TRUE(doc->error());
    }
    {
        auto bad = b.file;
        // DIRM data starts at byte 24: the 4-byte magic, 12 bytes of FORM, length and DJVM, then
        // the 8-byte DIRM header.
        bad[4 + 12 + 8 + 1] = 0xFF;  // component count in DIRM
        bad[4 + 12 + 8 + 2] = 0xFF;
        auto doc = Document::open(bad);
        ASSERT_TRUE(doc->error());
        // The error points at the DIRM chunk at 4 + 12 = 16, and no pages are reported.
        EXPECT_EQ(doc->error()->offset, 16u);
        EXPECT_EQ(doc->pageCount(), 0);
    }
    {
        // Damage inside page 2's mask: pages 1 and 3 still decode.
        auto doc0 = Document::open(b.file);
        const std::uint32_t off = doc0->components()[2].offset;
        auto bad = b.file;
        // Find the Sjbz chunk of that page and corrupt its coded bytes.
        std::size_t pos = off;
        for (; pos + 4 < bad.size(); ++pos)
            if (std::equal(bad.begin() + pos, bad.begin() + pos + 4, "Sjbz")) break;
        for (std::size_t i = pos + 8; i < pos + 20; ++i) bad[i] ^= 0x55;
        auto doc = Document::open(bad);
        ASSERT_FALSE(doc->error());
        for (int i : {0, 2}) EXPECT_TRUE((*doc->page(i))->render().ok()) << i;
        auto broken = doc->page(1);
        ASSERT_TRUE(broken.ok());
        auto image = (*broken)->render();
        ASSERT_FALSE(image.ok());
        // The error names component, form and chunk as a path, with the offset of the Sjbz chunk.
        EXPECT_EQ(image.error().chunk, "p2.djvu/FORM:DJVU/Sjbz");
        EXPECT_EQ(image.error().offset, pos);
        RenderOptions partial;
        partial.partial = true;
        // Partial rendering accepts the damaged mask and still gives an image.
        EXPECT_TRUE((*broken)->render(partial).ok());
    }
    {
        // A FORM of length 4 whose type is PICT is well-formed IFF but not a document.
        const std::uint8_t notDoc[] = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'I', 'C', 'T'};
        auto doc = Document::open(std::vector<std::uint8_t>(std::begin(notDoc), std::end(notDoc)));
        ASSERT_TRUE(doc->error());
        EXPECT_NE(doc->error()->message.find("not a document"), std::string::npos);
    }
}

TEST(Document, IncludeCyclesAndMissingComponentsAreReported) {
    // A shared component that includes itself, and a page including an unknown id.
    IffWriter shared(false);
    shared.openForm("DJVI");
    shared.chunk("INCL", std::string("loop"));
    shared.closeForm();
    PageSpec p = bilevelPage(30, 20, 2);
    p.includes = {"loop", "nowhere"};
    std::vector<BundleEntry> entries = {{"loop", ComponentInfo::Kind::Shared, shared.take(), ""},
                                        {"p1", ComponentInfo::Kind::Page, encodePage(p, false), ""}};
    auto doc = Document::open(encodeBundle(entries));
    ASSERT_FALSE(doc->error());
    auto page = doc->page(0);
    ASSERT_TRUE(page.ok()) << page.error().describe();
    const auto& problems = (*page)->problems();
    // There are two problems, in order. The self-including shared component is bad data. The
    // unknown id is missing, placed at the page's INCL chunk.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].kind, ErrorKind::BadData);
    EXPECT_NE(problems[0].message.find("includes itself"), std::string::npos);
    EXPECT_EQ(problems[1].kind, ErrorKind::Missing);
    EXPECT_EQ(problems[1].chunk, "p1/FORM:DJVU/INCL");
    // The page renders what it has, without asking for partial rendering.
    auto image = (*page)->render();
    ASSERT_TRUE(image.ok()) << image.error().describe();
    // The image equals the page's own mask alone.
    EXPECT_EQ(*image, maskToRgb(renderJb2Input(*p.mask)));
}

TEST(Document, EveryDirectoryKindBesidesPagesAndThumbnailsIsAComponent) {
    // Kind 3 holds shared annotations that pages include; kind 9 is not
    // known at all. Neither keeps the document from opening.
    const auto unknownKind = static_cast<ComponentInfo::Kind>(9);
    PageSpec p1 = bilevelPage(40, 30, 3), p2 = bilevelPage(40, 30, 4);
    p1.includes = {"annotations"};
    p2.includes = {"annotations", "other"};
    p2.annotations = "(zoom page)";
    const std::vector<Bookmark> outline = {{"First", "#1", {}}, {"Second", "#p2", {}}};
    std::vector<BundleEntry> entries = {
        {"annotations", ComponentInfo::Kind::SharedAnnotations, encodeShared({}, "(background #0000FF) (mode bw)", false), ""},
        {"p1", ComponentInfo::Kind::Page, encodePage(p1, false), ""},
        {"other", unknownKind, encodeShared({}, "(align left top)", false), ""},
        {"p2", ComponentInfo::Kind::Page, encodePage(p2, false), ""}};
    for (bool bundled : {true, false}) {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& e : entries) files[e.id] = e.form;
        auto doc = bundled ? Document::open(encodeBundle(entries, outline))
                           : Document::open(encodeIndirectIndex(entries, outline), [&](const std::string& name) {
                                 // at throws for an unknown name instead of returning nullopt.
                                 // Every id included here exists.
                                 return std::optional<std::vector<std::uint8_t>>(files.at(name));
                             });
        ASSERT_FALSE(doc->error()) << doc->error()->describe();
        ASSERT_EQ(doc->pageCount(), 2);
        EXPECT_EQ(doc->components()[0].kind, ComponentInfo::Kind::SharedAnnotations);
        // The kind-9 component is listed as Shared.
        EXPECT_EQ(doc->components()[2].kind, ComponentInfo::Kind::Shared);
        ASSERT_EQ(doc->outline().size(), 2u);
        // The outline link by id, "#p2", resolves to page index 1.
        EXPECT_EQ(doc->resolveLink(doc->outline()[1].url, 0), 1);
        for (int i = 0; i < 2; ++i) {
            auto page = doc->page(i);
            ASSERT_TRUE(page.ok()) << page.error().describe();
            EXPECT_TRUE((*page)->problems().empty());
            auto image = (*page)->render();
            ASSERT_TRUE(image.ok()) << image.error().describe();
            EXPECT_EQ(*image, maskToRgb(renderJb2Input(*(i == 0 ? p1 : p2).mask)));
            auto ann = (*page)->annotations();
            ASSERT_TRUE(ann.ok()) << ann.error().describe();
            // Background and mode come from the shared annotations for both pages. Page 2 adds its
            // own zoom and takes align from the kind-9 component.
            EXPECT_EQ(ann->background, (Colour{0, 0, 255}));
            EXPECT_EQ(ann->mode, "bw");
            if (i == 1) {
                EXPECT_EQ(ann->zoom, "page");
                EXPECT_EQ(ann->alignH, "left");
            }
        }
    }
}

TEST(Document, StandAloneWaveletImagesAreOnePageDocuments) {
    const RgbImage photo = makePhoto(70, 50, 8);
    for (bool colour : {true, false}) {
        const std::string type = colour ? "PM44" : "BM44";
        // The expected image comes from an Iw44Decoder fed the same chunks in the same order.
        const auto chunks = encodeIw44(photo, colour, {60, 30, 20});
        Iw44Decoder expected;
        IffWriter file(true);
        file.openForm(type);
        for (const auto& c : chunks) {
            file.chunk(type, c);
            expected.decodeChunk(c.data(), c.size());
        }
        file.closeForm();
        const auto bytes = file.take();
        auto doc = Document::open(bytes);
        ASSERT_FALSE(doc->error()) << doc->error()->describe();
        EXPECT_EQ(doc->kind(), Document::Kind::SinglePage);
        ASSERT_EQ(doc->pageCount(), 1);
        auto page = doc->page(0);
        ASSERT_TRUE(page.ok()) << page.error().describe();
        EXPECT_EQ((*page)->info().width, 70);
        EXPECT_EQ((*page)->info().height, 50);
        EXPECT_TRUE((*page)->hasBackground());
        auto image = (*page)->render();
        ASSERT_TRUE(image.ok()) << image.error().describe();
        EXPECT_EQ(*image, expected.image()) << type;
        // Arriving in pieces: nothing before the first chunk's header, then
        // the picture refined chunk by chunk.
        Document partial;
        // Twenty bytes are the 4-byte magic, 12 bytes of FORM header and only 4 of the first
        // chunk's 8-byte header, so the page is not available yet.
        partial.append(bytes.data(), 20);
        auto early = partial.page(0);
        ASSERT_FALSE(early.ok());
        EXPECT_EQ(early.error().kind, ErrorKind::NotAvailableYet);
        partial.append(bytes.data() + 20, bytes.size() - 20);
        partial.finish();
        EXPECT_EQ(*(*partial.page(0))->render(), expected.image());
    }
}

TEST(Document, OutlineParsesNestedEntries) {
    const std::vector<Bookmark> outline = {{"A", "#1", {{"A.1", "", {}}, {"A.2", "#2", {{"A.2.a", "#3", {}}}}}},
                                           {"Б", "#p0002", {}}};
    const auto coded = encodeOutline(outline);
    // Encodes the nested bookmarks and parses them back. An empty url stays empty, and non-ASCII
    // titles survive.
    const auto parsed = parseOutline(coded.data(), coded.size());
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1].title, "Б");
    ASSERT_EQ(parsed[0].children.size(), 2u);
    EXPECT_EQ(parsed[0].children[0].url, "");
    ASSERT_EQ(parsed[0].children[1].children.size(), 1u);
    EXPECT_EQ(parsed[0].children[1].children[0].title, "A.2.a");
    // A count larger than the entries present is an error.
    std::vector<std::uint8_t> raw = {0, 5, 0, 0, 0, 1, 'x', 0, 0, 0};
    // parseOutline takes BZZ-coded data, so the hand-made bytes are coded first.
    const auto bad = encodeBzz(raw);
    EXPECT_THROW(parseOutline(bad.data(), bad.size()), DecodeError);
}

}  // namespace
}  // namespace djvu
