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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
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
