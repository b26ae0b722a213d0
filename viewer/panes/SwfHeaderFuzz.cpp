// Any bytes as the head of a Flash movie: no crash, and sizes within what
// the header's fields can hold.
#include "viewer/panes/SwfHeader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto header = viewer::textpane::ReadSwfHeader(bytes)) {
        if (header->widthPixels < 0 || header->heightPixels < 0 || header->frameCount > 65535) std::abort();
        if (viewer::textpane::DescribeSwf(*header).empty()) std::abort();
    }
    return 0;
}
