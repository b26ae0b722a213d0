// Writes the seed corpus of the plug-in's stream fuzz target: documents made
// by our encoder, each behind the two bytes that choose how it is delivered.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"

namespace {

bool Write(const std::string& path, std::uint8_t chunk, std::uint8_t how, const std::vector<std::uint8_t>& document) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::vector<std::uint8_t> bytes = {chunk, how};
    bytes.insert(bytes.end(), document.begin(), document.end());
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// A document of separate files for the fetch fuzz target: its pages share
// a shape dictionary. `modes` gives each served file's answer (0 whole,
// 1 broken off, 2 refused, 3 never), by name; files not named are whole.
std::vector<std::uint8_t> FetchSeed(std::uint8_t chunk, std::uint8_t how, const std::vector<std::pair<std::string, std::uint8_t>>& modes) {
    std::vector<djvu::BundleEntry> entries;
    std::vector<djvu::Bitmap> dictionary;
    for (int i = 0; i < 3; ++i) {
        djvu::PageSpec page = npdjvu::testing::MakePage(50 + 10 * i, 40, i + 1, i != 1);
        if (dictionary.empty()) {
            dictionary = page.mask->shapes;
            entries.push_back({"shared.djbz", djvu::ComponentInfo::Kind::Shared, djvu::encodeShared(dictionary, "", false), ""});
        }
        page.includes = {"shared.djbz"};
        page.mask->dictionaryShapes = static_cast<int>(dictionary.size());
        entries.push_back({"p" + std::to_string(i + 1) + ".djvu", djvu::ComponentInfo::Kind::Page, djvu::encodePage(page, false), ""});
    }
    const auto index = djvu::encodeIndirectIndex(entries);
    std::vector<std::uint8_t> bytes = {chunk, how, static_cast<std::uint8_t>(index.size() >> 8), static_cast<std::uint8_t>(index.size())};
    bytes.insert(bytes.end(), index.begin(), index.end());
    for (const auto& e : entries) {
        std::uint8_t mode = 0;
        for (const auto& [name, m] : modes)
            if (name == e.id) mode = m;
        const std::size_t size = e.form.size() + 4;
        bytes.push_back(static_cast<std::uint8_t>(e.id.size()));
        bytes.insert(bytes.end(), e.id.begin(), e.id.end());
        bytes.insert(bytes.end(), {mode, static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
        bytes.insert(bytes.end(), {'A', 'T', '&', 'T'});
        bytes.insert(bytes.end(), e.form.begin(), e.form.end());
    }
    return bytes;
}

bool WriteRaw(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

// npdjvu_make_corpus FOLDER [FETCH_FOLDER]: the stream target's seeds, and
// the fetch target's when a second folder is given.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [FETCH_FOLDER]\n", argv[0]);
        return 2;
    }
    if (argc == 3) {
        const std::string fetch = argv[2];
        if (!(WriteRaw(fetch + "/separate-later", FetchSeed(20, 1 | 4, {})) &&
              WriteRaw(fetch + "/separate-at-once", FetchSeed(3, 2 | 4, {})) &&
              WriteRaw(fetch + "/separate-failing", FetchSeed(7, 1, {{"p2.djvu", 1}, {"shared.djbz", 2}, {"p3.djvu", 3}})) &&
              WriteRaw(fetch + "/separate-index-broken-off", FetchSeed(11, 8 | 1, {})))) return 1;
    }
    using namespace npdjvu::testing;
    const std::string folder = argv[1];
    const auto bundle = Bundle({{60, 80}, {90, 50}, {40, 40}});
    bool ok = Write(folder + "/single-colour", 66, 0, SinglePage(80, 60, true)) &&
              Write(folder + "/single-bilevel", 3, 4, SinglePage(70, 90, false)) &&
              Write(folder + "/bundle-in-order", 16, 4, bundle) &&
              Write(folder + "/bundle-swapped", 5, 1, bundle) &&
              Write(folder + "/bundle-broken-off", 9, 2, bundle);
    return ok ? 0 : 1;
}
