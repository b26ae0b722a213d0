// The PDF writer and the print layout: the file's structure checked byte by
// byte, and, where poppler's tools are installed, read back by a real PDF
// reader and compared with what was drawn.
#include "plugin/npdjvu/PdfPrinting.h"
#include "plugin/npdjvu/PdfWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace npdjvu;

namespace {

djvu::RgbImage Gradient(int w, int h) {
    djvu::RgbImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1));
            p[2] = static_cast<std::uint8_t>((x / 24 + y / 24) % 2 ? 200 : 40);
        }
    return image;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

bool HavePoppler() { return std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0; }

std::filesystem::path Scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("npdjvu-pdf-" + std::to_string(::getpid()) + "-" + name);
}

// Reads a binary PPM (P6) as pdftoppm writes it.
djvu::RgbImage ReadPpm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    djvu::RgbImage image(w, h);
    in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    return image;
}

TEST(PdfWriter, CrossReferencePointsAtEveryObjectAndStreamsInflateToTheirContent) {
    std::ostringstream out;
    PdfWriter pdf(out);
    const djvu::RgbImage image = Gradient(37, 21);
    ASSERT_TRUE(pdf.AddPage(image, PdfPlacement{200, 100, 10, 10, 180, 80}, {PdfCaption{"Page (1) \\ \xD0\x96", 10, 92}}));
    ASSERT_TRUE(pdf.AddPage(image, PdfPlacement{}));
    EXPECT_FALSE(pdf.AddPage(djvu::RgbImage{}, PdfPlacement{}));
    ASSERT_TRUE(pdf.Finish());
    const std::string file = out.str();
    ASSERT_EQ(file.rfind("%PDF-1.4\n", 0), 0u);
    ASSERT_EQ(file.substr(file.size() - 6), "%%EOF\n");
    // startxref leads to the table; each entry to its "n 0 obj".
    const size_t start = file.rfind("startxref\n");
    ASSERT_NE(start, std::string::npos);
    const size_t xref = std::stoul(file.substr(start + 10));
    ASSERT_EQ(file.compare(xref, 5, "xref\n"), 0);
    std::istringstream table(file.substr(xref + 5));
    int first = -1, count = 0;
    table >> first >> count;
    ASSERT_EQ(first, 0);
    std::string offset, generation, kind;
    table >> offset >> generation >> kind;
    EXPECT_EQ(kind, "f");
    for (int n = 1; n < count; ++n) {
        table >> offset >> generation >> kind;
        ASSERT_EQ(kind, "n") << n;
        const std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(file.compare(std::stoul(offset), head.size(), head), 0) << "object " << n;
    }
    EXPECT_NE(file.find("/Size " + std::to_string(count)), std::string::npos);
    EXPECT_NE(file.find("/Count 2"), std::string::npos);
    // The first image stream holds the pixels, and the caption is escaped.
    const std::regex imageStream("/Width 37 /Height 21 [^>]*/Length (\\d+)>>\nstream\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(file, m, imageStream));
    const size_t dataAt = static_cast<size_t>(m.position(0) + m.length(0));
    std::vector<std::uint8_t> pixels(image.pixels.size());
    uLongf size = static_cast<uLongf>(pixels.size());
    ASSERT_EQ(uncompress(pixels.data(), &size, reinterpret_cast<const Bytef*>(file.data() + dataAt), std::stoul(m[1])), Z_OK);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image.pixels.begin()));
    EXPECT_EQ(file.compare(dataAt + std::stoul(m[1]), 10, "\nendstream"), 0);
}

TEST(PdfWriter, ARealReaderShowsThePagesAsDrawn) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler's pdfinfo and pdftoppm are not installed";
    const auto path = Scratch("read.pdf");
    const djvu::RgbImage image = Gradient(144, 72);
    {
        std::ofstream out(path, std::ios::binary);
        PdfWriter pdf(out);
        // The image over the whole of a 144 x 72 point page, then a second
        // page holding it at half size in a corner.
        ASSERT_TRUE(pdf.AddPage(image, PdfPlacement{144, 72, 0, 0, 144, 72}, {PdfCaption{"header", 4, 60}}));
        ASSERT_TRUE(pdf.AddPage(image, PdfPlacement{300, 200, 10, 20, 72, 36}));
        ASSERT_TRUE(pdf.Finish());
    }
    const std::string info = RunCommand("pdfinfo '" + path.string() + "' 2>&1");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +144 x 72 pts"))) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    // At 72 dpi one point is one pixel: the first page is the image.
    const auto prefix = Scratch("page");
    RunCommand("pdftoppm -r 72 -f 1 -l 1 -singlefile '" + path.string() + "' '" + prefix.string() + "' 2>&1");
    const djvu::RgbImage shown = ReadPpm(prefix.string() + ".ppm");
    std::filesystem::remove(prefix.string() + ".ppm");
    std::filesystem::remove(path);
    ASSERT_EQ(shown.width, 144);
    ASSERT_EQ(shown.height, 72);
    // Readers resample a little, so the squares' edges are left out and
    // levels may be a few steps off.
    auto nearEdge = [](int v) { return v % 24 < 2 || v % 24 > 21; };
    for (int y = 16; y < 72; ++y)   // below the caption
        for (int x = 0; x < 144; ++x) {
            if (nearEdge(x) || nearEdge(y)) continue;
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(shown.at(x, y)[k], image.at(x, y)[k], 8) << x << "," << y;
        }
}

TEST(PdfPrinting, RangesZoomCodesAndPrinterNames) {
    struct RangeCase {
        int first, last, pages;
        std::optional<std::pair<int, int>> expected;
    };
    const RangeCase ranges[] = {{1, 3, 5, std::pair{0, 2}}, {0, 0, 4, std::pair{0, 3}},   {-7, 99, 3, std::pair{0, 2}},
                                {3, 2, 5, std::nullopt},    {6, 0, 5, std::nullopt},      {1, 1, 0, std::nullopt},
                                {2, -1, 2, std::pair{1, 1}}};
    for (const RangeCase& c : ranges)
        EXPECT_EQ(PrintRange(PrintRequest{c.first, c.last, 0, 0}, c.pages), c.expected) << c.first << ".." << c.last;

    // A page of 8.5 x 11 inches: on A4 fitted and centred, or on paper of
    // its own size with half-inch margins.
    const PdfPlacement fit = PlacePrintedPage(8.5, 11, PrintZoom::FitPage);
    EXPECT_NEAR(fit.pageWidth, 595.28, 0.01);
    EXPECT_NEAR(fit.width / fit.height, 8.5 / 11, 1e-6);
    EXPECT_NEAR(fit.x * 2 + fit.width, fit.pageWidth, 1e-6);
    EXPECT_LE(fit.height, fit.pageHeight - 72 + 1e-6);
    const PdfPlacement wide = PlacePrintedPage(11, 8.5, PrintZoom::FitPage);
    EXPECT_GT(wide.pageWidth, wide.pageHeight);
    const PdfPlacement own = PlacePrintedPage(8.5, 11, PrintZoom::OriginalSize);
    EXPECT_DOUBLE_EQ(own.width, 612);
    EXPECT_DOUBLE_EQ(own.pageHeight, 792 + 72);
    // Absurd sizes stay inside what readers accept.
    const PdfPlacement huge = PlacePrintedPage(1e6, 3, PrintZoom::CurrentZoom);
    EXPECT_LE(huge.pageWidth, 14400 + 1e-6);
    EXPECT_GT(huge.height, 0);

    for (const char* name : {"C:\\out\\book.pdf", "/tmp/x.PDF", "a.Pdf"}) EXPECT_TRUE(IsPdfPrinterName(name)) << name;
    for (const char* name : {"", ".pdf", "HP LaserJet", "book.pdf.txt", "pdf"}) EXPECT_FALSE(IsPdfPrinterName(name)) << name;
}

}  // namespace
