// Hidden text, annotations and outlines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/djvu/Annotations.h"
#include "plugin/djvu/Document.h"
#include "plugin/djvu/Text.h"

using namespace djvu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte mod 3 picks the parser: 0 for text zones, 1 for annotations, 2 for outlines.
    const std::uint8_t which = data[0] % 3;
    ++data;
    --size;
    if (which == 0) {
        try {
            // The needle is the first three bytes of the parsed text, which can split a UTF-8
            // sequence.
            const TextLayer t = parseText(data, size);
            (void)t.search(t.text.substr(0, 3), false, true);
            (void)t.search("a", true, false);
        } catch (const DecodeError&) {
        }
    } else if (which == 1) {
        Annotations a;
        // Not wrapped in a try, so any exception parseAnnotations throws ends the run.
        parseAnnotations(std::string(reinterpret_cast<const char*>(data), size), a);
    } else {
        try {
            (void)parseOutline(data, size);
        } catch (const DecodeError&) {
        }
    }
    return 0;
}
