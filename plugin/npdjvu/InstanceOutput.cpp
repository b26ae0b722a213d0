// What an instance writes out: the document, a page as a picture, pages
// printed into a PDF file or on a printer of the system. Every failure goes
// to the error callback, and a file that cannot be written whole is not
// left half written.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "kernel/AsciiCase.h"
#include "platform/system/PrintService.h"
#include "plugin/djvutool/ImageFiles.h"
#include "plugin/npdjvu/BmpFile.h"
#include "plugin/npdjvu/DocumentBundler.h"
#include "plugin/npdjvu/FileReplacement.h"
#include "plugin/npdjvu/Instance.h"
#include "plugin/npdjvu/PdfPrinting.h"

namespace npdjvu {

namespace {

bool EndsWith(const std::string& text, std::string_view ending) {
    return text.size() >= ending.size() &&
           kernel::EqualsIgnoreAsciiCase(std::string_view(text).substr(text.size() - ending.size()), ending);
}

// A new empty file for a print job in the temporary folder.
std::optional<std::string> TemporaryPdfFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/npdjvu-print-XXXXXX.pdf";
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return name;
}

// The name a print job shows in the printer's queue: the document's file
// name.
std::string JobTitle(std::string_view url) {
    url = url.substr(0, url.find('?'));
    const std::size_t slash = url.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    return name.empty() ? std::string("DjVu document") : std::string(name);
}

}  // namespace

void Instance::SaveDocument(const char* path) {
    if (!path || !*path) {
        Error("the document cannot be saved without a file name");
        return;
    }
    if (!document_ || document_->BytesInOrder() == 0) {
        Error("there is no document to save yet");
        return;
    }
    const auto target = HostPathOf(path);
    if (!target) {
        Error(std::string("the document cannot be saved to ") + path + ": no drive holds it");
        return;
    }
    const djvu::Document& decoder = document_->Decoder();
    if (!document_->ArrivedWhole()) {
        Error("the document has not arrived completely; it is not saved");
        return;
    }
    const std::vector<std::uint8_t>& bytes = decoder.bytes();
    if (decoder.kind() == djvu::Document::Kind::Indirect) {
        // A document of separate files is saved as one bundled file: its
        // component files are read from beside its index file, or taken
        // from those that arrived from its server.
        const auto folder = LocalFolderOf(url_);
        if (!folder && !fetcher_) {
            Error("the document is made of separate files on a server it cannot be fetched from; it is not saved");
            return;
        }
        const ComponentReader read = folder ? FolderComponentReader(*folder) : fetcher_->Reader();
        if (auto error = ReplaceFile(*target, [&](std::ostream& out) {
                return WriteBundle(out, bytes, decoder.components(), read);
            }))
            Error("the document is not saved: " + *error);
        return;
    }
    if (auto error = ReplaceFile(*target, [&](std::ostream& out) -> std::optional<std::string> {
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return std::nullopt;
        }))
        Error("the document is not saved: " + *error);
}

void Instance::ExportPage(const char* path) {
    if (!path || !*path) {
        Error("the page cannot be exported without a file name");
        return;
    }
    const std::string name = path;
    const bool png = EndsWith(name, ".png"), ppm = EndsWith(name, ".ppm"), bmp = EndsWith(name, ".bmp");
    if (!png && !ppm && !bmp) {
        Error("cannot export the page to " + name + ": the name must end in .bmp, .png or .ppm");
        return;
    }
    const auto target = HostPathOf(name);
    if (!target) {
        Error("cannot export the page to " + name + ": no drive holds it");
        return;
    }
    auto image = RenderCurrentPage();
    if (!image) {
        Error("there is no page to export yet");
        return;
    }
    std::optional<std::string> error;
    if (png || ppm) {
        // The PNG and PPM writer makes its own file, picking the format by
        // the ending; it writes a scratch name too, so a failure leaves the
        // old file alone.
        const std::string scratch = *target + ".part" + (png ? ".png" : ".ppm");
        std::string message;
        if (!djvu::writeImageFile(*image, scratch, message)) {
            std::remove(scratch.c_str());
            error = message;
        } else if (std::rename(scratch.c_str(), target->c_str()) != 0) {
            std::remove(scratch.c_str());
            error = "cannot replace " + name;
        }
    } else {
        error = ReplaceFile(*target, [&](std::ostream& out) -> std::optional<std::string> {
            if (!WriteBmp(out, *image)) return std::string("the picture is too large for a BMP file");
            return std::nullopt;
        });
    }
    if (error) Error("cannot export the page to " + name + ": " + *error);
}

void Instance::Print(std::int32_t firstPage, std::int32_t lastPage, std::int32_t zoomCode, const char* printerName,
                     std::int32_t options) {
    const std::string printer = printerName ? printerName : "";
    if (!document_ || PageCount() == 0) {
        Error("there is no document to print yet");
        return;
    }
    PrintRequest request{firstPage, lastPage, zoomCode, options};
    const ViewSettings settings = settings_;
    auto render = [&](int index) -> djvu::Result<PrintedPage> {
        if (!document_->PageReady(index))
            return djvu::Error{"", 0, "its bytes have not arrived", djvu::ErrorKind::NotAvailableYet};
        auto page = document_->Page(index);
        if (!page.ok()) return page.error();
        const djvu::PageInfo& info = (*page)->info();
        const double dpi = info.dpi > 0 ? info.dpi : 300;
        // Printed size: the page's own, or as large as the screen shows it.
        double magnification = 1;
        if (zoomCode == static_cast<std::int32_t>(PrintZoom::CurrentZoom)) {
            const double screenScale = PageScale(pages_, index, settings, width_, height_);
            magnification = screenScale * dpi / kScreenDpi;
        }
        djvu::RenderOptions options;
        options.scale = std::min(1.0, kPrintDpi * std::max(magnification, 0.01) / dpi);
        options.mode = settings.mode;
        options.rotation = DecoderRotation(settings.rotation);
        options.displayGamma = settings.displayGamma;
        options.partial = true;
        auto copy = (*page)->freshCopy();
        auto image = copy->render(options);
        if (!image.ok()) return image.error();
        auto [w, h] = copy->renderSize(1.0, options.rotation);
        PrintedPage printed{std::move(*image), w / dpi * magnification, h / dpi * magnification};
        return printed;
    };
    if (IsPdfPrinterName(printer)) {
        const auto target = HostPathOf(printer);
        std::optional<std::string> error = target ? PrintToPdf(*target, request, PageCount(), render)
                                                  : std::optional<std::string>("no drive holds it");
        if (error) Error("printing into " + printer + " failed: " + *error);
        return;
    }
    // A printer of the system (none named: the default one) is given the
    // pages as a PDF file made in the temporary folder, which the print
    // service takes before it returns.
    const std::string where = printer.empty() ? std::string("the default printer") : "\"" + printer + "\"";
    const std::optional<std::string> scratch = TemporaryPdfFile();
    if (!scratch) {
        Error("printing to " + where + " failed: no temporary file can be made");
        return;
    }
    std::optional<std::string> error = PrintToPdf(*scratch, request, PageCount(), render);
    if (!error) error = platform::PrintService().PrintPdf(printer, *scratch, JobTitle(url_));
    std::remove(scratch->c_str());
    if (error) Error("printing to " + where + " failed: " + *error);
}

}  // namespace npdjvu
