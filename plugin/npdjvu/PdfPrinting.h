#pragma once
// Printing a range of pages into a PDF file: the paper each page gets for
// the zoom code the control sends, the resolution pages are rendered at,
// and the header and footer lines the option bits ask for.

#include <functional>
#include <optional>
#include <string>

#include "plugin/djvu/Error.h"
#include "plugin/djvu/Image.h"
#include "plugin/npdjvu/PdfWriter.h"

namespace npdjvu {

// How pages are sized on paper, as the control codes it.
enum class PrintZoom : std::int32_t { FitPage = 0, OriginalSize = 1, CurrentZoom = 2 };

// Option bits of a print request.
inline constexpr std::int32_t kPrintAnnotations = 1;
inline constexpr std::int32_t kPrintHeader = 2;
inline constexpr std::int32_t kPrintFooter = 4;

// The finest resolution a page is printed at, dots per inch.
inline constexpr int kPrintDpi = 300;

struct PrintRequest {
    int firstPage = 1;   // 1-based, as the control passes them; out-of-range ends are clamped
    int lastPage = 0;    // 0 or less: to the last page
    std::int32_t zoomCode = 0;
    std::int32_t options = 0;
};

// One page as printed: the rendering and how large it is on paper, in
// inches (before fitting).
struct PrintedPage {
    djvu::RgbImage image;
    double widthInches = 0;
    double heightInches = 0;
};

// Renders page `index` (0-based) for printing at `scale` of its pixels;
// the error says why it cannot be.
using PrintRenderer = std::function<djvu::Result<PrintedPage>(int index)>;

// True when the printer name is a path of a PDF file to print into.
bool IsPdfPrinterName(const std::string& printerName);

// The 0-based range [first, last] a request covers in a document of
// `pageCount` pages, or nothing when it covers none.
std::optional<std::pair<int, int>> PrintRange(const PrintRequest& request, int pageCount);

// Where a page of the given printed size sits on its paper for a zoom code:
// A4 with the page fitted and centred, or paper of the page's own size.
PdfPlacement PlacePrintedPage(double widthInches, double heightInches, PrintZoom zoom);

// Writes the pages into `path` (replacing it only when all went well).
// Answers the error, if any.
std::optional<std::string> PrintToPdf(const std::string& path, const PrintRequest& request, int pageCount,
                                      const PrintRenderer& render);

}  // namespace npdjvu
