/*
 * Reads picture files through the program's file system and shows them in a QLabel, decoding each
 * at the size it will be shown. A small picture is decoded at once on the window's thread. A large
 * one waits on a zero-interval single-shot timer, then goes to a one-thread pool. The atomic
 * counter wanted_ is raised by each new request, so a decode or result whose count no longer
 * matches is dropped. Results come back to the window's thread through a queued call, which also
 * clears decoding_.
 */
#include "viewer/qt/PictureView.h"

#include "platform/ui/PictureLoader.h"
#include "platform/ui/WmfRenderer.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimer>

namespace viewer::qt {
namespace {

// A picture larger than this is not shown.
constexpr std::size_t kLargestPicture = std::size_t{256} << 20;

}  // namespace

// An empty path gives a null image without touching the file system, and a failed read gives one
// too.
QImage ReadPicture(const platform::IFileSystem& fs, const std::string& windowsPath, QSize size) {
    if (windowsPath.empty()) return {};
    std::optional<std::string> bytes = fs.ReadHead(windowsPath, kLargestPicture);
    if (!bytes) return {};
    // A metafile, which Qt does not draw, is played by our own player.
    if (std::optional<platform::ui::PictureProbe> wmf = platform::ui::ProbeWmf(*bytes)) {
        // A valid, non-empty size is the size to draw at; otherwise the size probed from the
        // metafile is used.
        const bool scaled = size.isValid() && !size.isEmpty();
        return platform::ui::RenderWmf(*bytes, scaled ? size.width() : wmf->width, scaled ? size.height() : wmf->height);
    }
    // fromRawData does not copy, so `data`, `buffer` and `reader` must not outlive `bytes`, which
    // lives until the return.
    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format comes from the bytes, so a file's ending does not decide how it is decoded.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    // With a scaled size the reader delivers that size directly instead of decoding full size and
    // scaling afterwards.
    if (size.isValid() && !size.isEmpty()) reader.setScaledSize(size);
    return reader.read();
}

// A zero-interval single-shot timer fires on the next turn of the event loop, and start() restarts
// it, so several changes in one turn lead to one decode. One worker thread runs decodes one after
// another.
PictureView::PictureView(const platform::IFileSystem& fs, QWidget* parent) : QLabel(parent), fs_(fs) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, [this] { DecodeInBackground(); });
    worker_.setMaxThreadCount(1);
}

// Queued decodes capture `this` and read through `fs_`, so both must stay alive until the pool is
// empty.
PictureView::~PictureView() { worker_.waitForDone(); }

bool PictureView::Decoding() const { return pending_->isActive() || decoding_; }

void PictureView::SetPicture(const std::string& path, QSize natural) {
    path_ = path;
    natural_ = natural;
    // Raising the count makes any decode already under way stale, so its result is never shown.
    ++wanted_;
    decoding_ = false;
    pending_->stop();
    if (path_.empty()) {
        setPixmap(QPixmap());
        return;
    }
    // With kDecodeAtOnce at 1 << 20 pixels, 1024 x 1024 is decoded here, while 1025 x 1024 waits
    // for the timer.
    if (qint64{natural.width()} * natural.height() <= kDecodeAtOnce) {
        Decode();
        return;
    }
    // The old picture goes now; the new one comes at its shown size.
    setPixmap(QPixmap());
    pending_->start();
}

void PictureView::SetStretch(bool stretch) {
    // The scaled-contents flag is applied even when stretch is unchanged.
    setScaledContents(stretch);
    if (stretch == stretch_) return;
    stretch_ = stretch;
    if (!path_.empty() && qint64{natural_.width()} * natural_.height() > kDecodeAtOnce) pending_->start();
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Only a stretched large picture depends on the box's size, so only that one is decoded again
    // on a resize.
    if (stretch_ && !path_.empty() && qint64{natural_.width()} * natural_.height() > kDecodeAtOnce) pending_->start();
}

void PictureView::DecodeInBackground() {
    if (path_.empty()) return;
    const QSize shown = stretch_ ? size() : QSize();
    // Raising the count here as well makes earlier background decodes stale.
    const quint64 wanted = ++wanted_;
    decoding_ = true;
    worker_.start([this, path = path_, shown, wanted] {
        // Decoded here, turned into a pixmap on the window's thread.
        QImage image = wanted == wanted_.load() ? ReadPicture(fs_, path, shown) : QImage();
        QMetaObject::invokeMethod(
            this,
            [this, image = std::move(image), wanted] {
                // Checked again on the window's thread, because a newer request may have come
                // while the image was being decoded.
                if (wanted != wanted_.load()) return;
                decoding_ = false;
                setPixmap(QPixmap::fromImage(image));
            },
            Qt::QueuedConnection);
    });
}

void PictureView::Decode() {
    // Stretched, the picture fills the box; otherwise it keeps its own size.
    const QSize shown = stretch_ && qint64{natural_.width()} * natural_.height() > kDecodeAtOnce ? size() : QSize();
    setPixmap(QPixmap::fromImage(ReadPicture(fs_, path_, shown)));
}

}  // namespace viewer::qt
