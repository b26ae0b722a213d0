#pragma once
// What a Flash movie's header says: version, frame size, frame rate, frame
// count and compression. A parser of outside data: any bytes give a header
// or nothing, and lying sizes are reported as the file states them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace viewer::textpane {

enum class SwfCompression { None, Zlib, Lzma };

struct SwfHeader {
    SwfCompression compression = SwfCompression::None;
    int version = 0;
    std::uint32_t fileLength = 0;  // the length the header claims, uncompressed
    // The rest is known only when the body could be read (not for LZMA).
    bool hasFrameInfo = false;
    int widthPixels = 0;  // frame size, from twips
    int heightPixels = 0;
    double frameRate = 0;  // frames a second
    int frameCount = 0;
};

// The first bytes of a file are enough; the header needs at most the first
// few dozen bytes of the (inflated) body.
std::optional<SwfHeader> ReadSwfHeader(std::string_view bytes);

// The header as the Flash pane's card shows it, lines separated by "\n".
std::string DescribeSwf(const SwfHeader& header);

}  // namespace viewer::textpane
