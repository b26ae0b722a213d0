#include "viewer/qt/FolderReadAhead.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace viewer::qt {

namespace forms = platform::forms;

namespace {

// The scheduling niceness of a reading made in the background: weighs about
// a tenth of the window's thread.
constexpr int kBackgroundNice = 10;

forms::FolderEntries Read(const platform::IFileSystem& fs, const std::string& folder) {
    try {
        return std::make_shared<const std::vector<platform::DirEntry>>(fs.ListWithoutLengths(folder));
    } catch (const std::exception&) {
        // Out of memory for the names: the folder shows empty, as an
        // unreadable one does.
        return std::make_shared<const std::vector<platform::DirEntry>>();
    }
}

}  // namespace

BackgroundFolderReading::BackgroundFolderReading(const platform::IFileSystem& fs, std::string folder)
    : folder_(std::move(folder)), worker_([this, &fs] {
          // The window's thread is busy getting the window ready meanwhile:
          // on a busy machine the reading gives way to it (the threads of a
          // program share its part of the processors), and takes the whole
          // part once that thread waits. A refusal leaves it as it is.
          (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
          entries_ = Read(fs, folder_);
          std::lock_guard lock(mutex_);
          read_.store(true);
          Notify();
      }) {}

BackgroundFolderReading::~BackgroundFolderReading() {
    if (worker_.joinable()) worker_.join();
}

void BackgroundFolderReading::WhenRead(QObject* receiver, std::function<void()> done) {
    std::lock_guard lock(mutex_);
    receiver_ = receiver;
    done_ = receiver != nullptr ? std::move(done) : nullptr;
    if (read_.load()) Notify();
}

void BackgroundFolderReading::Notify() {
    // Called with the lock held: the receiver cannot withdraw meanwhile.
    if (receiver_ == nullptr || !done_) return;
    QMetaObject::invokeMethod(receiver_, std::move(done_), Qt::QueuedConnection);
    receiver_ = nullptr;
    done_ = nullptr;
}

forms::FolderEntries BackgroundFolderReading::Take() {
    if (worker_.joinable()) worker_.join();
    return std::move(entries_);
}

forms::FolderEntries ReadFolderAhead(const platform::IFileSystem& fs, const std::string& folder) {
    const auto read = [&] { return Read(fs, folder); };
    if (QCoreApplication::instance() == nullptr) return read();
    forms::FolderEntries entries;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        entries = read();
        done.store(true);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // A quit posted before the loop runs still ends it; one posted after
    // the worker was seen done is dropped with the loop.
    if (!done.load()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return entries;
}

platform::FsError ChangeFolder(forms::DirListBox& dir, std::string_view text) {
    const std::optional<std::string> folder = dir.FolderFor(text);
    if (!folder || *folder == dir.Path()) return dir.SetPath(text);
    forms::FolderEntries entries = ReadFolderAhead(dir.FileSystem(), *folder);
    // The folder list and the file list it points share the reading.
    forms::FolderReadingScope oneReading;
    forms::AdoptReading(dir.FileSystem(), *folder, std::move(entries));
    return dir.SetPath(text);
}

platform::FsError ChangeDrive(forms::DriveListBox& drive, const std::vector<forms::DirListBox*>& dirs,
                              std::string_view text) {
    const char letter = forms::DriveLetterOf(text);
    if (letter == 0 || letter == forms::DriveLetterOf(drive.Drive())) return drive.SetDrive(text);
    // The folder a folder list goes to is the last one it showed on the
    // drive, else the drive's root; each such folder is read once.
    struct Reading {
        const platform::IFileSystem& fs;
        std::string folder;
        forms::FolderEntries entries;
    };
    std::vector<Reading> readings;
    for (forms::DirListBox* dir : dirs) {
        const std::optional<std::string> folder = dir->FolderFor(std::string(1, letter) + ":");
        if (!folder || *folder == dir->Path()) continue;
        const bool known = std::any_of(readings.begin(), readings.end(), [&](const Reading& reading) {
            return &reading.fs == &dir->FileSystem() && reading.folder == *folder;
        });
        if (!known) readings.push_back({dir->FileSystem(), *folder, ReadFolderAhead(dir->FileSystem(), *folder)});
    }
    // The drive change, the folder lists and the file lists share the readings.
    forms::FolderReadingScope oneReading;
    for (Reading& reading : readings) forms::AdoptReading(reading.fs, reading.folder, std::move(reading.entries));
    return drive.SetDrive(text);
}

}  // namespace viewer::qt
