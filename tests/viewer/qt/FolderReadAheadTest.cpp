#include "viewer/qt/FolderReadAhead.h"
#include "viewer/qt/FormBinder.h"

#include "platform/forms/FileLists.h"
#include "platform/forms/Form.h"
#include "platform/fs/HostFileSystem.h"
#include "platform/fs/MemoryFileSystem.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"
#include "viewer/qt/ViewerApp.h"
#include "viewer/shell/Edition.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace viewer::qt {
namespace {

using platform::DirEntry;
using platform::FsError;
using platform::FsOperation;
using platform::FsStatus;

// A memory file system (or a host one, when given) whose folder readings
// (or those of one folder) wait at a gate until it is opened (or a few seconds have passed), noting
// the folder and thread of each reading.
class GatedFileSystem final : public platform::IFileSystem {
public:
    platform::MemoryFileSystem mem;
    std::unique_ptr<platform::HostFileSystem> host;
    // When set, only readings of this folder wait at the gate.
    std::string onlyGated;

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
    // The threads that read `folder`, in order.
    std::vector<std::thread::id> ReadingThreadsOf(const std::string& folder) const {
        std::lock_guard lock(mutex_);
        std::vector<std::thread::id> threads;
        for (std::size_t i = 0; i < folders_.size(); ++i)
            if (folders_[i] == folder) threads.push_back(threads_[i]);
        return threads;
    }
    bool WaitedTooLong() const {
        std::lock_guard lock(mutex_);
        return timedOut_;
    }

    std::vector<DirEntry> ListWithoutLengths(std::string_view folder, FsError* error) const override {
        {
            std::unique_lock lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
            folders_.emplace_back(folder);
            if ((onlyGated.empty() || folder == onlyGated) &&
                !changed_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; }))
                timedOut_ = true;
        }
        return Target().ListWithoutLengths(folder, error);
    }

    std::vector<platform::DriveEntry> Drives() const override { return Target().Drives(); }
    platform::DriveType GetDriveType(std::string_view root) const override { return Target().GetDriveType(root); }
    std::optional<std::filesystem::path> ToHost(std::string_view p) const override { return Target().ToHost(p); }
    std::optional<std::string> ToWindows(const std::filesystem::path& p) const override { return Target().ToWindows(p); }
    std::optional<std::string> Canonical(std::string_view p) const override { return Target().Canonical(p); }
    bool FileExists(std::string_view p) const override { return Target().FileExists(p); }
    bool FolderExists(std::string_view p) const override { return Target().FolderExists(p); }
    std::optional<std::uint64_t> FileLength(std::string_view p) const override { return Target().FileLength(p); }
    std::vector<DirEntry> List(std::string_view folder, FsError* error) const override {
        return ListWithoutLengths(folder, error);
    }
    FsStatus CreateFolder(std::string_view p) override { return Target().CreateFolder(p); }
    FsStatus RemoveFolder(std::string_view p) override { return Target().RemoveFolder(p); }
    FsStatus CopyFile(std::string_view from, std::string_view to, bool failIfExists) override {
        return Target().CopyFile(from, to, failIfExists);
    }
    FsStatus Move(std::string_view from, std::string_view to) override { return Target().Move(from, to); }
    FsStatus DeleteFile(std::string_view p) override { return Target().DeleteFile(p); }
    std::optional<std::string> ReadAll(std::string_view p, FsError* error) const override {
        return Target().ReadAll(p, error);
    }
    std::optional<std::string> ReadHead(std::string_view p, std::size_t limit, FsError* error) const override {
        return Target().ReadHead(p, limit, error);
    }
    FsStatus WriteAll(std::string_view p, std::string_view bytes) override { return Target().WriteAll(p, bytes); }

private:
    platform::IFileSystem& Target() const {
        if (host) return *host;
        return const_cast<platform::MemoryFileSystem&>(mem);
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<std::thread::id> threads_;
    mutable std::vector<std::string> folders_;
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

// A window with the three lists, the folder list following the drive list
// and the file list following the folder list, as the viewer wires them.
struct BrowsingForm : platform::forms::Form {
    explicit BrowsingForm(platform::IFileSystem& fs)
        : platform::forms::Form("Form1"), Drive1("Drive1", fs), Dir1("Dir1", fs), File1("File1", fs) {
        Drive1.Move(0, 0, 200, 20);
        Dir1.Move(0, 30, 200, 200);
        File1.Move(0, 240, 200, 200);
        Add(Drive1);
        Add(Dir1);
        Add(File1);
        Drive1.OnChange = [this] {
            Dir1.SetPath(Drive1.Drive());
            changes.push_back(std::to_string(File1.ListCount()) + " files in " + Dir1.Path());
        };
        Dir1.OnChange = [this] { File1.SetPath(Dir1.Path()); };
    }
    platform::forms::DriveListBox Drive1;
    platform::forms::DirListBox Dir1;
    platform::forms::FileListBox File1;
    std::vector<std::string> changes;
};

TEST_F(FolderReadAheadTest, ADrivePickedInTheListIsReadOnAWorkerWhileTheEventLoopTurns) {
    fs.mem.AddDrive('D', "MUSIC");
    fs.mem.AddFolder("D:\\Albums");
    fs.mem.AddFile("D:\\one.mp3", "1");
    fs.mem.AddFile("D:\\two.mp3", "2");
    BrowsingForm form(fs);
    ASSERT_EQ(form.Dir1.SetPath("C:\\Photos"), FsError::None);
    form.Drive1.SetDrive("c:");
    QMainWindow window;
    FormBinder binder(form, window, fs);
    auto* drives = qobject_cast<QComboBox*>(binder.WidgetOf("Drive1"));
    ASSERT_NE(drives, nullptr);
    ASSERT_EQ(drives->count(), 2);
    ASSERT_EQ(drives->itemText(1), QString("d: [MUSIC]"));

    // Only a timer of this thread opens the gate.
    const std::size_t before = fs.ReadingThreads().size();
    fs.Close();
    bool timerFired = false;
    QTimer::singleShot(0, [&] {
        timerFired = true;
        fs.Open();
    });
    drives->setCurrentIndex(1);
    emit drives->activated(1);
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(fs.WaitedTooLong());
    // One reading of the drive's root, on another thread, served both lists.
    const std::vector<std::thread::id> threads = fs.ReadingThreads();
    ASSERT_EQ(threads.size(), before + 1);
    EXPECT_NE(threads.back(), std::this_thread::get_id());
    EXPECT_EQ(form.changes, std::vector<std::string>{"2 files in D:\\"});
    EXPECT_EQ(form.Drive1.Drive(), "d: [MUSIC]");
    EXPECT_EQ(form.Dir1.List(0), "D:\\Albums");
    auto* files = qobject_cast<QListWidget*>(binder.WidgetOf("File1"));
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(1)->text(), QString("two.mp3"));

    // Back on C, the folder list returns to the folder it last showed there.
    fs.Open();
    const std::size_t photos = fs.ReadingThreadsOf("C:\\Photos").size();
    EXPECT_EQ(ChangeDrive(form.Drive1, {&form.Dir1}, "c:"), FsError::None);
    EXPECT_EQ(form.Dir1.Path(), "C:\\Photos");
    EXPECT_EQ(form.changes.back(), "2 files in C:\\Photos");
    EXPECT_EQ(fs.ReadingThreadsOf("C:\\Photos").size(), photos + 1);
}

TEST_F(FolderReadAheadTest, NoReadingAheadForTheSameDriveOrOneSetDriveRefuses) {
    BrowsingForm form(fs);
    ASSERT_EQ(form.Dir1.SetPath("C:\\Start"), FsError::None);
    form.Drive1.SetDrive("c:");
    form.changes.clear();
    const std::size_t before = fs.ReadingThreads().size();
    fs.Close();  // a reading would now wait its five seconds and say so
    const std::pair<std::string, FsError> cases[] = {
        {"c:", FsError::None},
        {"C:\\Photos", FsError::None},
        {"q:", FsError::PathNotFound},
        {"", FsError::PathNotFound},
        {"7", FsError::PathNotFound},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ChangeDrive(form.Drive1, {&form.Dir1}, text), expected) << text;
    EXPECT_EQ(fs.ReadingThreads().size(), before);
    EXPECT_FALSE(fs.WaitedTooLong());
    EXPECT_TRUE(form.changes.empty());
    EXPECT_EQ(form.Dir1.Path(), "C:\\Start");
}

TEST(StartUpReadAheadTest, TheRememberedFolderIsReadWhileTheProgramGetsReadyAndAllElseStays) {
    testing::TestApp();
    testsupport::TempFolder c;
    c.MakeFolder("Windows/system32");
    for (std::string_view component : kComponents) c.Write("Program Files/Viewer/" + std::string(component), "x");
    c.Write("Data/a.txt", "first");
    c.Write("Data/b.txt", "second");
    c.MakeFolder("Data/Inner");
    const std::string settings = "b.txt\r\nc:\\data\r\nc: [SYSTEM]\r\n";

    // What a start leaves, and which threads read the remembered folder.
    struct Outcome {
        std::vector<std::string> state;
        std::vector<std::thread::id> readers;
    };
    const auto start = [&](bool ahead) {
        c.Write("Program Files/Viewer/setting.ini", settings);
        GatedFileSystem fs;
        fs.host = std::make_unique<platform::HostFileSystem>(std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        fs.Open();
        platform::ui::FakeDialogs dialogs;
        ViewerOptions options;
        options.fs = &fs;
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.silent = true;
        options.endProgram = [] {};
        options.readFoldersAhead = ahead;
        ViewerApp app(options);
        app.Start();
        Form1& form = app.Form();
        Outcome outcome;
        outcome.state = {form.Dir1.Path(),
                         std::to_string(form.Dir1.ListCount()),
                         form.File1.Path(),
                         form.File1.Pattern(),
                         std::to_string(form.File1.ListCount()),
                         std::to_string(form.File1.ListIndex()),
                         std::to_string(dialogs.Log().size()),
                         fs.ReadAll("C:\\Program Files\\Viewer\\setting.ini", nullptr).value_or("")};
        outcome.readers = fs.ReadingThreadsOf("C:\\Data");
        return outcome;
    };
    const Outcome plain = start(false);
    const Outcome ahead = start(true);
    EXPECT_EQ(plain.state[0], "C:\\Data");
    EXPECT_EQ(plain.state[6], "0");  // no box
    EXPECT_EQ(ahead.state, plain.state);
    // Read once either way; ahead, not by the window's thread.
    ASSERT_EQ(plain.readers.size(), 1u);
    EXPECT_EQ(plain.readers.front(), std::this_thread::get_id());
    ASSERT_EQ(ahead.readers.size(), 1u);
    EXPECT_NE(ahead.readers.front(), std::this_thread::get_id());
}

// Runs `atPaint` at the first paint of any widget of `window`, once.
class FirstPaintHook final : public QObject {
public:
    FirstPaintHook(QWidget& window, std::function<void()> atPaint) : window_(window), atPaint_(std::move(atPaint)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Paint && atPaint_ && widget != nullptr && widget->window() == &window_)
            std::exchange(atPaint_, nullptr)();
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> atPaint_;
};

TEST(StartUpReadAheadTest, TheWindowPaintsBeforeTheRestoreWhichStartWaitsFor) {
    testing::TestApp();
    testsupport::TempFolder c;
    c.MakeFolder("Windows/system32");
    for (std::string_view component : kComponents) c.Write("Program Files/Viewer/" + std::string(component), "x");
    c.Write("Data/a.txt", "first");
    c.Write("Data/b.txt", "second");
    c.Write("Program Files/Viewer/setting.ini", "b.txt\r\nc:\\data\r\nc: [SYSTEM]\r\n");

    // The remembered folder's reading waits at the gate, which only the
    // window's first paint opens: the start ends in time only if the window
    // paints before the restore needs the folder. With `close`, the paint
    // also closes the window, and the restore must not run.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed at the first paint" : "left open");
        GatedFileSystem fs;
        fs.host = std::make_unique<platform::HostFileSystem>(std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        fs.onlyGated = "C:\\Data";
        fs.Close();
        platform::ui::FakeDialogs dialogs;
        ViewerOptions options;
        options.fs = &fs;
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.silent = true;
        options.endProgram = [] {};
        options.readFoldersAhead = true;
        ViewerApp app(options);
        Form1& form = app.Form();
        std::vector<std::string> atPaint;
        FirstPaintHook hook(app.Window(), [&] {
            atPaint = {form.Dir1.Path(), std::to_string(form.File1.ListIndex()), form.Caption()};
            if (close) app.Window().close();
            fs.Open();
        });
        app.Start();
        EXPECT_FALSE(fs.WaitedTooLong());
        // The window painted with the lists on the program's folder, as
        // they start, before the restore went to the remembered one.
        EXPECT_EQ(atPaint, (std::vector<std::string>{"C:\\Program Files\\Viewer", "-1", std::string(kInitialTitle)}));
        const std::vector<std::thread::id> readers = fs.ReadingThreadsOf("C:\\Data");
        ASSERT_EQ(readers.size(), 1u);
        EXPECT_NE(readers.front(), std::this_thread::get_id());
        if (close) {
            EXPECT_TRUE(app.Ended());
            EXPECT_EQ(form.Dir1.Path(), "C:\\Program Files\\Viewer");
            EXPECT_EQ(form.Caption(), kInitialTitle);
        } else {
            // Start returns with the restore done (the remembered file shown,
            // then every file listed), nothing asked of the user.
            EXPECT_EQ(form.Dir1.Path(), "C:\\Data");
            EXPECT_EQ(form.File1.ListCount(), 2);
            EXPECT_EQ(form.Caption(), "-b.txt-    ");
            EXPECT_TRUE(dialogs.Log().empty());
        }
    }
}

}  // namespace
}  // namespace viewer::qt
