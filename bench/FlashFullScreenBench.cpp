// A Flash movie playing in the pane is shown full screen as the viewer does
// it: a window over the screen gets a Flash player of its own, is told the
// movie, and the pane's movie is unloaded. Measured: from the window's
// making to the movie's first frame in it, next to a new player started in
// a new window of the same size while the pane plays (the way a full-screen
// window without a player to take over starts). Rounds alternate the two;
// the medians and their ratio are printed.
//
//   QT_QPA_PLATFORM=offscreen flash_full_screen_bench [rounds]
//
// Needs the Flash player the build fetches; without it there is nothing to
// measure and the program says so.

#include "bench/SideBySide.h"
#include "platform/fs/HostFileSystem.h"
#include "tests/support/SampleSwf.h"
#include "viewer/qt/DocumentModule.h"
#include "viewer/qt/LazyDocumentPanes.h"
#include "viewer/qt/QtFlashPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

const QColor kRed(220, 20, 20);

bool IsRed(QColor c) { return c.red() > 170 && c.green() < 80 && c.blue() < 80; }

// Whether the middle of the window (the middle of the movie's red
// rectangle) is red, looked at every 10 ms from a running event loop; the
// milliseconds until it was, or -1 after `timeoutMs`.
double MsUntilRed(QWidget* window, const QElapsedTimer& since, int timeoutMs = 60000) {
    auto red = [&] {
        const QImage image = window->grab().toImage();
        return !image.isNull() && IsRed(image.pixelColor(image.width() / 2, image.height() / 2));
    };
    QEventLoop loop;
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (red()) {
            shown = true;
            loop.quit();
        } else if (since.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    poll.start(10);
    loop.exec();
    return shown ? static_cast<double>(since.nsecsElapsed()) / 1e6 : -1;
}

// A window over the screen holding `content`.
std::unique_ptr<QWidget> FullScreenWindow(QWidget* content) {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    window->show();
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    viewer::qt::PrepareDocumentEngines();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (viewer::qt::FlashPlayerFolder().isEmpty()) {
        std::printf("no Flash player in this build (npm was missing): nothing to measure\n");
        return 0;
    }
    viewer::qt::SetDocumentSound(false);

    QTemporaryDir dir;
    {
        std::ofstream out(dir.filePath("movie.swf").toStdString(), std::ios::binary);
        out << testsupport::MakeSwf(200, 150, 0x1E3CC8, {{50, 40, 100, 70, 0xDC1414}});
    }
    platform::HostFileSystem fs(std::vector<platform::DriveEntry>{{'C', dir.path().toStdString(), "BENCH"}});
    const std::string movie = "C:\\movie.swf";

    viewer::qt::QtFlashPlayer pane(fs);
    pane.Widget()->resize(1000, 897);
    pane.Widget()->show();
    bool failed = false;
    auto playInPane = [&] {
        QElapsedTimer since;
        since.start();
        if (!pane.SetMovie(movie) || MsUntilRed(pane.Widget(), since) < 0) failed = true;
    };

    // As the viewer's full-screen window does it.
    auto fullScreen = [&] {
        QElapsedTimer since;
        since.start();
        auto player = std::make_unique<viewer::qt::QtFlashPlayer>(fs);
        std::unique_ptr<QWidget> window = FullScreenWindow(player->Widget());
        player->SetMovie(movie);
        pane.SetMovie("0");
        const double ms = MsUntilRed(window.get(), since);
        player.reset();
        window.reset();
        return ms;
    };
    // A new player of its own in a new window, the pane's movie unloaded
    // once it shows.
    auto newPlayer = [&] {
        QElapsedTimer since;
        since.start();
        auto frame = new QWidget;
        std::unique_ptr<QWidget> window = FullScreenWindow(frame);
        std::unique_ptr<viewer::qt::IFlashMovie> player = viewer::qt::MakeFlashMovie(frame);
        if (!player) return -1.0;
        player->Play(*fs.ToHost(movie));
        const double ms = MsUntilRed(window.get(), since);
        pane.SetMovie("0");
        player.reset();
        window.reset();
        return ms;
    };

    // The web engine's first start is not what is measured.
    playInPane();
    std::printf("first frame of the full-screen window (ms, wall clock), %d rounds\n", rounds);
    std::printf("%-6s %14s %14s %7s\n", "round", "full screen", "new player", "ratio");
    std::vector<double> ours, fresh;
    for (int round = 1; round <= rounds; ++round) {
        playInPane();
        const double a = fullScreen();
        playInPane();
        const double b = newPlayer();
        if (a < 0 || b < 0) failed = true;
        ours.push_back(a);
        fresh.push_back(b);
        std::printf("%-6d %11.1f ms %11.1f ms %7.3f\n", round, a, b, b > 0 ? a / b : 0);
        std::fflush(stdout);
    }
    const double a = bench::Median(ours), b = bench::Median(fresh);
    std::printf("median %11.1f ms %11.1f ms %7.3f\n", a, b, b > 0 ? a / b : 0);
    if (failed) {
        std::printf("FAILED: a movie did not show\n");
        return 1;
    }
    return 0;
}
