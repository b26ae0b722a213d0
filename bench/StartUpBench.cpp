// Start-up to the first painted window, each start in a process of its own
// (the benchmark runs itself), timed from the start of the process to the
// end of the first frame of its main window (every widget of the window
// painted), with the peak memory then; the time to the window's first paint
// event, where that frame begins, is printed too:
//   - the viewer restoring a file in a folder of 6 files, beside a bare Qt
//     main window with a menu bar;
//   - the viewer restoring a file in a folder of 100,000 files (BENCH_FILES
//     to change), beside the same start in the folder of 6 files; and the
//     same two starts to the first paint after the restore.
// The window's own thread's CPU time to that frame is printed too: on a
// machine shared with other work it varies less, and it leaves out the
// reading a worker thread does meanwhile.
// The bare window is a program of its own (startup_bench_bare, this file
// built without the viewer), linked with Qt alone, so that it pays for no
// library of the viewer's.
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef STARTUP_BENCH_BARE
#include "bench/SideBySide.h"
#include "platform/fs/HostFileSystem.h"
#include "platform/ui/Dialogs.h"
#include "viewer/qt/ViewerApp.h"
#include "viewer/shell/Edition.h"
#endif

extern char** environ;
namespace fs = std::filesystem;

namespace {

double ThreadCpu() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The application of a child start: reports, on the pipe to the parent, the
// first frame of `window` once it is painted whole ("<peak KiB> <CPU ms of
// this thread at the first paint event> <at the frame's end> <ms from the
// first paint event to the frame's end>") and ends the process at once.
// The frame is over when the event the painting happened in has been
// handled, all the window's widgets painted and the picture handed on; or,
// for a paint made outside any event, when the next event comes.
class MeasuredApplication final : public QApplication {
public:
    using QApplication::QApplication;
    void Watch(QWidget* window) { window_ = window; }

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ == 0 && painted_) Report();
        if (event->type() == QEvent::Paint && window_ != nullptr && !painted_) {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (widget != nullptr && widget->window() == window_) {
                painted_ = true;
                firstCpu_ = ThreadCpu();
                firstAt_ = std::chrono::steady_clock::now();
                if (std::getenv("BENCH_SAY_WHAT")) std::fprintf(stderr, "first paint: %s %s visible=%d depth=%d\n", receiver->metaObject()->className(), qPrintable(receiver->objectName()), int(window_->isVisible()), depth_);
            }
        }
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        if (depth_ == 0 && painted_ && event->type() != QEvent::Paint) Report(event);
        return handled;
    }

private:
    void Report(QEvent* after = nullptr) {
        if (std::getenv("BENCH_SAY_WHAT")) std::fprintf(stderr, "frame over after event %d\n", after ? int(after->type()) : -1);
        const double cpu = ThreadCpu();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstAt_).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld %.3f %.3f %.3f\n", usage.ru_maxrss, firstCpu_, cpu, ms);
        std::fflush(stdout);
        _exit(0);
    }

    QWidget* window_ = nullptr;
    int depth_ = 0;
    bool painted_ = false;
    double firstCpu_ = 0;
    std::chrono::steady_clock::time_point firstAt_;
};

int Child(const std::string& mode, const fs::path& root, int argc, char** argv) {
    MeasuredApplication app(argc, argv);
    if (mode == "bare") {
        QMainWindow window;
        window.menuBar()->addMenu("File")->addAction("Open");
        window.menuBar()->addMenu("View")->addAction("Zoom");
        app.Watch(&window);
        window.show();
        return app.exec();
    }
#ifdef STARTUP_BENCH_BARE
    (void)root;
    return 2;
#else
    platform::HostFileSystem host({platform::DriveEntry{'C', root, "SYSTEM"}});
    platform::ui::FakeDialogs dialogs;
    viewer::qt::ViewerOptions options;
    options.fs = &host;
    options.dialogs = &dialogs;
    options.programFolder = "C:\\Program Files\\Viewer";
    options.silent = true;
    options.readFoldersAhead = true;  // as the program does
    viewer::qt::ViewerApp viewer(options);
    // "restored": the first paint after the restore of the last file, which
    // Start has done when it returns.
    if (mode != "restored") app.Watch(&viewer.Window());
    viewer.Start();
    if (mode == "restored") app.Watch(&viewer.Window());
    return app.exec();
#endif
}

#ifndef STARTUP_BENCH_BARE

void Touch(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

struct Start {
    double ms = 0;       // to the first frame painted whole
    double firstMs = 0;  // to the first paint event of the window
    double mib = 0;
    double cpu = 0;       // of the window's thread, to the frame's end
    double firstCpu = 0;  // and to the first paint event
};

// One start of this program in `mode`: time to the child's report, and the
// peak memory it reported.
Start Run(const char* self, const std::string& mode, const fs::path& root) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string rootText = root.string();
    char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(mode.c_str()),
                    const_cast<char*>(rootText.c_str()), nullptr};
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Start start;
    if (spawned == 0) {
        char line[128] = {};
        std::size_t got = 0;
        while (got < sizeof line - 1) {
            const ssize_t n = ::read(out[0], line + got, sizeof line - 1 - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
            if (std::memchr(line, '\n', got) != nullptr) break;
        }
        start.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        char* rest = nullptr;
        start.mib = std::strtod(line, &rest) / 1024.0;
        start.firstCpu = std::strtod(rest, &rest);
        start.cpu = std::strtod(rest, &rest);
        start.firstMs = start.ms - std::strtod(rest, nullptr);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (got == 0) std::printf("!! the %s start painted nothing\n", mode.c_str());
    }
    ::close(out[0]);
    return start;
}

#endif  // STARTUP_BENCH_BARE

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3], 1, argv);
#ifdef STARTUP_BENCH_BARE
    return 2;
#else
    const std::string bareProgram = (fs::path(argv[0]).parent_path() / "startup_bench_bare").string();
    if (!fs::exists(bareProgram)) {
        std::printf("!! %s is missing\n", bareProgram.c_str());
        return 1;
    }

    const int count = bench::EnvCount("BENCH_FILES", 100000);
    const int runs = bench::EnvCount("BENCH_RUNS", 5);
    const fs::path root = fs::temp_directory_path() / ("startup-bench-" + std::to_string(::getpid()));
    std::printf("making %d files in %s\n", count, root.c_str());
    fs::create_directories(root / "Windows" / "system32");
    fs::create_directories(root / "Program Files" / "Viewer");
    for (std::string_view component : viewer::kComponents) {
        std::ofstream(root / "Program Files" / "Viewer" / component) << "component";
        std::ofstream(root / "Windows" / "system32" / component) << "component";
    }
    fs::create_directories(root / "Big");
    fs::create_directories(root / "Small");
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "Note %06d.txt", i);
        Touch(root / "Big" / name);
    }
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "Note %06d.txt", i);
        Touch(root / "Small" / name);
    }
    // The program's own per-user files stay in the benchmark's folder.
    setenv("VELLORA_REGISTRY", (root / "registry.txt").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("VIEWER_POWER", "fake", 1);
    const auto remember = [&](const char* folder) {
        std::ofstream(root / "Program Files" / "Viewer" / "setting.ini")
            << "Note 000001.txt\r\nC:\\" << folder << "\r\nc: [SYSTEM]\r\n";
    };

    struct Starts {
        std::vector<double> ms, firstMs, mib, cpu, firstCpu;
        void Add(const Start& start) {
            ms.push_back(start.ms);
            firstMs.push_back(start.firstMs);
            mib.push_back(start.mib);
            cpu.push_back(start.cpu);
            firstCpu.push_back(start.firstCpu);
        }
    };
    Starts bare, small, big, smallList, bigList;
    for (int i = 0; i <= runs; ++i) {
        const Start b = Run(bareProgram.c_str(), "bare", root);
        remember("Small");
        const Start s = Run(argv[0], "viewer", root);
        const Start sl = Run(argv[0], "restored", root);
        remember("Big");
        const Start g = Run(argv[0], "viewer", root);
        const Start gl = Run(argv[0], "restored", root);
        if (i == 0) continue;  // warm-up
        bare.Add(b);
        small.Add(s);
        smallList.Add(sl);
        big.Add(g);
        bigList.Add(gl);
    }
    using bench::Median;
    bench::PrintHeader();
    bench::PrintRow("start to the first painted window (viewer, bare Qt window)", {Median(small.ms), Median(bare.ms)},
                    "<= 1.3x");
    bench::PrintRow("  CPU time of the window's thread", {Median(small.cpu), Median(bare.cpu)}, "");
    bench::PrintRow("  to the window's first paint event", {Median(small.firstMs), Median(bare.firstMs)}, "");
    bench::PrintRow("  CPU time of the window's thread to it", {Median(small.firstCpu), Median(bare.firstCpu)}, "");
    std::printf("%-58s %10.1f %10.1f %7.2f  %s\n", "  peak memory at that paint, MiB", Median(small.mib),
                Median(bare.mib), Median(small.mib) / Median(bare.mib), "<= 1.3x");
    bench::PrintRow("restoring a file among " + std::to_string(count) + " files (beside 6 files)",
                    {Median(big.ms), Median(small.ms)}, "first paint unaffected");
    bench::PrintRow("  CPU time of the window's thread", {Median(big.cpu), Median(small.cpu)}, "");
    bench::PrintRow("  to the first paint after the restore", {Median(bigList.ms), Median(smallList.ms)},
                    "the list behind");
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
#endif
}
