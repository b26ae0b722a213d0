/*
 * Draws the source picture stretched into a white canvas of the requested size and writes the
 * canvas as a BMP through the file system. The size is checked against the shared limits before
 * any memory is taken.
 */
#include "platform/ui/QtPictureDrawing.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace platform::ui {
namespace {

// 256 MiB, the most bytes read from a source picture.
constexpr std::size_t kLargestPicture = std::size_t{256} << 20;

// Limits each side and the area; 8192 x 8192 is exactly 64 Mi pixels and fits, while 16384 x 16384
// has both sides allowed but four times too many pixels.
bool CanvasFits(int width, int height) {
    return width > 0 && height > 0 && width <= kLargestCanvasSide && height <= kLargestCanvasSide &&
           static_cast<long long>(width) * height <= kLargestCanvasPixels;
}

}  // namespace

FsStatus QtPictureDrawing::SaveBmp(const PaintedPicture& painting, int width, int height, std::string_view target) {
    if (!CanvasFits(width, height)) return {FsError::InvalidName};
    QImage canvas(width, height, QImage::Format_RGB888);
    if (canvas.isNull()) return {FsError::Other};
    canvas.fill(Qt::white);
    // Without a named source and a rectangle of positive size, a blank white canvas is saved.
    if (!painting.source.empty() && painting.width > 0 && painting.height > 0) {
        std::optional<std::string> bytes = fs_.ReadHead(painting.source, kLargestPicture);
        if (!bytes) return {FsError::FileNotFound};
        // fromRawData does not copy, so `bytes` must outlive `data` and the reader; both end with
        // this block.
        QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        // Orientation stored in the file is ignored, so the picture is drawn as its pixels lie.
        reader.setAutoTransform(false);
        const QImage picture = reader.read();
        if (picture.isNull()) return {FsError::FileNotFound};
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(painting.left, painting.top, painting.width, painting.height), picture);
    }
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    // Qt writes 24-bit pixels as BGR rows bottom-up, the layout every
    // Windows program reads.
    if (!canvas.save(&out, "BMP")) return {FsError::Other};
    // A write failure comes back as the file system's own status.
    return fs_.WriteAll(target, std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())));
}

}  // namespace platform::ui
