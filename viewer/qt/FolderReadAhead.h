#pragma once
// Folder changes that read the new folder on a worker thread, so that a
// folder of many thousands of files does not stop the window: while the
// worker reads, the event loop keeps turning for everything but user input
// (the window repaints, timers tick, and no second command starts inside
// this one). The change itself then runs as before, on the window's thread,
// from the reading made ahead: its handlers see the whole new list.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/forms/FileLists.h"
#include "platform/forms/FolderReading.h"

class QObject;

namespace viewer::qt {

// The entries of `folder` without their lengths, read on a thread of its own.
platform::forms::FolderEntries ReadFolderAhead(const platform::IFileSystem& fs, const std::string& folder);

// A folder read on a thread of its own from the moment this is made, for
// an action to come, giving way to the window's thread while that one is
// busy. The file system must answer calls from two threads at once (the
// host file system does).
class BackgroundFolderReading {
public:
    BackgroundFolderReading(const platform::IFileSystem& fs, std::string folder);
    // Waits for the reading.
    ~BackgroundFolderReading();
    BackgroundFolderReading(const BackgroundFolderReading&) = delete;
    BackgroundFolderReading& operator=(const BackgroundFolderReading&) = delete;

    const std::string& Folder() const { return folder_; }
    // Whether the entries are read, so that Take() will not wait.
    bool Finished() const { return read_.load(); }
    // Calls `done` on the thread of `receiver` (through its event loop)
    // once the entries are read, posted at once when they already are.
    // Replaces an earlier request; a null receiver withdraws it, which the
    // receiver must do before it goes.
    void WhenRead(QObject* receiver, std::function<void()> done);
    // The entries, once read; waits for them.
    platform::forms::FolderEntries Take();

private:
    void Notify();

    std::string folder_;
    platform::forms::FolderEntries entries_;
    std::atomic<bool> read_{false};
    std::mutex mutex_;  // guards the request below against the worker's end
    QObject* receiver_ = nullptr;
    std::function<void()> done_;
    std::thread worker_;
};

// dir.SetPath(text), with the new folder read ahead. A path that SetPath
// would refuse, or the folder already shown, goes to SetPath straight away.
platform::FsError ChangeFolder(platform::forms::DirListBox& dir, std::string_view text);

// drive.SetDrive(text), with the folder that each of `dirs` shows on the new
// drive read ahead: a drive change points the window's folder list at the
// new drive, and its file list follows. The drive already shown, or an
// entry naming no drive, goes to SetDrive straight away; a folder list whose
// drive folder cannot be opened reads nothing ahead and fails as before.
platform::FsError ChangeDrive(platform::forms::DriveListBox& drive,
                              const std::vector<platform::forms::DirListBox*>& dirs, std::string_view text);

}  // namespace viewer::qt
