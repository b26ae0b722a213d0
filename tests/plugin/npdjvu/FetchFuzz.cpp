// Drives the plug-in as the control does for a document of separate files
// on a hostile server: the index file arrives from an http address, and
// each file the plug-in asks for through GetURL is answered from the input
// (whole, broken off, refused, or never), from inside the request or
// afterwards, in chunks; then drawing, navigation and destruction.
//
// Input: byte 0 chooses the chunk size, byte 1 the way (bit 0: continuous
// layout, bit 1: files answered from inside GetURL, bit 2: go to the last
// page, bit 3: the index breaks off), bytes 2-3 the index file's length
// (big-endian), then the index file, then the server's files: each a name
// length byte and the name, a mode byte (0 whole, 1 broken off, 2 request
// refused, 3 never answered), a 3-byte length and the bytes. A file the
// server does not hold answers with nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "plugin/npdjvu/ComponentFetcher.h"
#include "plugin/npdjvu/Contract.h"

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs*);
extern "C" NPError NP_Initialize(NPNetscapeFuncs*);
extern "C" void djvup_Redraw(NPP);
extern "C" void djvup_NavView(NPP, std::int32_t);
extern "C" std::int32_t djvup_GetDocPagesCount(NPP);

namespace {

struct ServedFile {
    std::uint8_t mode = 0;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

struct Run {
    NPPluginFuncs f{};
    NPP_t record{};
    std::size_t chunk = 1;
    bool answerAtOnce = false;
    std::map<std::string, ServedFile> files;
    std::deque<std::string> pending;     // requests not answered yet
    std::list<std::string> urls;         // behind the streams' url
    std::list<NPStream> streams;
    int answered = 0;
};

Run* g_run = nullptr;

void Deliver(Run& run, NPStream& stream, const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size; at += run.chunk) {
        const std::size_t n = std::min(run.chunk, size - at);
        if (run.f.writeready(&run.record, &stream) <= 0) break;
        if (run.f.write(&run.record, &stream, static_cast<std::int32_t>(at), static_cast<std::int32_t>(n),
                        const_cast<std::uint8_t*>(bytes + at)) < 0)
            break;
    }
}

void Answer(Run& run, const std::string& address) {
    // At most a few dozen answers a run, so a document of many pages
    // cannot make a run long.
    if (++run.answered > 48) return;
    const std::string name = address.substr(address.rfind('/') + 1);
    const auto it = run.files.find(name);
    const ServedFile file = it != run.files.end() ? it->second : ServedFile{};
    if (file.mode == 3) return;
    run.urls.push_back(npdjvu::StreamUrlOf(address));
    run.streams.push_back(NPStream{});
    NPStream& stream = run.streams.back();
    stream.url = run.urls.back().c_str();
    std::uint16_t type = 0;
    run.f.newstream(&run.record, nullptr, &stream, 0, &type);
    const std::size_t sent = file.mode == 1 ? file.size / 2 : file.size;
    Deliver(run, stream, file.bytes, sent);
    run.f.destroystream(&run.record, &stream, file.mode == 1 ? NPRES_NETWORK_ERR : NPRES_DONE);
}

NPError GetUrl(NPP, const char* url, const char* target) {
    if (!g_run || !url || target) return NPERR_GENERIC_ERROR;
    const std::string address = url;
    const std::string name = address.substr(address.rfind('/') + 1);
    const auto it = g_run->files.find(name);
    if (it != g_run->files.end() && it->second.mode == 2) return NPERR_GENERIC_ERROR;
    if (g_run->answerAtOnce)
        Answer(*g_run, address);
    else
        g_run->pending.push_back(address);
    return NPERR_NO_ERROR;
}

void AnswerPending(Run& run) {
    while (!run.pending.empty()) {
        const std::string address = run.pending.front();
        run.pending.pop_front();
        Answer(run, address);
        djvup_Redraw(&run.record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    Run run;
    run.f.size = sizeof run.f;
    if (NP_GetEntryPoints(&run.f) != NPERR_NO_ERROR) return 0;
    static NPNetscapeFuncs browser = [] {
        NPNetscapeFuncs b{};
        b.size = sizeof b;
        b.version = 9;
        b.geturl = &GetUrl;
        return b;
    }();
    NP_Initialize(&browser);
    run.chunk = 1 + static_cast<std::size_t>(data[0]) * 61;
    const std::uint8_t how = data[1];
    run.answerAtOnce = how & 2;
    const std::size_t indexSize = std::min<std::size_t>(size - 4, std::size_t{data[2]} << 8 | data[3]);
    const std::uint8_t* index = data + 4;
    std::size_t at = 4 + indexSize;
    while (at < size) {
        const std::size_t nameSize = data[at++];
        if (at + nameSize + 4 > size) break;
        const std::string name(reinterpret_cast<const char*>(data + at), nameSize);
        at += nameSize;
        ServedFile file;
        file.mode = data[at] & 3;
        const std::size_t length = std::size_t{data[at + 1]} << 16 | std::size_t{data[at + 2]} << 8 | data[at + 3];
        at += 4;
        file.bytes = data + at;
        file.size = std::min(length, size - at);
        at += file.size;
        run.files[name] = file;
    }
    g_run = &run;

    char zoom[] = "ZOOM", page[] = "page", layout[] = "LAYOUT";
    char continuous[] = "continuous", single[] = "single";
    char* names[] = {zoom, layout, nullptr};
    char* values[] = {page, (how & 1) ? continuous : single, nullptr};
    run.f.newp(nullptr, &run.record, NP_EMBED, 2, names, values, nullptr);
    NPWindow window{};
    window.width = 160;
    window.height = 120;
    run.f.setwindow(&run.record, &window);
    NPStream stream{};
    char url[] = "http://fuzz.example/books/index.djvu";
    stream.url = url;
    std::uint16_t type = 0;
    run.f.newstream(&run.record, nullptr, &stream, 0, &type);
    Deliver(run, stream, index, (how & 8) ? indexSize / 2 : indexSize);
    run.f.destroystream(&run.record, &stream, (how & 8) ? NPRES_NETWORK_ERR : NPRES_DONE);
    djvup_Redraw(&run.record);
    AnswerPending(run);
    if ((how & 4) && djvup_GetDocPagesCount(&run.record) > 1) {
        djvup_NavView(&run.record, 3);
        djvup_Redraw(&run.record);
        AnswerPending(run);
    }
    NPSavedData* saved = nullptr;
    run.f.destroy(&run.record, &saved);
    // Requests made while the instance went away are never answered.
    g_run = nullptr;
    return 0;
}
