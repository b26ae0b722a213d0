// viewer: the file viewer's main window; built a second time as
// viewer-reduced, the smaller program.
//
//   viewer [--quit-after MILLISECONDS [--screenshot FILE.png]] [--report-message-boxes] [--no-sound]
//
// --quit-after ends the program after the given time, also while a message
// box is open: for smoke runs on machines without a user. --screenshot saves
// a picture of the main window just before. --report-message-boxes writes a
// line naming each message box on standard error. --no-sound plays audio and
// video without opening a sound device.

#include "viewer/qt/LazyDocumentPanes.h"
#include "viewer/qt/ViewerApp.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    viewer::qt::PrepareDocumentEngines();
    QApplication app(argc, argv);
#ifdef VIEWER_REDUCED
    // The smaller program built from the same sources.
    constexpr const char* kProgram = "viewer-reduced";
#else
    constexpr const char* kProgram = "viewer";
#endif
    QApplication::setApplicationName(kProgram);

    int quitAfter = -1;
    QString screenshot;
    viewer::qt::ViewerOptions options;
    options.readFoldersAhead = true;
    options.preloadMedia = true;
#ifdef VIEWER_REDUCED
    options.edition = viewer::Edition::Reduced;
#endif
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            try {
                quitAfter = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                quitAfter = -1;
            }
            if (quitAfter < 0) {
                std::fprintf(stderr, "%s: --quit-after needs a number of milliseconds\n", kProgram);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--report-message-boxes") == 0) {
            options.reportMessageBoxes = true;
        } else if (std::strcmp(argv[i], "--no-sound") == 0) {
            options.silent = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--quit-after MILLISECONDS [--screenshot FILE.png]] [--report-message-boxes] "
                         "[--no-sound]\n",
                         kProgram);
            return 2;
        }
    }

    if (!screenshot.isEmpty() && quitAfter < 0) {
        std::fprintf(stderr, "%s: --screenshot needs --quit-after\n", kProgram);
        return 2;
    }

    viewer::qt::ViewerApp viewer(std::move(options));
    bool quitRequested = false;
    int status = 0;
    if (quitAfter >= 0) {
        // exit() leaves every running event loop, a modal box's included.
        QTimer::singleShot(quitAfter, &app, [&] {
            quitRequested = true;
            if (!screenshot.isEmpty() && !viewer.Window().grab().save(screenshot)) {
                std::fprintf(stderr, "%s: cannot write %s\n", kProgram, screenshot.toLocal8Bit().constData());
                status = 1;
            }
            QCoreApplication::exit(status);
        });
    }

    viewer.Start();
    if (quitRequested || viewer.Ended()) return status;
    return QApplication::exec();
}
