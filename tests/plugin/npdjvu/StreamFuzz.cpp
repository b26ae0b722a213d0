// Drives the plug-in through its entry points as the control does, with a
// hostile document: creation, a small window, the stream in chunks (sizes
// and order chosen by the input), its end, drawing, page queries and
// navigation, destruction.
//
// Input: byte 0 chooses the chunk size, byte 1 the delivery (bit 0: pairs of
// chunks swapped, bit 1: the stream breaks off, bit 2: continuous layout),
// the rest is the document.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/npdjvu/Contract.h"

extern "C" NPError NP_GetEntryPoints(NPPluginFuncs*);
extern "C" void djvup_Redraw(NPP);
extern "C" void djvup_NavView(NPP, std::int32_t);
extern "C" std::int32_t djvup_GetDocPagesCount(NPP);
extern "C" void djvup_GetProperty(NPP, const char*, DjvupText*, double*, std::int32_t*, std::int16_t*, std::uint8_t*);
extern "C" void djvup_SearchText(NPP, const char*, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    NPPluginFuncs f{};
    f.size = sizeof f;
    if (NP_GetEntryPoints(&f) != NPERR_NO_ERROR) return 0;
    const std::size_t chunk = 1 + static_cast<std::size_t>(data[0]) * 61;
    const std::uint8_t how = data[1];
    data += 2;
    size -= 2;

    NPP_t record{};
    char zoom[] = "ZOOM", page[] = "page", layout[] = "LAYOUT";
    char continuous[] = "continuous", single[] = "single";
    char* names[] = {zoom, layout, nullptr};
    char* values[] = {page, (how & 4) ? continuous : single, nullptr};
    f.newp(nullptr, &record, NP_EMBED, 2, names, values, nullptr);
    NPWindow window{};
    window.width = 160;
    window.height = 120;
    f.setwindow(&record, &window);
    NPStream stream{};
    std::uint16_t type = 0;
    f.newstream(&record, nullptr, &stream, 0, &type);

    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    for (std::size_t at = 0; at < size; at += chunk) pieces.push_back({at, std::min(chunk, size - at)});
    if (how & 1)
        for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) std::swap(pieces[i], pieces[i + 1]);
    const std::size_t delivered = (how & 2) ? pieces.size() / 2 : pieces.size();
    for (std::size_t i = 0; i < delivered; ++i) {
        auto [at, n] = pieces[i];
        if (f.writeready(&record, &stream) <= 0) break;
        f.write(&record, &stream, static_cast<std::int32_t>(at), static_cast<std::int32_t>(n),
                const_cast<std::uint8_t*>(data + at));
        if (i % 16 == 0) djvup_Redraw(&record);
    }
    f.destroystream(&record, &stream, (how & 2) ? NPRES_NETWORK_ERR : NPRES_DONE);
    djvup_Redraw(&record);
    if (djvup_GetDocPagesCount(&record) > 1) {
        djvup_NavView(&record, 3);
        djvup_Redraw(&record);
    }
    DjvupText text{nullptr, 0, [](DjvupText*, const char*, std::uint32_t) {}};
    djvup_GetProperty(&record, "PageText", &text, nullptr, nullptr, nullptr, nullptr);
    djvup_SearchText(&record, "page", 0, 0, 0, 0);
    NPSavedData* saved = nullptr;
    f.destroy(&record, &saved);
    return 0;
}
