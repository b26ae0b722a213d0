// Any bytes as a metafile played into a small picture: no crash, and a
// picture of the asked size or none.
#include "platform/ui/WmfRenderer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QImage image = platform::ui::RenderWmf(std::string_view(reinterpret_cast<const char*>(data), size), 64, 48);
    if (!image.isNull() && image.size() != QSize(64, 48)) std::abort();
    return 0;
}
