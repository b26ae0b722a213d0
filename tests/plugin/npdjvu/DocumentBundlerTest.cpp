/*
 * Checks that WriteBundle turns a document of separate files (an index plus one file per
 * component, read through a ComponentReader) into one bundled file that reads back the same. The
 * bundle must keep the same directory, kinds, titles and outline, and render the same pixels.
 * Missing, damaged, mis-kinded or out-of-folder components must be refused with a message naming
 * the cause, and IsPlainComponentName and LocalFolderOf are checked on sample names and urls.
 * MakeSeparateFiles builds the fixture with the encoder, ReaderOf serves it from a map while
 * recording each name asked for, and Render draws a page at half scale for comparing the two
 * forms.
 */
#include "plugin/npdjvu/DocumentBundler.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"

using namespace npdjvu;

namespace {

// A document of separate files made by our encoder: a shared component that
// every page includes, three pages (one with a title of its own) and an
// outline. The shared component's file has an odd length, so the bundle
// must pad before the page that follows it.
struct SeparateFiles {
    // The index file as encodeIndirectIndex makes it from the entries and the outline.
    std::vector<std::uint8_t> index;
    std::map<std::string, std::vector<std::uint8_t>> files;   // by name, each with its 4-byte prefix
    std::vector<djvu::BundleEntry> entries;
    // One top bookmark pointing at p1.djvu with one child pointing at p3.djvu; the first test
    // checks both levels survive bundling.
    std::vector<djvu::Bookmark> outline{{"Start", "#p1.djvu", {{"Inner", "#p3.djvu", {}}}}};
};

// Prepends the 4-byte prefix a stand-alone component file carries before its form; the bundle's
// directory must point past it, at the form alone.
std::vector<std::uint8_t> WithMagic(const std::vector<std::uint8_t>& form) {
    std::vector<std::uint8_t> file{'A', 'T', '&', 'T'};
    file.insert(file.end(), form.begin(), form.end());
    return file;
}

SeparateFiles MakeSeparateFiles() {
    SeparateFiles d;
    std::vector<std::uint8_t> shared;
    // Grows the annotation text one space at a time (from 12 characters up to 39) until the
    // encoded shared component has an odd length; if none does, the loop ends on an even one and
    // the first test's assertion on it fails.
    for (std::string annotations = "(mode color)"; annotations.size() < 40; annotations += " ") {
        shared = djvu::encodeShared({}, annotations, false);
        if (shared.size() & 1) break;
    }
    d.entries.push_back({"shared.djvi", djvu::ComponentInfo::Kind::Shared, shared, ""});
    // Width and height of pages 1 to 3; only page 2 (i == 1) gets the title "ii", the others an
    // empty one.
    const std::pair<int, int> sizes[] = {{120, 160}, {150, 100}, {90, 130}};
    for (int i = 0; i < 3; ++i) {
        djvu::PageSpec page = npdjvu::testing::MakePage(sizes[i].first, sizes[i].second, i + 1, i != 1);
        // Every page includes the shared component, so each page's rendering depends on it being
        // found in the bundle too.
        page.includes = {"shared.djvi"};
        d.entries.push_back({"p" + std::to_string(i + 1) + ".djvu", djvu::ComponentInfo::Kind::Page,
                             djvu::encodePage(page, false), i == 1 ? "ii" : ""});
    }
    d.index = djvu::encodeIndirectIndex(d.entries, d.outline);
    // Files are keyed by component id, matching the names the directory lists.
    for (const auto& e : d.entries) d.files[e.id] = WithMagic(e.form);
    return d;
}

// The reader keeps a reference to the map, so the map must outlive it; a name not in the map gives
// no bytes and the error "it is missing", which the missing-file case expects inside WriteBundle's
// message. When asked is given, every name read is appended in order.
ComponentReader ReaderOf(const std::map<std::string, std::vector<std::uint8_t>>& files, std::vector<std::string>* asked = nullptr) {
    return [&files, asked](const std::string& name) -> ComponentFile {
        if (asked) asked->push_back(name);
        auto it = files.find(name);
        if (it == files.end()) return {{}, "it is missing"};
        return {it->second, ""};
    };
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// Records a test failure and returns an empty image when the page cannot be had or rendered, so
// the caller's comparisons go on without a page.
djvu::RgbImage Render(djvu::Document& document, int index) {
    auto page = document.page(index);
    EXPECT_TRUE(page.ok()) << (page.ok() ? "" : page.error().describe());
    if (!page.ok()) return {};
    djvu::RenderOptions options;
    options.scale = 0.5;
    auto image = (*page)->render(options);
    EXPECT_TRUE(image.ok());
    return image.ok() ? std::move(*image) : djvu::RgbImage{};
}

}  // namespace

TEST(DocumentBundler, BundleReadsBackPageForPageWithDirectoryAndOutline) {
    const SeparateFiles d = MakeSeparateFiles();
    ASSERT_TRUE(d.entries[0].form.size() & 1) << "the fixture needs a component of odd length";
    // The loader uses at(), which throws for a name not in the map rather than returning nothing.
    auto separate = djvu::Document::open(d.index, [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        return d.files.at(name);
    });
    ASSERT_EQ(separate->kind(), djvu::Document::Kind::Indirect);

    std::ostringstream out;
    // WriteBundle gives nullopt on success and an error message otherwise.
    ASSERT_EQ(WriteBundle(out, d.index, separate->components(), ReaderOf(d.files)), std::nullopt);
    const std::vector<std::uint8_t> file = Bytes(out.str());
    auto bundled = djvu::Document::open(file);
    ASSERT_EQ(bundled->kind(), djvu::Document::Kind::Bundled);
    ASSERT_FALSE(bundled->error()) << bundled->error()->describe();
    ASSERT_EQ(bundled->pageCount(), 3);
    // The top-level form's length covers the file exactly.
    const std::uint32_t formLength = std::uint32_t{file[8]} << 24 | std::uint32_t{file[9]} << 16 | std::uint32_t{file[10]} << 8 | file[11];
    EXPECT_EQ(formLength + 12u, file.size());

    // The directory: the same components, kinds and titles, each at an even
    // offset where its form starts, with its whole length as size.
    ASSERT_EQ(bundled->components().size(), separate->components().size());
    for (std::size_t i = 0; i < bundled->components().size(); ++i) {
        const djvu::ComponentInfo& b = bundled->components()[i];
        const djvu::ComponentInfo& s = separate->components()[i];
        EXPECT_EQ(b.id, s.id);
        EXPECT_EQ(b.title, s.title);
        EXPECT_EQ(b.kind, s.kind);
        // Offsets must be even because forms in the bundle are padded; the odd-length shared
        // component forces a pad byte before the page after it.
        EXPECT_EQ(b.offset % 2, 0u) << b.id;
        ASSERT_LE(std::uint64_t{b.offset} + b.size, file.size()) << b.id;
        // The slice at the offset must equal the entry's form exactly, so the directory points
        // past each file's prefix.
        EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + b.offset, file.begin() + b.offset + b.size), d.entries[i].form) << b.id;
    }
    ASSERT_EQ(bundled->outline().size(), 1u);
    EXPECT_EQ(bundled->outline()[0].title, "Start");
    ASSERT_EQ(bundled->outline()[0].children.size(), 1u);
    EXPECT_EQ(bundled->outline()[0].children[0].url, "#p3.djvu");

    // Every page renders as it does from the separate files.
    for (int i = 0; i < 3; ++i) {
        const djvu::RgbImage a = Render(*separate, i), b = Render(*bundled, i);
        ASSERT_EQ(a.width, b.width) << i;
        ASSERT_EQ(a.height, b.height) << i;
        // Pixel-for-pixel equality, not just equal sizes, so a page rendered without its shared
        // component would show here.
        EXPECT_TRUE(std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), b.pixels.end())) << "page " << i + 1;
    }
}

TEST(DocumentBundler, MissingOrWrongComponentFilesAreRefused) {
    const SeparateFiles d = MakeSeparateFiles();
    // Opened without a loader: only its directory is needed to build the component list the cases
    // change.
    auto separate = djvu::Document::open(d.index);
    const auto components = separate->components();
    struct Case {
        const char* what;
        std::function<void(std::map<std::string, std::vector<std::uint8_t>>&, std::vector<djvu::ComponentInfo>&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"missing file", [](auto& files, auto&) { files.erase("p2.djvu"); }, "p2.djvu of the document cannot be read: it is missing"},
        {"not a DjVu file", [](auto& files, auto&) { files["p1.djvu"] = Bytes("<html>not found</html>"); }, "not a DjVu file"},
        {"cut off", [](auto& files, auto&) { files["p3.djvu"].resize(files["p3.djvu"].size() - 5); }, "cut off"},
        {"a page where a shared file belongs",
         [](auto& files, auto&) { files["shared.djvi"] = files["p1.djvu"]; }, "not the kind its directory says"},
        {"a name leading out of the folder", [](auto&, auto& list) { list[2].name = "../p2.djvu"; }, "not beside its index file"},
        {"an absolute name", [](auto&, auto& list) { list[2].name = "/etc/passwd"; }, "not beside its index file"},
        {"a drive name", [](auto&, auto& list) { list[2].name = "C:secret.djvu"; }, "not beside its index file"},
        {"no components", [](auto&, auto& list) { list.clear(); }, "lists no files"},
    };
    // Each case changes its own copy of the files or of the directory list, so the cases do not
    // affect one another.
    for (const Case& c : cases) {
        auto files = d.files;
        auto list = components;
        c.change(files, list);
        std::vector<std::string> asked;
        std::ostringstream out;
        const auto error = WriteBundle(out, d.index, list, ReaderOf(files, &asked));
        ASSERT_TRUE(error) << c.what;
        EXPECT_NE(error->find(c.expected), std::string::npos) << c.what << ": " << *error;
        // A name that leaves the folder is never read.
        for (const std::string& name : asked) EXPECT_TRUE(IsPlainComponentName(name)) << c.what << ": " << name;
    }
}

TEST(DocumentBundler, ComponentNamesAndLocalFolders) {
    // "..hidden" passes because only whole-name "." and "..", separators, a drive colon and
    // control characters are refused.
    for (const char* name : {"p1.djvu", "shared dict.djvi", "..hidden", "page.1.djvu"}) EXPECT_TRUE(IsPlainComponentName(name)) << name;
    for (const char* name : {"", ".", "..", "../x.djvu", "a/b.djvu", "a\\b.djvu", "C:x.djvu", "tab\there", "line\nbreak"})
        EXPECT_FALSE(IsPlainComponentName(name)) << name;

    struct Case {
        const char* url;
        std::optional<std::string> folder;
    };
    const Case cases[] = {
        {"file:///Z:/books/index.djvu", "Z:/books/"},
        {"FILE://Z:\\books\\index.djvu?page=2", "Z:\\books\\"},
        {"file:///Z:/books/sub/index.djvu?x=/y", "Z:/books/sub/"},
        {"C:\\books\\index.djvu", "C:\\books\\"},
        {"c:/index.djvu", "c:/"},
        {"http://example.com/books/index.djvu", std::nullopt},
        {"https://example.com/index.djvu", std::nullopt},
        {"index.djvu", std::nullopt},
        {"file://index.djvu", std::nullopt},
        {"", std::nullopt},
    };
    // The folder keeps the url's own separator style and ends with it, drops any query, and is
    // nullopt for http(s), a bare name, and a file url with no drive.
    for (const Case& c : cases) EXPECT_EQ(LocalFolderOf(c.url), c.folder) << c.url;
}
