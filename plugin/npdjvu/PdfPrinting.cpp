/*
 * Works out which pages a print request covers and the paper and position each page gets, then
 * writes the pages one by one through a PdfWriter into the target file. PrintToPdf calls
 * PrintRange, then for each page the renderer, PlacePrintedPage and AddPage, and finally Finish.
 * The first failure stops it with a message.
 */
#include "plugin/npdjvu/PdfPrinting.h"

#include <algorithm>

#include "kernel/AsciiCase.h"
#include "plugin/npdjvu/FileReplacement.h"

namespace npdjvu {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kA4Width = 595.28, kA4Height = 841.89;
constexpr double kMargin = 36;   // half an inch, room for the header and footer lines

}  // namespace

bool IsPdfPrinterName(const std::string& printerName) {
    // The name must be longer than four characters, so a bare ".pdf" is not taken as a path; the
    // extension matches in any ASCII case.
    return printerName.size() > 4 &&
           kernel::EqualsIgnoreAsciiCase(std::string_view(printerName).substr(printerName.size() - 4), ".pdf");
}

std::optional<std::pair<int, int>> PrintRange(const PrintRequest& request, int pageCount) {
    if (pageCount <= 0) return std::nullopt;
    const int first = std::max(1, request.firstPage);
    // Example: first 0 and last 99 in ten pages give first 1 and last 10, answered as 0 to 9; a
    // first page of 12 gives first > last and no range.
    const int last = request.lastPage <= 0 ? pageCount : std::min(request.lastPage, pageCount);
    if (first > last) return std::nullopt;
    return std::pair{first - 1, last - 1};
}

PdfPlacement PlacePrintedPage(double widthInches, double heightInches, PrintZoom zoom) {
    // Sizes are floored at a hundredth of an inch so the fit below never divides by zero.
    const double w = std::max(widthInches, 0.01) * kPointsPerInch, h = std::max(heightInches, 0.01) * kPointsPerInch;
    PdfPlacement p;
    if (zoom == PrintZoom::FitPage) {
        // A4 turned to the page's orientation, the page as large as fits.
        const bool landscape = w > h;
        p.pageWidth = landscape ? kA4Height : kA4Width;
        p.pageHeight = landscape ? kA4Width : kA4Height;
        // Example: an 8.5 by 11 inch page is 612 by 792 points. The fit is min(523.28/612,
        // 769.89/792), about 0.855, which gives 523.28 by 677.18 points, centred at x 36 and y
        // about 82.35.
        const double fit = std::min((p.pageWidth - 2 * kMargin) / w, (p.pageHeight - 2 * kMargin) / h);
        p.width = w * fit;
        p.height = h * fit;
        p.x = (p.pageWidth - p.width) / 2;
        p.y = (p.pageHeight - p.height) / 2;
        return p;
    }
    // Paper of the page's size plus the margins; PDF readers accept pages
    // up to 200 inches a side.
    const double limit = 14400 - 2 * kMargin;
    // The factor only shrinks, never enlarges, and is the same for both axes so the page keeps its
    // shape.
    const double shrink = std::min({1.0, limit / w, limit / h});
    p.width = w * shrink;
    p.height = h * shrink;
    p.pageWidth = p.width + 2 * kMargin;
    p.pageHeight = p.height + 2 * kMargin;
    p.x = kMargin;
    p.y = kMargin;
    return p;
}

std::optional<std::string> PrintToPdf(const std::string& path, const PrintRequest& request, int pageCount,
                                      const PrintRenderer& render) {
    const auto range = PrintRange(request, pageCount);
    if (!range) return std::string("there are no pages to print in the range asked for");
    // Any code other than 1 or 2 is taken as FitPage. CurrentZoom ends up placed like
    // OriginalSize, since PlacePrintedPage treats every zoom other than FitPage alike.
    const PrintZoom zoom = request.zoomCode == 1   ? PrintZoom::OriginalSize
                           : request.zoomCode == 2 ? PrintZoom::CurrentZoom
                                                   : PrintZoom::FitPage;
    return ReplaceFile(path, [&](std::ostream& out) -> std::optional<std::string> {
        PdfWriter pdf(out);
        for (int index = range->first; index <= range->second; ++index) {
            auto page = render(index);
            if (!page.ok()) return "page " + std::to_string(index + 1) + " cannot be printed: " + page.error().describe();
            const PdfPlacement place = PlacePrintedPage(page->widthInches, page->heightInches, zoom);
            std::vector<PdfCaption> captions;
            const std::string number = "Page " + std::to_string(index + 1) + " of " + std::to_string(pageCount);
            // The header sits in the top margin and the footer in the bottom one, both starting at
            // the image's left edge. PDF y counts up from the bottom.
            if (request.options & kPrintHeader) captions.push_back(PdfCaption{number, place.x, place.pageHeight - kMargin / 2 - 3});
            if (request.options & kPrintFooter) captions.push_back(PdfCaption{number, place.x, kMargin / 2 - 3});
            if (!pdf.AddPage(page->image, place, captions)) return std::string("not enough memory to compress page ") + std::to_string(index + 1);
        }
        if (!pdf.Finish()) return std::string("cannot write ") + path;
        return std::nullopt;
    });
}

}  // namespace npdjvu
