// Any bytes as a rich text document, as a text file and as the head of a
// longer file: no crash, and the result is valid UTF-8. What the reader
// makes of them, written back as rich text, reads back with the same text.
#include "kernel/Utf8.h"
#include "viewer/panes/PlainText.h"
#include "viewer/panes/RichText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace viewer::textpane;
    const RichDocument document = ReadRtf(bytes);
    const std::string text = PlainTextOf(document);
    if (!kernel::IsValidUtf8(text)) std::abort();
    if (PlainTextOf(ReadRtf(WriteRtf(document))) != text) std::abort();
    if (!kernel::IsValidUtf8(viewer::textpane::DecodeText(bytes))) std::abort();
    if (!kernel::IsValidUtf8(viewer::textpane::PaneText(bytes, true))) std::abort();
    return 0;
}
