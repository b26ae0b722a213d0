// Selecting a 24-megapixel JPEG in the Qt viewer's picture pane, from the
// probe of its header to the painted pixels of a 1000 x 897 pane, beside
// the floor: libjpeg-turbo decoding the whole picture; the longest stretch
// the window is blocked meanwhile beside the same floor. Also the bytes of
// pixels the pane keeps. Runs on the offscreen platform unless
// QT_QPA_PLATFORM names another.

#include <turbojpeg.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/SideBySide.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "platform/fs/HostFileSystem.h"
#include "platform/ui/QtPictureLoader.h"
#include "viewer/qt/FormBinder.h"
#include "viewer/qt/PictureView.h"

namespace fs = std::filesystem;
namespace forms = platform::forms;

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kPaneWidth = 1000, kPaneHeight = 897;

// A photo-like picture: smooth gradients with some texture.
std::vector<unsigned char> MakeJpeg() {
    std::vector<unsigned char> rgb(std::size_t{kWidth} * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = &rgb[(std::size_t{static_cast<unsigned>(y)} * kWidth + x) * 3];
            p[0] = static_cast<unsigned char>((x / 24 + ((x * y) >> 9)) & 0xFF);
            p[1] = static_cast<unsigned char>((y / 16 + (x ^ y) % 7) & 0xFF);
            p[2] = static_cast<unsigned char>(((x + y) / 40) & 0xFF);
        }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    std::vector<unsigned char> jpeg(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

struct PaneForm : forms::Form {
    PaneForm() : forms::Form("Form1") {
        Image1.Move(0, 0, 10, 10);
        Add(Image1);
    }
    forms::ImageBox Image1{"Image1"};
};

class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget& w) { w.installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::EnvCount("BENCH_RUNS", 7);
    const fs::path root = fs::temp_directory_path() / ("picture-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::vector<unsigned char> jpeg = MakeJpeg();
    std::ofstream(root / "photo.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));

    platform::HostFileSystem host({platform::DriveEntry{'C', root, ""}});
    platform::ui::QtPictureLoader pictures(host);
    PaneForm form;
    QMainWindow window;
    window.resize(1100, 1000);
    viewer::qt::FormBinder binder(form, window, host);
    window.show();
    QWidget* pane = binder.WidgetOf("Image1");
    if (pane == nullptr) return 1;
    PaintWatch watch(*pane);
    for (int i = 0; i < 5; ++i) app.processEvents();

    // As the picture pane presents a picture: natural size from the header,
    // then each side cut to the pane and the picture stretched to it.
    // The longest stretch the window could not answer: the selection's own
    // steps, then each turn of the event loop until the pane has painted.
    // The loop waits for events as a running window does (a worker thread
    // gets the core meanwhile); a 5 ms tick wakes it, so a gap between two
    // turns longer than that is time the window was busy.
    QTimer tick;
    tick.start(5);
    double blocked = 0;
    std::vector<double> longest;
    const auto select = [&] {
        auto start = std::chrono::steady_clock::now();
        const auto lap = [&] {
            const auto now = std::chrono::steady_clock::now();
            blocked = std::max(blocked, std::chrono::duration<double, std::milli>(now - start).count());
            start = now;
        };
        blocked = 0;
        form.Image1.ClearPicture();
        form.Image1.SetStretch(false);
        watch.painted = false;
        const auto probe = pictures.Probe("C:\\photo.jpg");
        if (!probe) return;
        form.Image1.SetPicture({"C:\\photo.jpg", probe->format, probe->width, probe->height});
        if (form.Image1.Width() > kPaneWidth) form.Image1.SetWidth(kPaneWidth), form.Image1.SetStretch(true);
        if (form.Image1.Height() > kPaneHeight) form.Image1.SetHeight(kPaneHeight), form.Image1.SetStretch(true);
        lap();
        // A large picture comes from a worker thread: wait for it, then its paint.
        auto* view = dynamic_cast<viewer::qt::PictureView*>(pane);
        while (view != nullptr && view->Decoding()) app.processEvents(QEventLoop::WaitForMoreEvents), lap();
        watch.painted = false;
        pane->update();
        while (!watch.painted) app.processEvents(QEventLoop::WaitForMoreEvents), lap();
        longest.push_back(blocked);
    };
    std::vector<unsigned char> pixels(std::size_t{kWidth} * kHeight * 3);
    tjhandle handle = tjInitDecompress();
    const auto floor = [&] {
        tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(), kWidth, 0, kHeight,
                      TJPF_RGB, 0);
    };
    const bench::Pair pair = bench::SideBySide(runs, select, floor);
    tjDestroy(handle);

    bench::PrintHeader();
    bench::PrintRow("24-megapixel JPEG selected to painted pane", pair, "<= 1x");
    bench::PrintRow("  longest blocked stretch of the window", {bench::Median({longest.begin() + 1, longest.end()}), pair.floor},
                    "< full decode");  // the first run is the warm-up
    std::size_t kept = 0;
    if (auto* label = qobject_cast<QLabel*>(pane)) {
        const QPixmap pixmap = label->pixmap();
        kept = static_cast<std::size_t>(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
    }
    std::printf("pixels kept by the pane: %.1f MiB for a %d x %d pane (shown pixels: %.1f MiB)\n", kept / 1048576.0,
                form.Image1.Width(), form.Image1.Height(), kPaneWidth * kPaneHeight * 4 / 1048576.0);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
