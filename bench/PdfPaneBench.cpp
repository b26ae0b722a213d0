// A 300-page PDF: how long the PDF pane takes to show its first page, next
// to how long the PDF library takes to render that page alone, in one run.
//
//   QT_QPA_PLATFORM=offscreen pdf_pane_bench

#include "platform/fs/HostFileSystem.h"
#include "viewer/qt/LazyDocumentPanes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 300;
const QSize kPane(1000, 897);

struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<platform::HostFileSystem> fs;

    Fixture() {
        path = dir.filePath("book.pdf");
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int i = 0; i < kPages; ++i) {
            if (i > 0) writer.newPage();
            painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), QColor(200, 30, 30));
            painter.drawText(QRect(0, writer.height() / 2, writer.width(), writer.height() / 2), Qt::AlignCenter,
                             QString("Page %1").arg(i + 1));
        }
        painter.end();
        fs = std::make_unique<platform::HostFileSystem>(
            std::vector<platform::DriveEntry>{{'C', dir.path().toStdString(), "BENCH"}});
    }
};

Fixture& Book() {
    static Fixture fixture;
    return fixture;
}

bool RedAtTop(const QImage& image) {
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 8);
    return c.red() > 150 && c.green() < 90;
}

// The library alone: open the document and render page 1 at the pane's width.
void LibraryRendersFirstPage(benchmark::State& state) {
    Fixture& book = Book();
    for (auto _ : state) {
        QPdfDocument document;
        document.load(book.path);
        const QSizeF points = document.pagePointSize(0);
        const QSize size(kPane.width(), static_cast<int>(kPane.width() * points.height() / points.width()));
        QImage page = document.render(0, size);
        if (!RedAtTop(page)) state.SkipWithError("page 1 did not render");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(LibraryRendersFirstPage)->Unit(benchmark::kMillisecond);

// The pane as the viewer uses it: the pane is on screen (made with the first
// document, as in the viewer); selecting the document loads it and paints
// until page 1 shows.
void PaneShowsFirstPage(benchmark::State& state) {
    Fixture& book = Book();
    viewer::qt::LazyPdfControl pdf(*book.fs);
    pdf.Widget()->resize(kPane);
    pdf.Widget()->show();
    for (auto _ : state) {
        if (!pdf.LoadFile("C:\\book.pdf")) state.SkipWithError("the pane did not load the file");
        bool shown = false;
        for (int tries = 0; tries < 10000 && !shown; ++tries) {
            QCoreApplication::processEvents();
            shown = RedAtTop(pdf.Widget()->grab().toImage());
        }
        if (!shown) state.SkipWithError("page 1 did not show");
    }
}
BENCHMARK(PaneShowsFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    viewer::qt::PrepareDocumentEngines();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
