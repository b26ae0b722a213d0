#include "viewer/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace viewer::qt {

void QtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

void QtClipboard::SetText(const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }

std::string QtClipboard::GetText() const { return QGuiApplication::clipboard()->text().toStdString(); }

bool QtClipboard::SetPicture(const std::string& hostPath) {
    QImage image(QString::fromStdString(hostPath));
    if (image.isNull()) return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

}  // namespace viewer::qt
