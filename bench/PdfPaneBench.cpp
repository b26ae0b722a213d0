// A 300-page PDF: how long the PDF pane takes from being told the file to
// page 1 on screen, next to how long the PDF library takes to open the file
// and render that page alone at the pane's width. Both run in alternation in
// one process, in several rounds; each round prints the medians of the wall
// clock and of the process's CPU time (the library and Qt use helper
// threads) and their ratios.
//
//   QT_QPA_PLATFORM=offscreen pdf_pane_bench [pairs per round] [rounds]
//
// "On screen" is read back from the window's own pixels (the screen's copy
// of the window, a few pixels only), so nothing is painted twice to check.

#include "bench/SideBySide.h"
#include "platform/fs/HostFileSystem.h"
#include "viewer/qt/LazyDocumentPanes.h"

#include <QApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kPages = 300;
const QSize kPane(1000, 897);
const QColor kRed(200, 30, 30);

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
            painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), kRed);
            painter.drawText(QRect(0, writer.height() / 2, writer.width(), writer.height() / 2), Qt::AlignCenter,
                             QString("Page %1").arg(i + 1));
        }
        painter.end();
        fs = std::make_unique<platform::HostFileSystem>(
            std::vector<platform::DriveEntry>{{'C', dir.path().toStdString(), "BENCH"}});
    }
};

bool IsRed(QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Sample {
    double wall = 0;
    double cpu = 0;
};

Sample Measure(const std::function<void()>& work) {
    const double cpu = ProcessCpuMs();
    const double wall = bench::Milliseconds(work);
    return {wall, ProcessCpuMs() - cpu};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    viewer::qt::PrepareDocumentEngines();
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    Fixture book;
    viewer::qt::LazyPdfControl pdf(*book.fs);
    QWidget* pane = pdf.Widget();
    pane->resize(kPane);
    pane->show();
    QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Page 1's upper half is red: a pixel in the middle of it, as the screen
    // shows the pane.
    const QPoint probe(kPane.width() / 2, 120);
    auto redOnScreen = [&] {
        const QImage pixel = screen->grabWindow(pane->winId(), probe.x(), probe.y(), 1, 1).toImage();
        return !pixel.isNull() && IsRed(pixel.pixelColor(0, 0));
    };
    bool failed = false;

    // The library alone: open the document and render page 1 at the pane's
    // width (the pane's own width less its margins is smaller, so this is
    // not the lighter of the two).
    auto library = [&] {
        QPdfDocument document;
        document.load(book.path);
        const QSizeF points = document.pagePointSize(0);
        const QSize size(kPane.width(), static_cast<int>(kPane.width() * points.height() / points.width()));
        const QImage page = document.render(0, size);
        if (page.isNull() || !IsRed(page.pixelColor(page.width() / 2, 120))) failed = true;
    };
    // The pane as the viewer uses it (already on screen, made with the first
    // document): the file is chosen, and events run until page 1 shows.
    auto paneShows = [&] {
        if (!pdf.LoadFile("C:\\book.pdf")) failed = true;
        bool shown = false;
        for (int tries = 0; tries < 1000 && !shown; ++tries) {
            QCoreApplication::processEvents();
            shown = redOnScreen();
        }
        if (!shown) failed = true;
    };
    // Between runs the pane is emptied and painted, so that the next run
    // starts from a pane that does not show the page.
    auto empty = [&] {
        pdf.LoadFile("C:\\missing.pdf");
        for (int tries = 0; tries < 1000 && redOnScreen(); ++tries) QCoreApplication::processEvents();
        if (redOnScreen()) failed = true;
    };

    empty();
    paneShows();
    library();
    std::printf("%d pages, pane %dx%d, %d pairs a round (medians)\n", kPages, kPane.width(), kPane.height(), pairs);
    std::printf("%-6s %12s %12s %7s   %12s %12s %7s\n", "round", "pane wall", "library wall", "ratio", "pane CPU",
                "library CPU", "ratio");
    std::vector<double> wallRatios, cpuRatios;
    for (int round = 1; round <= rounds; ++round) {
        std::vector<double> paneWall, paneCpu, libWall, libCpu;
        for (int i = 0; i < pairs; ++i) {
            empty();
            const Sample p = Measure(paneShows);
            const Sample l = Measure(library);
            paneWall.push_back(p.wall);
            paneCpu.push_back(p.cpu);
            libWall.push_back(l.wall);
            libCpu.push_back(l.cpu);
        }
        const double pw = bench::Median(paneWall), lw = bench::Median(libWall);
        const double pc = bench::Median(paneCpu), lc = bench::Median(libCpu);
        wallRatios.push_back(pw / lw);
        cpuRatios.push_back(pc / lc);
        std::printf("%-6d %9.2f ms %9.2f ms %7.2f   %9.2f ms %9.2f ms %7.2f\n", round, pw, lw, pw / lw, pc, lc, pc / lc);
        std::fflush(stdout);
    }
    std::printf("median ratio over the rounds: wall %.2f, CPU %.2f (goal: about 1)\n", bench::Median(wallRatios),
                bench::Median(cpuRatios));
    if (failed) {
        std::printf("FAILED: a run did not show or render page 1\n");
        return 1;
    }
    return 0;
}
