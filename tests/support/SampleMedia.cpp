/*
 * Builds WAV and AVI files as byte strings in memory, with every number written little-endian.
 * Open appends a chunk id, a zero size placeholder and an optional list kind, and returns where
 * the placeholder is. Close later fills in the size once the body is written. Chunks must be
 * closed innermost first: each Close measures from its own placeholder to the current end of the
 * string, so an outer chunk's size takes in everything nested in it. MakeAvi also notes where each
 * frame chunk starts inside the movi list, and writes the idx1 index from those offsets.
 */
#include "tests/support/SampleMedia.h"

#include <cmath>
#include <vector>

namespace testsupport {
namespace {

// Only the low 16 bits are written, low byte first; higher bits are dropped.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// 0x12345678 comes out as the bytes 78 56 34 12.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Overwrites four bytes that must already exist; Open reserves them with Put32(out, 0).
void Set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Opens a chunk (or a list, with its kind); returns where its size goes.
std::size_t Open(std::string& out, const char* id, const char* listKind = nullptr) {
    out += id;
    const std::size_t sizeAt = out.size();
    Put32(out, 0);
    // The list kind goes after the size field, so it counts as part of the chunk's body.
    if (listKind != nullptr) out += listKind;
    return sizeAt;
}

void Close(std::string& out, std::size_t sizeAt) {
    // For an empty WAV (no samples) the RIFF placeholder is at 4 and the string ends at 44, so the
    // RIFF size is 44 - 4 - 4 = 36: everything after the size field.
    Set32(out, sizeAt, static_cast<std::uint32_t>(out.size() - sizeAt - 4));
    // The pad byte is added after the size is written, so it is not counted in the size, and the
    // next chunk starts at an even offset.
    if (out.size() % 2 != 0) out += '\0';
}

}  // namespace

std::string MakeWav(int milliseconds) {
    constexpr int kRate = 8000;
    // Integer division truncates: 250 ms gives 2000 samples, and 0 ms gives an empty data chunk.
    const int samples = kRate * milliseconds / 1000;
    std::string out;
    const std::size_t riff = Open(out, "RIFF", "WAVE");
    const std::size_t fmt = Open(out, "fmt ");
    Put16(out, 1);          // PCM
    Put16(out, 1);          // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);  // bytes a second
    Put16(out, 2);          // bytes a sample
    Put16(out, 16);
    Close(out, fmt);
    const std::size_t data = Open(out, "data");
    for (int i = 0; i < samples; ++i) {
        // The amplitude is 8000 of a possible 32767. The cast through int16 keeps the
        // two's-complement bits of negative samples.
        const double tone = std::sin(2 * 3.14159265358979 * 440 * i / kRate);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(tone * 8000)));
    }
    Close(out, data);
    Close(out, riff);
    return out;
}

std::string MakeAvi(int width, int height, int frames, std::uint32_t rgb) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t frameBytes = stride * static_cast<std::uint32_t>(height);
    std::string frame(frameBytes, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each row starts at y * stride, and the padding bytes at the end of a row stay zero.
            const std::size_t at = y * stride + static_cast<std::size_t>(x) * 3;
            frame[at] = static_cast<char>(rgb & 0xFF);             // blue
            frame[at + 1] = static_cast<char>((rgb >> 8) & 0xFF);  // green
            frame[at + 2] = static_cast<char>((rgb >> 16) & 0xFF); // red
        }
    }
    std::string out;
    const std::size_t riff = Open(out, "RIFF", "AVI ");
    const std::size_t hdrl = Open(out, "LIST", "hdrl");
    const std::size_t avih = Open(out, "avih");
    Put32(out, 100000);                  // microseconds a frame
    // This is 10 frames of bytes a second, which matches the 100000 microseconds a frame above.
    Put32(out, frameBytes * 10);
    Put32(out, 0);
    Put32(out, 0x10);                    // has an index
    Put32(out, static_cast<std::uint32_t>(frames));
    Put32(out, 0);
    Put32(out, 1);                       // streams
    Put32(out, frameBytes);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    Close(out, avih);
    const std::size_t strl = Open(out, "LIST", "strl");
    const std::size_t strh = Open(out, "strh");
    // The stream type and the handler, two four-byte words.
    out += "vidsDIB ";
    Put32(out, 0);                       // flags
    Put16(out, 0);                       // priority
    Put16(out, 0);                       // language
    Put32(out, 0);                       // initial frames
    Put32(out, 1);                       // scale
    Put32(out, 10);                      // rate: 10 frames a second
    Put32(out, 0);                       // start
    Put32(out, static_cast<std::uint32_t>(frames));
    Put32(out, frameBytes);
    Put32(out, 0xFFFFFFFF);              // quality
    Put32(out, 0);                       // sample size
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(width));
    Put16(out, static_cast<std::uint32_t>(height));
    Close(out, strh);
    const std::size_t strf = Open(out, "strf");
    // The strf body is a 40-byte bitmap header: 4+4+4+2+2+4+4 bytes, then four zero words of 4
    // bytes.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));  // bottom-up rows
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);                       // uncompressed
    Put32(out, frameBytes);
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    Close(out, strf);
    Close(out, strl);
    Close(out, hdrl);
    const std::size_t movi = Open(out, "LIST", "movi");
    // movi is where the list's size field is, and the "movi" word follows it. The first frame
    // chunk therefore has offset 4.
    const std::size_t moviStart = movi + 4;  // offsets count from the "movi" word
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < frames; ++i) {
        // The offset is taken before Open, so it points at the chunk's "00db" id.
        offsets.push_back(static_cast<std::uint32_t>(out.size() - moviStart));
        const std::size_t chunk = Open(out, "00db");
        out += frame;
        // frameBytes is a multiple of 4, so no pad byte is ever added here.
        Close(out, chunk);
    }
    Close(out, movi);
    const std::size_t idx1 = Open(out, "idx1");
    for (std::uint32_t offset : offsets) {
        out += "00db";
        Put32(out, 0x10);  // a key frame
        Put32(out, offset);
        Put32(out, frameBytes);
    }
    Close(out, idx1);
    Close(out, riff);
    return out;
}

}  // namespace testsupport
