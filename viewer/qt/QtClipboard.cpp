/*
 * Puts text, image files and in-memory bitmaps on the application's Qt clipboard and reads text
 * back from it. Each call goes straight to QGuiApplication::clipboard(), so nothing is kept
 * between calls.
 */
#include "viewer/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace viewer::qt {

void QtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

void QtClipboard::SetText(const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }

std::string QtClipboard::GetText() const { return QGuiApplication::clipboard()->text().toStdString(); }

// The file at hostPath is decoded by QImage. A missing or undecodable file gives a null image,
// returns false and leaves the clipboard as it was.
bool QtClipboard::SetPicture(const std::string& hostPath) {
    QImage image(QString::fromStdString(hostPath));
    if (image.isNull()) return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

bool QtClipboard::SetBitmap(const platform::ui::Bitmap& bitmap) {
    if (!bitmap.Valid()) return false;
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The alpha byte is forced to 0xFF, as Format_RGB32 expects, so 0x00336699 from At becomes
        // 0xFF336699.
        for (int x = 0; x < bitmap.width; ++x) row[x] = 0xFF000000u | bitmap.At(x, y);
    }
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

}  // namespace viewer::qt
