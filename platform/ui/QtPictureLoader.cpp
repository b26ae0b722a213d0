#include "platform/ui/QtPictureLoader.h"

#include <QImageReader>
#include <QString>

#include <fstream>

namespace platform::ui {
namespace {

// Enough for the placeable header and the first records of a metafile.
constexpr std::size_t kWmfProbeBytes = 64 * 1024;

std::string ReadHead(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

std::optional<PictureProbe> QtPictureLoader::Probe(const std::filesystem::path& hostFile) const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(hostFile, ec)) return std::nullopt;

    // Metafiles are recognised by their content, whatever the name says.
    if (std::optional<PictureProbe> wmf = ProbeWmf(ReadHead(hostFile, kWmfProbeBytes))) return wmf;

    QImageReader reader(QString::fromStdString(hostFile.string()));
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return std::nullopt;
    QSize size = reader.size();
    if (!size.isValid()) {
        // Some readers only know the size after decoding.
        QImage image = reader.read();
        if (image.isNull()) return std::nullopt;
        size = image.size();
    }
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return PictureProbe{reader.format().toLower().toStdString(), size.width(), size.height()};
}

}  // namespace platform::ui
