#pragma once
// One QApplication for every test of the binary, on the offscreen platform
// unless the environment names another (such as xcb under Xvfb).

#include "viewer/qt/LazyDocumentPanes.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace viewer::qt::testing {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "viewer-qt-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The program registers its DjVu control at start: never in the user's own registry.
        if (qEnvironmentVariableIsEmpty("VELLORA_REGISTRY"))
            qputenv("VELLORA_REGISTRY", QByteArray("/tmp/viewer-qt-test-registry-") + QByteArray::number(QCoreApplication::applicationPid()) + ".txt");
        PrepareDocumentEngines();
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A base for fixtures whose members are widgets: the application exists
// before any member is made.
struct WithApp {
    WithApp() { TestApp(); }
};

// Makes the line of a list whose text is TEXT current, as a click does, and
// with OPEN presses Return on it, as a user opening a folder does.
inline void Choose(QListWidget* list, const QString& text, bool open) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().trimmed() != text) continue;
        list->setCurrentRow(i);
        if (open) QTest::keyClick(list, Qt::Key_Return);
        return;
    }
    ADD_FAILURE() << "no " << text.toStdString();
}

}  // namespace viewer::qt::testing
