// The Qt viewer's folder and file lists opening a folder of many files
// (100,000 by default, BENCH_FILES to change) until the file list is
// painted in full, beside the floor: a bare QListWidget given the folder's
// names read with readdir. The folder is opened from the folder list, as a
// double click does, and once more as the root of another drive picked in
// the drive list. Also the longest stretch in which the window answered no
// event, measured by a timer that fires on every turn of the event loop.
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "bench/SideBySide.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/Form.h"
#include "platform/fs/HostFileSystem.h"
#include "viewer/qt/FormBinder.h"

namespace fs = std::filesystem;
namespace forms = platform::forms;

namespace {

void MakeFiles(const fs::path& folder, int count) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Photo %06d.jpg", i);
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

QStringList ReaddirNames(const fs::path& folder) {
    QStringList names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0)))
            continue;
        names.push_back(QString::fromUtf8(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

struct ListForm : forms::Form {
    explicit ListForm(platform::IFileSystem& fs)
        : forms::Form("Form1"), Drive1("Drive1", fs), Dir1("Dir1", fs), File1("File1", fs) {
        Drive1.Move(0, 0, 266, 20);
        Dir1.Move(0, 24, 266, 270);
        File1.Move(0, 300, 266, 500);
        Add(Drive1);
        Add(Dir1);
        Add(File1);
        Drive1.OnChange = [this] { Dir1.SetPath(Drive1.Drive()); };
        Dir1.OnChange = [this] { File1.SetPath(Dir1.Path()); };
    }
    forms::DriveListBox Drive1;
    forms::DirListBox Dir1;
    forms::FileListBox File1;
};

// Watches a list until it shows `target` lines and has been painted since.
class PaintWatch final : public QObject {
public:
    PaintWatch(QAbstractItemView& view) : view_(view) { view.viewport()->installEventFilter(this); }
    void Expect(int target) {
        target_ = target;
        done_ = false;
    }
    bool Done() const { return done_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && view_.model()->rowCount() == target_) done_ = true;
        return false;
    }

private:
    QAbstractItemView& view_;
    int target_ = -1;
    bool done_ = false;
};

struct Run {
    double total = 0;    // ms from the request to the full list painted
    double blocked = 0;  // longest ms without a turn of the event loop
};

// Runs `start` from the event loop and turns the loop until the watch is
// done, timing the whole and the longest gap between loop turns.
Run Measure(QApplication& app, PaintWatch& watch, int target, const std::function<void()>& start) {
    watch.Expect(target);
    QElapsedTimer clock;
    qint64 last = -1, longest = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    QTimer::singleShot(0, [&] {
        last = clock.nsecsElapsed();
        start();
    });
    tick.start();
    while (!watch.Done()) app.processEvents(QEventLoop::AllEvents);
    Run run;
    run.total = clock.nsecsElapsed() / 1e6;
    const qint64 now = clock.nsecsElapsed();
    run.blocked = std::max(longest, now - last) / 1e6;
    tick.stop();
    return run;
}

void Settle(QApplication& app) {
    for (int i = 0; i < 5; ++i) app.processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = bench::EnvCount("BENCH_FILES", 100000);
    const int runs = bench::EnvCount("BENCH_RUNS", 5);
    const fs::path root = fs::temp_directory_path() / ("qt-list-bench-" + std::to_string(::getpid()));
    std::printf("making %d files in %s\n", count, root.c_str());
    MakeFiles(root / "big", count);
    MakeFiles(root / "small", 6);

    // Drive D is the big folder itself.
    platform::HostFileSystem host({platform::DriveEntry{'C', root, ""}, platform::DriveEntry{'D', root / "big", ""}});
    ListForm form(host);
    form.Dir1.SetPath("C:\\small");
    QMainWindow window;
    window.resize(300, 850);
    viewer::qt::FormBinder binder(form, window, host);
    window.show();
    auto* files = qobject_cast<QAbstractItemView*>(binder.WidgetOf("File1"));
    auto* dirs = qobject_cast<QListWidget*>(binder.WidgetOf("Dir1"));
    auto* drives = qobject_cast<QComboBox*>(binder.WidgetOf("Drive1"));
    if (files == nullptr || dirs == nullptr || drives == nullptr || drives->count() != 2) return 1;
    // Picks drive D in the drive list as a click does.
    const auto pickD = [drives] {
        drives->setCurrentIndex(1);
        emit drives->activated(1);
    };
    // Opens a folder of the folder list as a double click does.
    const auto open = [dirs](const QString& name) {
        const QList<QListWidgetItem*> items = dirs->findItems(name, Qt::MatchEndsWith);
        if (items.isEmpty()) return;
        dirs->setCurrentItem(items.front());
        emit dirs->itemDoubleClicked(items.front());
    };
    PaintWatch oursWatch(*files);

    QMainWindow bare;
    bare.resize(300, 850);
    auto* list = new QListWidget;
    list->setGeometry(0, 300, 266, 500);
    bare.setCentralWidget(list);
    bare.show();
    PaintWatch floorWatch(*list);
    Settle(app);

    std::vector<double> oursTotal, oursBlocked, floorTotal, floorBlocked, driveTotal, driveBlocked;
    for (int i = 0; i <= runs; ++i) {
        form.Drive1.SetDrive("c:");
        form.Dir1.SetPath("C:\\");
        Settle(app);
        const Run ours = Measure(app, oursWatch, count, [&] { open("big"); });
        form.Dir1.SetPath("C:\\small");
        Settle(app);
        const Run drive = Measure(app, oursWatch, count, pickD);
        list->clear();
        Settle(app);
        const Run floor = Measure(app, floorWatch, count, [&] {
            const QStringList names = ReaddirNames(root / "big");
            list->addItems(names);
        });
        if (i == 0) continue;  // warm-up
        oursTotal.push_back(ours.total);
        oursBlocked.push_back(ours.blocked);
        driveTotal.push_back(drive.total);
        driveBlocked.push_back(drive.blocked);
        floorTotal.push_back(floor.total);
        floorBlocked.push_back(floor.blocked);
    }
    bench::PrintHeader();
    bench::PrintRow("folder change to the painted list, " + std::to_string(count) + " files",
                    {bench::Median(oursTotal), bench::Median(floorTotal)}, "<= 1.5x");
    bench::PrintRow("  longest blocked stretch (ours, bare list)",
                    {bench::Median(oursBlocked), bench::Median(floorBlocked)}, "ours <= 100 ms");
    bench::PrintRow("drive change to the painted list, " + std::to_string(count) + " files",
                    {bench::Median(driveTotal), bench::Median(floorTotal)}, "<= 1.5x");
    bench::PrintRow("  longest blocked stretch (ours, bare list)",
                    {bench::Median(driveBlocked), bench::Median(floorBlocked)}, "ours <= 100 ms");
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
