/*
 * Reads a Flash movie's fixed header from a file's first bytes and turns it into the lines of text
 * the pane shows. ReadSwfHeader checks the three-byte signature and takes the version and the
 * claimed length from the first eight bytes. It then gets the body: the raw bytes that follow, or
 * the first kFrameInfoBytes inflated by InflateHead when the movie is zlib-compressed. LZMA bodies
 * are not read. Bits then reads the frame rectangle from the body, and two little-endian 16-bit
 * words after it give the rate and the count. DescribeSwf adds the frame lines only when
 * hasFrameInfo was set.
 */
#include "viewer/panes/SwfHeader.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>

namespace viewer::textpane {
namespace {

// The frame rectangle, rate and count take at most 17 + 4 bytes.
constexpr std::size_t kFrameInfoBytes = 32;

// Little-endian; the caller must make sure bytes at through at + 3 exist, which ReadSwfHeader does
// by requiring eight bytes first.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The first bytes of a zlib stream, inflated; fewer when the stream ends or
// breaks early.
std::string InflateHead(std::string_view compressed, std::size_t wanted) {
    // The output is sized to `wanted` up front, inflate writes straight into it, and the unused
    // tail is cut off afterwards.
    std::string out(wanted, '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    // avail_in is a uInt, so the input is capped at 2^30 bytes to keep the cast from wrapping.
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), 1u << 30));
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    while (stream.avail_out > 0) {
        // Any result but Z_OK stops with what came out so far: Z_STREAM_END, Z_BUF_ERROR when the
        // input runs out, or a data error.
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        if (result != Z_OK) break;
    }
    // With wanted 32 and a stream that ends after 20 bytes, avail_out is 12 and out shrinks to 20
    // bytes.
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return out;
}

// Reads bits most significant first.
class Bits {
public:
    explicit Bits(std::string_view bytes) : bytes_(bytes) {}
    std::optional<std::uint32_t> Unsigned(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            // Running out gives nothing rather than zero, and bit_ then stays at the end, so every
            // later read fails too.
            if (bit_ / 8 >= bytes_.size()) return std::nullopt;
            const auto byte = static_cast<unsigned char>(bytes_[bit_ / 8]);
            // For the byte 0xA0 (10100000), three bits read 1, 0, 1 and give 5.
            value = value << 1 | ((byte >> (7 - bit_ % 8)) & 1u);
            ++bit_;
        }
        return value;
    }
    std::optional<std::int32_t> Signed(int count) {
        std::optional<std::uint32_t> raw = Unsigned(count);
        // A width of zero reads no bits and gives 0.
        if (!raw || count == 0) return raw ? std::optional<std::int32_t>(0) : std::nullopt;
        const std::uint32_t sign = 1u << (count - 1);
        // Sign extension: with count 5, raw 30 (11110) and sign 16, (30 ^ 16) - 16 = -2.
        return static_cast<std::int32_t>((*raw ^ sign)) - static_cast<std::int32_t>(sign);
    }
    // Rounds up, so what follows the rectangle starts at the byte after its last, partly used one.
    std::size_t BytesUsed() const { return (bit_ + 7) / 8; }

private:
    std::string_view bytes_;
    std::size_t bit_ = 0;
};

}  // namespace

std::optional<SwfHeader> ReadSwfHeader(std::string_view bytes) {
    if (bytes.size() < 8) return std::nullopt;
    SwfHeader header;
    const std::string_view signature = bytes.substr(0, 3);
    if (signature == "FWS") header.compression = SwfCompression::None;
    else if (signature == "CWS") header.compression = SwfCompression::Zlib;
    else if (signature == "ZWS") header.compression = SwfCompression::Lzma;
    else return std::nullopt;
    header.version = static_cast<unsigned char>(bytes[3]);
    header.fileLength = U32(bytes, 4);

    std::string inflated;
    std::string_view body;
    switch (header.compression) {
    case SwfCompression::None: body = bytes.substr(8, kFrameInfoBytes); break;
    case SwfCompression::Zlib:
        inflated = InflateHead(bytes.substr(8), kFrameInfoBytes);
        body = inflated;
        break;
    // LZMA bodies are not read, so hasFrameInfo stays false.
    case SwfCompression::Lzma: return header;
    }
    Bits bits(body);
    std::optional<std::uint32_t> n = bits.Unsigned(5);
    if (!n) return header;
    std::optional<std::int32_t> xMin = bits.Signed(static_cast<int>(*n)), xMax = bits.Signed(static_cast<int>(*n)),
                                yMin = bits.Signed(static_cast<int>(*n)), yMax = bits.Signed(static_cast<int>(*n));
    const std::size_t at = bits.BytesUsed();
    // A failed read leaves the reader at the end, so a present yMax means all four fields were
    // read; four more bytes must hold the rate and the count.
    if (!yMax || body.size() < at + 4) return header;
    header.hasFrameInfo = true;
    // Twips, 20 a pixel; a rectangle the wrong way round is taken by its size.
    header.widthPixels = static_cast<int>(std::llabs(static_cast<long long>(*xMax) - *xMin) / 20);
    header.heightPixels = static_cast<int>(std::llabs(static_cast<long long>(*yMax) - *yMin) / 20);
    const auto rate = static_cast<unsigned>(static_cast<unsigned char>(body[at])) |
                      static_cast<unsigned>(static_cast<unsigned char>(body[at + 1])) << 8;
    // An 8.8 fixed-point value: bytes 0x00 0x18 give 0x1800 = 6144, and 6144 / 256 = 24.0.
    header.frameRate = rate / 256.0;
    header.frameCount = static_cast<unsigned char>(body[at + 2]) | static_cast<unsigned char>(body[at + 3]) << 8;
    return header;
}

std::string DescribeSwf(const SwfHeader& header) {
    std::string out = "Flash-ролик, версия " + std::to_string(header.version) + "\n";
    out += "Сжатие: ";
    switch (header.compression) {
    case SwfCompression::None: out += "нет"; break;
    case SwfCompression::Zlib: out += "zlib"; break;
    case SwfCompression::Lzma: out += "LZMA"; break;
    }
    out += "\nДлина по заголовку: " + std::to_string(header.fileLength) + " байт";
    if (header.hasFrameInfo) {
        char rate[32];
        // The rate is rounded to two decimals and %g drops trailing zeros: 23.976 shows as 23.98,
        // 24.0 as 24.
        std::snprintf(rate, sizeof rate, "%g", std::round(header.frameRate * 100) / 100);
        out += "\nРазмер кадра: " + std::to_string(header.widthPixels) + " x " + std::to_string(header.heightPixels);
        out += "\nЧастота кадров: " + std::string(rate) + " в секунду";
        out += "\nКадров: " + std::to_string(header.frameCount);
    }
    return out;
}

}  // namespace viewer::textpane
