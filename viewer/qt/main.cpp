// viewer: the file viewer's main window.
//
//   viewer [--quit-after MILLISECONDS]
//
// --quit-after ends the program after the given time, also while a message
// box is open: for smoke runs and screenshots on machines without a user.

#include "viewer/qt/ViewerApp.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("viewer");

    int quitAfter = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            try {
                quitAfter = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                quitAfter = -1;
            }
            if (quitAfter < 0) {
                std::fprintf(stderr, "viewer: --quit-after needs a number of milliseconds\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: viewer [--quit-after MILLISECONDS]\n");
            return 2;
        }
    }

    bool quitRequested = false;
    if (quitAfter >= 0) {
        // exit() leaves every running event loop, a modal box's included.
        QTimer::singleShot(quitAfter, &app, [&quitRequested] {
            quitRequested = true;
            QCoreApplication::exit(0);
        });
    }

    viewer::qt::ViewerApp viewer;
    viewer.Start();
    if (quitRequested || viewer.Ended()) return 0;
    return QApplication::exec();
}
