#pragma once
// The label an image box shows in. A picture is decoded at the size it is
// shown, so that only the shown pixels are kept: a small picture at once at
// its own size; a large one on the next turn of the event loop, when the
// box has its final size and stretch, straight to that size when stretched
// (the JPEG reader then decodes only a fraction of the pixels), and again
// when a stretched box changes size. A large picture is decoded on a
// worker thread of the view's own, so the window keeps answering meanwhile;
// a result for a picture or size no longer wanted is dropped.

#include "platform/fs/FileSystem.h"

#include <QLabel>
#include <QThreadPool>

#include <atomic>
#include <string>

class QTimer;

namespace viewer::qt {

class PictureView final : public QLabel {
public:
    // Pictures of more pixels than this wait for their shown size.
    static constexpr qint64 kDecodeAtOnce = 1 << 20;

    PictureView(const platform::IFileSystem& fs, QWidget* parent);
    // Waits for a decode under way, which reads through the file system.
    ~PictureView() override;

    // Whether a picture is still to come: waiting for its shown size or
    // being decoded.
    bool Decoding() const;

    // The picture file by its Windows path and natural size; an empty path
    // empties the view.
    void SetPicture(const std::string& path, QSize natural);
    void SetStretch(bool stretch);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Decode();
    void DecodeInBackground();

    const platform::IFileSystem& fs_;
    QTimer* pending_;
    std::string path_;
    QSize natural_;
    bool stretch_ = false;
    // Counts the pictures and sizes asked for; a decode whose count is no
    // longer the current one is stale.
    std::atomic<quint64> wanted_{0};
    bool decoding_ = false;
    QThreadPool worker_;
};

// A picture file by its Windows path, read through the file system and by
// content whatever its ending, at `size` when valid, else at its own size;
// a null image when it cannot be read (a metafile, which Qt does not draw).
QImage ReadPicture(const platform::IFileSystem& fs, const std::string& windowsPath, QSize size = {});

}  // namespace viewer::qt
