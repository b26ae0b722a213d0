#pragma once
// Windows metafiles for tests, shaped as drawing programs write them: an
// optional placeable header, the standard header, records, the end record.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class Wmf {
public:
    Wmf& Record(int function, std::vector<int> params) {
        Put32(records_, static_cast<std::uint32_t>(3 + params.size()));
        Put16(records_, function);
        for (int p : params) Put16(records_, p);
        return *this;
    }
    Wmf& Raw(const std::string& bytes) {
        records_ += bytes;
        return *this;
    }
    // With a box (in 1440 units an inch) the file has a placeable header.
    std::string Bytes(int boxWidth = 0, int boxHeight = 0) const {
        std::string s;
        if (boxWidth > 0) {
            Put32(s, 0x9AC6CDD7u);
            Put16(s, 0);
            for (int v : {0, 0, boxWidth, boxHeight}) Put16(s, v);
            Put16(s, 1440);
            Put32(s, 0);
            Put16(s, 0);
        }
        Put16(s, 1);
        Put16(s, 9);
        Put16(s, 0x300);
        Put32(s, static_cast<std::uint32_t>((18 + records_.size() + 6) / 2));
        Put16(s, 8);
        Put32(s, 8);
        Put16(s, 0);
        s += records_;
        Put32(s, 3);
        Put16(s, 0);
        return s;
    }

    // Parameters of a brush and a pen record; colours as COLORREF (0x00BBGGRR).
    static std::vector<int> Brush(std::uint32_t bgr) {
        return {0, static_cast<int>(bgr & 0xFFFF), static_cast<int>(bgr >> 16), 0};
    }
    static std::vector<int> Pen(int style, int width, std::uint32_t bgr) {
        return {style, width, 0, static_cast<int>(bgr & 0xFFFF), static_cast<int>(bgr >> 16)};
    }

private:
    static void Put16(std::string& s, int v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    }
    static void Put32(std::string& s, std::uint32_t v) {
        Put16(s, static_cast<int>(v & 0xFFFF));
        Put16(s, static_cast<int>(v >> 16));
    }

    std::string records_;
};

}  // namespace testsupport
