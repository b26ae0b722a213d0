#include "viewer/qt/FolderReadAhead.h"

#include "platform/fs/MemoryFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace viewer::qt {
namespace {

using platform::DirEntry;
using platform::FsError;
using platform::FsOperation;
using platform::FsStatus;

// A memory file system whose folder readings wait at a gate until it is
// opened (or a few seconds have passed), noting the thread of each reading.
class GatedFileSystem final : public platform::IFileSystem {
public:
    platform::MemoryFileSystem mem;

    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    std::vector<std::thread::id> ReadingThreads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    bool WaitedTooLong() const {
        std::lock_guard lock(mutex_);
        return timedOut_;
    }

    std::vector<DirEntry> ListWithoutLengths(std::string_view folder, FsError* error) const override {
        {
            std::unique_lock lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
            if (!changed_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; })) timedOut_ = true;
        }
        return mem.ListWithoutLengths(folder, error);
    }

    std::vector<platform::DriveEntry> Drives() const override { return mem.Drives(); }
    platform::DriveType GetDriveType(std::string_view root) const override { return mem.GetDriveType(root); }
    std::optional<std::filesystem::path> ToHost(std::string_view p) const override { return mem.ToHost(p); }
    std::optional<std::string> ToWindows(const std::filesystem::path& p) const override { return mem.ToWindows(p); }
    std::optional<std::string> Canonical(std::string_view p) const override { return mem.Canonical(p); }
    bool FileExists(std::string_view p) const override { return mem.FileExists(p); }
    bool FolderExists(std::string_view p) const override { return mem.FolderExists(p); }
    std::optional<std::uint64_t> FileLength(std::string_view p) const override { return mem.FileLength(p); }
    std::vector<DirEntry> List(std::string_view folder, FsError* error) const override {
        return ListWithoutLengths(folder, error);
    }
    FsStatus CreateFolder(std::string_view p) override { return mem.CreateFolder(p); }
    FsStatus RemoveFolder(std::string_view p) override { return mem.RemoveFolder(p); }
    FsStatus CopyFile(std::string_view from, std::string_view to, bool failIfExists) override {
        return mem.CopyFile(from, to, failIfExists);
    }
    FsStatus Move(std::string_view from, std::string_view to) override { return mem.Move(from, to); }
    FsStatus DeleteFile(std::string_view p) override { return mem.DeleteFile(p); }
    std::optional<std::string> ReadAll(std::string_view p, FsError* error) const override {
        return mem.ReadAll(p, error);
    }
    std::optional<std::string> ReadHead(std::string_view p, std::size_t limit, FsError* error) const override {
        return mem.ReadHead(p, limit, error);
    }
    FsStatus WriteAll(std::string_view p, std::string_view bytes) override { return mem.WriteAll(p, bytes); }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<std::thread::id> threads_;
    mutable bool timedOut_ = false;
    bool open_ = false;
};

class FolderReadAheadTest : public testing::WithApp, public ::testing::Test {
protected:
    FolderReadAheadTest() {
        fs.mem.AddDrive('C');
        fs.mem.AddFolder("C:\\Start");
        fs.mem.AddFolder("C:\\Photos\\Trips");
        fs.mem.AddFile("C:\\Photos\\a.jpg", "a");
        fs.mem.AddFile("C:\\Photos\\b.jpg", "b");
        fs.Open();
        dir.OnChange = [this] {
            files.SetPath(dir.Path());
            changes.push_back(std::to_string(files.ListCount()) + " files in " + dir.Path());
        };
        EXPECT_EQ(dir.SetPath("C:\\Start"), FsError::None);
        changes.clear();
    }

    GatedFileSystem fs;
    platform::forms::DirListBox dir{"Dir1", fs};
    platform::forms::FileListBox files{"File1", fs};
    std::vector<std::string> changes;
};

TEST_F(FolderReadAheadTest, TheFolderIsReadOnAWorkerWhileTheEventLoopTurns) {
    const std::size_t before = fs.ReadingThreads().size();
    // Only a timer of this thread opens the gate: the reading ends in time
    // only if the event loop turns while it waits.
    fs.Close();
    bool timerFired = false;
    QTimer::singleShot(0, [&] {
        timerFired = true;
        fs.Open();
    });
    EXPECT_EQ(ChangeFolder(dir, "c:\\photos"), FsError::None);
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(fs.WaitedTooLong());

    // One reading, on another thread, served both lists, which hold the
    // whole new folder when the change returns.
    const std::vector<std::thread::id> threads = fs.ReadingThreads();
    ASSERT_EQ(threads.size(), before + 1);
    EXPECT_NE(threads.back(), std::this_thread::get_id());
    EXPECT_EQ(changes, std::vector<std::string>{"2 files in C:\\Photos"});
    ASSERT_EQ(dir.ListCount(), 1);
    EXPECT_EQ(dir.List(0), "C:\\Photos\\Trips");
    EXPECT_EQ(files.List(1), "b.jpg");
}

TEST_F(FolderReadAheadTest, NoReadingAheadForTheSameFolderOrOneSetPathRefuses) {
    const std::size_t before = fs.ReadingThreads().size();
    fs.Close();  // a reading would now wait its five seconds and say so
    const std::pair<std::string, FsError> cases[] = {
        {"C:\\Start", FsError::None},
        {"c:\\START\\", FsError::None},
        {"C:\\Nope", FsError::PathNotFound},
        {"C:\\Photos\\a.jpg", FsError::PathNotFound},
        {"Q:\\", FsError::PathNotFound},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ChangeFolder(dir, text), expected) << text;
    EXPECT_EQ(fs.ReadingThreads().size(), before);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(dir.Path(), "C:\\Start");
}

}  // namespace
}  // namespace viewer::qt
