#pragma once
// A small PDF writer for documents of picture pages: each page is one RGB
// image drawn over the whole page (or a placed part of it), compressed with
// Flate, and optionally a line of text above or below it. Pages are written
// as they come, so a long document never sits in memory whole.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "plugin/djvu/Image.h"

namespace npdjvu {

// Where the image sits on its page, in points (1/72 inch) from the
// bottom-left corner.
struct PdfPlacement {
    double pageWidth = 612;
    double pageHeight = 792;
    double x = 0;
    double y = 0;
    double width = 612;
    double height = 792;
};

// A line of text in the page's margin (Helvetica, ASCII; other bytes are
// written as '?').
struct PdfCaption {
    std::string text;
    double x = 0;
    double y = 0;
    double size = 9;
};

class PdfWriter {
public:
    explicit PdfWriter(std::ostream& out);

    // False when the image could not be compressed (nothing is written).
    bool AddPage(const djvu::RgbImage& image, const PdfPlacement& placement, const std::vector<PdfCaption>& captions = {});
    // Writes the page tree, catalogue, cross-reference table and trailer.
    // Answers whether every byte went out.
    bool Finish();
    int Pages() const { return static_cast<int>(pageObjects_.size()); }

private:
    int Reserve();
    void BeginObject(int number);
    void WriteStream(const std::string& dictionary, const std::vector<std::uint8_t>& data);

    std::ostream& out_;
    std::vector<std::uint64_t> offsets_;   // per object number - 1; 0 while not written
    std::vector<int> pageObjects_;
    int pagesObject_ = 0;
    int fontObject_ = 0;
};

// Flate (zlib) compression of a block of bytes.
std::vector<std::uint8_t> Deflate(const std::uint8_t* data, std::size_t size);

}  // namespace npdjvu
