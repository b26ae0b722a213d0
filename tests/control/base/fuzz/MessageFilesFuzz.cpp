// Message files from anywhere: the input is cut at zero bytes into
// "messages.xml", an included "more.xml" and "languages.xml" of one profile
// folder held in memory; the folders are searched, the files loaded and a
// few messages translated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "control/base/BaseError.h"
#include "control/base/DjVuMessage.h"

using namespace control::base;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const char* const kNames[] = {"/fz/messages.xml", "/fz/more.xml", "/fz/languages.xml"};
    std::map<std::string, std::string> files;
    std::size_t start = 0;
    for (const char* name : kNames) {
        // start passes the input end once a piece has reached it. For example, the input a gives
        // only messages.xml, and a followed by one zero byte also gives an empty more.xml.
        if (start > input.size()) break;
        // Without a further zero byte, the piece runs to the input end.
        const std::size_t end = std::min(input.find('\0', start), input.size());
        files[name] = std::string(input.substr(start, end - start));
        start = end + 1;
    }

    CatalogueEnvironment env;
    env.getEnv = [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == kConfigDirVariable) return std::string("/fz");
        return std::nullopt;
    };
    env.programFolder = [] { return std::string(); };
    env.localeName = [] { return std::string("en_US.UTF-8"); };
    // Only the memory folder, the en form of the en_US.UTF-8 locale and osi exist as folders.
    env.isFolder = [](const std::string& p) { return p == "/fz" || p == "/fz/en" || p == "/fz/osi"; };
    env.isFile = [&files](const std::string& p) { return files.count(p) != 0; };
    env.readFile = [&files](const std::string& p) {
        const auto it = files.find(p);
        // An absent file fails as XMLParser.cant_read.
        if (it == files.end()) ThrowMessage(MakeMessage("XMLParser.cant_read", {p}));
        return it->second;
    };

    const ProfileSearch search = SearchProfileFolders(env);
    const DjVuMessage catalogue(env, search);
    std::size_t total = catalogue.TranslateMessage("ByteStream.cant_read\tx").size();
    int count = 0;
    for (const auto& [name, entry] : catalogue.Entries()) {
        if (++count > 8) break;
        // Each of at most eight entry names is used as a message with two arguments and a second
        // message after a vertical tab.
        const std::string line = name + "\t12\t3.5\vByteStream.cant_read\tinner";
        total += catalogue.TranslateMessage(line).size();
    }
    // 64 << 20 is 67,108,864 bytes, the bound on the summed lengths of all translations.
    if (total > (std::size_t{64} << 20)) std::abort();  // translations must stay bounded
    return 0;
}
