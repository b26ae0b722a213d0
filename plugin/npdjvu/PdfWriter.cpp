/*
 * Writes a PDF 1.4 file as a stream of numbered objects. Each page adds a compressed RGB image, a
 * content stream that draws the image and any caption lines, and a page object. Object numbers are
 * reserved before the objects are written, and BeginObject records each object's byte offset.
 * Finish then writes the page tree, the font, the catalogue and the cross-reference table that
 * points at all of them, so it must be called once, after the last AddPage.
 */
#include "plugin/npdjvu/PdfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace npdjvu {

namespace {

std::string Number(double v) {
    char buffer[32];
    // Numbers are written with two decimals and never with an exponent, which PDF number syntax
    // does not have.
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// A PDF string literal: parentheses and backslashes escaped, only
// printable ASCII kept.
std::string Literal(const std::string& text) {
    std::string out = "(";
    for (unsigned char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        // Any other byte, including non-ASCII, becomes a question mark.
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return out + ")";
}

}  // namespace

std::vector<std::uint8_t> Deflate(const std::uint8_t* data, std::size_t size) {
    // Pages are rendered far below zlib's 4 GiB limit of one call.
    if (size > (std::size_t{1} << 31)) return {};
    // compressBound gives the worst-case output size, and compress2 (level 6) then sets length to
    // the real size.
    uLongf length = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> out(length);
    if (compress2(out.data(), &length, data, static_cast<uLong>(size), 6) != Z_OK) return {};
    out.resize(length);
    return out;
}

PdfWriter::PdfWriter(std::ostream& out) : out_(out) {
    // The binary comment marks the file as binary for transfer programs.
    out_ << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // These are reserved first, as objects 1 and 2, so every page object can name its parent and
    // font before Finish writes them.
    pagesObject_ = Reserve();
    fontObject_ = Reserve();
}

int PdfWriter::Reserve() {
    offsets_.push_back(0);
    // Object numbers are 1-based, the size after the push; offsets_[n - 1] holds object n's
    // offset.
    return static_cast<int>(offsets_.size());
}

void PdfWriter::BeginObject(int number) {
    // The position from tellp becomes this object's cross-reference entry.
    offsets_[static_cast<std::size_t>(number - 1)] = static_cast<std::uint64_t>(out_.tellp());
    out_ << number << " 0 obj\n";
}

void PdfWriter::WriteStream(const std::string& dictionary, const std::vector<std::uint8_t>& data) {
    out_ << "<<" << dictionary << " /Length " << data.size() << ">>\nstream\n";
    out_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out_ << "\nendstream\nendobj\n";
}

bool PdfWriter::AddPage(const djvu::RgbImage& image, const PdfPlacement& p, const std::vector<PdfCaption>& captions) {
    if (image.width <= 0 || image.height <= 0) return false;
    const auto pixels = Deflate(image.pixels.data(), image.pixels.size());
    // A failed compression adds no page, and nothing has been written for it yet.
    if (pixels.empty()) return false;
    const int imageObject = Reserve();
    BeginObject(imageObject);
    WriteStream(" /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                    std::to_string(image.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                pixels);

    std::ostringstream content;
    // The cm matrix stretches the image's unit square to width by height points with its
    // lower-left corner at x, y; q and Q keep this transform from reaching the captions.
    content << "q " << Number(p.width) << " 0 0 " << Number(p.height) << ' ' << Number(p.x) << ' ' << Number(p.y)
            << " cm /Im0 Do Q\n";
    for (const PdfCaption& c : captions) {
        content << "BT /F1 " << Number(c.size) << " Tf " << Number(c.x) << ' ' << Number(c.y) << " Td " << Literal(c.text)
                << " Tj ET\n";
    }
    const std::string text = content.str();
    const int contentObject = Reserve();
    BeginObject(contentObject);
    WriteStream(" /Filter /FlateDecode", Deflate(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));

    const int pageObject = Reserve();
    BeginObject(pageObject);
    out_ << "<< /Type /Page /Parent " << pagesObject_ << " 0 R /MediaBox [0 0 " << Number(p.pageWidth) << ' '
         << Number(p.pageHeight) << "] /Resources << /XObject << /Im0 " << imageObject << " 0 R >>";
    // The font resource is listed only when the page has captions that use it.
    if (!captions.empty()) out_ << " /Font << /F1 " << fontObject_ << " 0 R >>";
    out_ << " >> /Contents " << contentObject << " 0 R >>\nendobj\n";
    // Finish lists the pages in the order they were added.
    pageObjects_.push_back(pageObject);
    return true;
}

bool PdfWriter::Finish() {
    BeginObject(pagesObject_);
    out_ << "<< /Type /Pages /Kids [";
    for (int page : pageObjects_) out_ << ' ' << page << " 0 R";
    out_ << " ] /Count " << pageObjects_.size() << " >>\nendobj\n";
    // The font object is written whether or not a page used it, so every
    // reserved number has its object.
    BeginObject(fontObject_);
    out_ << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n";
    const int catalogue = Reserve();
    BeginObject(catalogue);
    out_ << "<< /Type /Catalog /Pages " << pagesObject_ << " 0 R >>\nendobj\n";
    const std::uint64_t xref = static_cast<std::uint64_t>(out_.tellp());
    // Entry 0 is the head of the free list, so the count is one more than the number of objects.
    out_ << "xref\n0 " << offsets_.size() + 1 << "\n0000000000 65535 f \n";
    for (std::uint64_t offset : offsets_) {
        char line[24];
        // Each entry is 20 bytes: a ten-digit offset, the generation and n, as the PDF format
        // requires.
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        out_ << line;
    }
    out_ << "trailer\n<< /Size " << offsets_.size() + 1 << " /Root " << catalogue << " 0 R >>\nstartxref\n" << xref
         << "\n%%EOF\n";
    out_.flush();
    // The stream's state after flushing reports any write that failed along the way.
    return static_cast<bool>(out_);
}

}  // namespace npdjvu
