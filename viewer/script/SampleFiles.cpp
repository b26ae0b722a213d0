/*
 * Builds whole picture files as strings, one byte at a time. The two helpers write 16-bit and
 * 32-bit values low byte first, in the order these formats store them. Each file is filled with a
 * single colour value.
 */
#include "viewer/script/SampleFiles.h"

#include <cstdint>
#include <vector>

namespace viewer::script {
namespace {

// Only the low 16 bits of v are written: the low byte, then the next one.
void Put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, static_cast<int>(v & 0xFFFF));
    Put16(s, static_cast<int>(v >> 16));
}

}  // namespace

std::string MakeBmp(int w, int h) {
    // Each row is padded up to a multiple of four bytes. For example, w=5 gives 15 bytes, rounded
    // up to 16, so a 5 x 2 bitmap holds 32 pixel bytes.
    const int row = (w * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = static_cast<std::uint32_t>(row * h);
    std::string s = "BM";
    Put32(s, 54 + pixels);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, static_cast<std::uint32_t>(w));
    Put32(s, static_cast<std::uint32_t>(h));
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, pixels);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    // Every pixel byte is the same value, so the whole picture is one colour.
    s.append(pixels, '\x40');
    return s;
}

std::string MakeGif(int w, int h) {
    std::string s = "GIF89a";
    Put16(s, w);
    Put16(s, h);
    s += '\x81';  // global colour table of 4 entries
    s += '\0';
    s += '\0';
    s.append("\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff", 12);
    s += ',';
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, w);
    Put16(s, h);
    s += '\0';
    s += '\x02';  // minimum code size
    // 3-bit codes: a clear code before every two pixels keeps the code size fixed.
    std::vector<int> codes;
    // The product is taken in long, so large sizes do not overflow int. For example, w=3 and h=1
    // give the codes 4 1 1 4 1 5: six codes of 3 bits each, which is 18 bits.
    const long count = static_cast<long>(w) * h;
    for (long i = 0; i < count; i += 2) {
        codes.push_back(4);
        codes.push_back(1);
        if (i + 1 < count) codes.push_back(1);
    }
    codes.push_back(5);
    std::string data;
    std::uint32_t bits = 0;
    int nbits = 0;
    // Codes are packed from the lowest bit upwards, and whole bytes are emitted as they fill. The
    // 18 bits of the example above become two full bytes, and the last 2 bits go into a third
    // byte.
    for (int code : codes) {
        bits |= static_cast<std::uint32_t>(code) << nbits;
        nbits += 3;
        while (nbits >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            nbits -= 8;
        }
    }
    if (nbits > 0) data += static_cast<char>(bits & 0xFF);
    // The data goes out in sub-blocks of at most 255 bytes, each preceded by its length. A
    // zero-length block then closes the image.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        std::string block = data.substr(at, 255);
        s += static_cast<char>(block.size());
        s += block;
    }
    s += '\0';
    s += ';';
    return s;
}

std::string MakeWmf(int w, int h) {
    std::string s;
    Put32(s, 0x9AC6CDD7u);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, 0);
    // The box is given in units of 1/1440 inch. For example, a 100 x 80 picture gets a box of 1500
    // x 1200 units.
    Put16(s, w * 15);  // 1440 units an inch: 15 units a pixel
    Put16(s, h * 15);
    Put16(s, 1440);
    Put32(s, 0);
    Put16(s, 0);
    Put16(s, 1);
    Put16(s, 9);
    Put16(s, 0x300);
    Put32(s, 12);
    Put16(s, 0);
    Put32(s, 3);
    Put16(s, 0);
    Put32(s, 3);
    Put16(s, 0);
    return s;
}

}  // namespace viewer::script
