// Whole documents, fed at once or in pieces: structure, pages, rendering,
// text and annotations.
#include <cstddef>
#include <cstdint>

#include "plugin/djvu/Document.h"

using namespace djvu;

namespace {

void exercise(Document& doc, std::uint8_t knobs) {
    const int pages = doc.pageCount();
    for (int i = 0; i < pages && i < 3; ++i) {
        // The INFO read in place (first, while the page is not open yet)
        // agrees with the opened page's; it may succeed where opening
        // fails, never the other way round.
        auto read = doc.pageInfo(i);
        auto page = doc.page(i);
        if (page.ok()) {
            const PageInfo& a = (*page)->info();
            if (!read.ok() || read->width != a.width || read->height != a.height || read->dpi != a.dpi ||
                read->rotation != a.rotation || read->gamma10 != a.gamma10)
                __builtin_trap();
        }
        if (!page.ok()) continue;
        Page& p = **page;
        const PageInfo& info = p.info();
        RenderOptions o;
        o.partial = true;
        // Small renders keep each run quick whatever the page claims.
        const int side = std::max(info.width, info.height);
        o.scale = side > 96 ? 96.0 / side : 1.0;
        if (knobs & 1) o.scale *= 1.7;
        o.mode = static_cast<DisplayMode>((knobs >> 1) & 3);
        o.rotation = 90 * ((knobs >> 3) & 3);
        if (knobs & 0x20) o.region = PageRect{3, 2, 40, 33};
        (void)p.render(o);
        if (auto t = p.text(); t.ok()) (void)t->search("a b", knobs & 0x40, knobs & 0x80);
        (void)p.annotations();
    }
    for (int i = 0; i < 4; ++i) (void)doc.resolveLink("#" + std::to_string(i), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t knobs = data[0];
    ++data;
    --size;
    auto resolver = [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        // Indirect components resolve to the input itself, so chains and loops get exercised.
        if (name.size() % 2) return std::vector<std::uint8_t>(data, data + size);
        return std::nullopt;
    };
    if (knobs & 0x10) {
        Document doc;
        doc.setResolver(resolver);
        const std::size_t step = 1 + (knobs & 0x0F) * 37;
        for (std::size_t pos = 0; pos < size; pos += step) {
            doc.append(data + pos, std::min(step, size - pos));
            if (pos % (step * 8) == 0) exercise(doc, knobs);
        }
        doc.finish();
        exercise(doc, knobs);
    } else {
        auto doc = Document::open(std::vector<std::uint8_t>(data, data + size), resolver);
        exercise(*doc, knobs);
    }
    return 0;
}
