#include "platform/ui/QtPictureLoader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace platform::ui {
namespace {

// Enough for the placeable header and the first records of a metafile.
constexpr std::size_t kWmfProbeBytes = 64 * 1024;
// The headers of the formats the readers know lie in the first bytes of a
// file; only a reader that must decode to learn the size needs the whole.
constexpr std::size_t kHeadBytes = 1 << 20;
// A picture file larger than this is not decoded just to learn its size.
constexpr std::size_t kLargestPicture = std::size_t{256} << 20;

// The size the readers find in the bytes: from the header alone, or by
// decoding when `decode` allows it.
std::optional<PictureProbe> ProbeWithQt(std::string_view bytes, bool decode) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return std::nullopt;
    QSize size = reader.size();
    if (!size.isValid()) {
        if (!decode) return std::nullopt;
        // Some readers only know the size after decoding.
        QImage image = reader.read();
        if (image.isNull()) return std::nullopt;
        size = image.size();
    }
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return PictureProbe{reader.format().toLower().toStdString(), size.width(), size.height()};
}

}  // namespace

std::optional<PictureProbe> QtPictureLoader::ProbeBytes(std::string_view bytes) const {
    // Metafiles are recognised by their content, whatever the name says.
    if (std::optional<PictureProbe> wmf = ProbeWmf(bytes.substr(0, kWmfProbeBytes))) return wmf;
    return ProbeWithQt(bytes, true);
}

std::optional<PictureProbe> QtPictureLoader::Probe(std::string_view windowsPath) const {
    std::optional<std::string> head = fs_.ReadHead(windowsPath, kHeadBytes);
    if (!head) return std::nullopt;
    if (std::optional<PictureProbe> wmf = ProbeWmf(std::string_view(*head).substr(0, kWmfProbeBytes))) return wmf;
    const bool whole = head->size() < kHeadBytes;
    if (std::optional<PictureProbe> probe = ProbeWithQt(*head, whole)) return probe;
    if (whole) return std::nullopt;
    std::optional<std::string> bytes = fs_.ReadHead(windowsPath, kLargestPicture);
    if (!bytes) return std::nullopt;
    return ProbeWithQt(*bytes, true);
}

}  // namespace platform::ui
