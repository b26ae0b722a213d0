// The viewer's DjVu pane receiving documents for real: the control living in
// the pane's native child window loads the tests' recording plug-in (found
// where a browser keeps its plug-ins), a DjVu file chosen in the file list
// reaches it as a stream in 4096-byte chunks, and a document from a server on
// 127.0.0.1 reaches it through the download's notifications, which only Qt's
// event loop delivers here. This binary runs alone because the plug-in, once
// loaded, stays loaded in the process.

#include "viewer/qt/ViewerApp.h"

#include "platform/fs/HostFileSystem.h"
#include "platform/registry/Registry.h"
#include "tests/control/host/LocalHttpServer.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace viewer::qt {
namespace {

using testing_support::LocalHttpServer;
using testing_support::Recorder;

class DjVuPaneStreamTest : public testing::WithApp, public ::testing::Test {
protected:
    DjVuPaneStreamTest() {
        if (const char* previous = std::getenv("VELLORA_REGISTRY")) previous_ = previous;
        setenv("VELLORA_REGISTRY", (c.path() / "registry.txt").c_str(), 1);
        c.MakeFolder("Windows/system32");
        for (std::string_view component : kComponents)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        std::string document;
        for (int i = 0; i < 10000; ++i) document.push_back(static_cast<char>(i % 251));
        c.Write("Data/book.djvu", document);
        // The control and the plug-in read files through the process's file
        // system: drive C: is the test's folder, Z: the host's root where the
        // recording plug-in was built.
        auto drives = std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}, {'Z', "/", "HOST"}};
        fs = std::make_shared<platform::HostFileSystem>(drives);
        platform::SetFileSystem(fs);
        // Where a browser's plug-ins are: the folder of the registered
        // browser program, then "Plugins".
        platform::HKEY key = nullptr;
        const char* appPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe";
        if (platform::RegCreateKeyExA(platform::HKEY_LOCAL_MACHINE, appPath, 0, nullptr, 0, platform::KEY_WRITE,
                                      nullptr, &key, nullptr) == 0) {
            std::string browser = testing_support::WindowsForm(testing_support::VariantFolder("full") + "/browser.exe");
            platform::RegSetValueExA(key, "", 0, platform::REG_SZ, reinterpret_cast<const platform::BYTE*>(browser.c_str()),
                                     static_cast<platform::DWORD>(browser.size() + 1));
            platform::RegCloseKey(key);
        }
        ViewerOptions options;
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.endProgram = [] {};
        app = std::make_unique<ViewerApp>(options);
    }
    ~DjVuPaneStreamTest() override {
        app.reset();
        platform::SetFileSystem(nullptr);
        if (previous_) setenv("VELLORA_REGISTRY", previous_->c_str(), 1);
        else unsetenv("VELLORA_REGISTRY");
    }

    // Lets Qt's event loop run until the plug-in has seen the stream end.
    bool WaitForStreamEnd(const Recorder& recorder) {
        return QTest::qWaitFor([&] { return !recorder.Lines("NPP_DestroyStream").empty(); }, 20000);
    }
    static std::vector<std::string> Writes(const Recorder& recorder) { return recorder.Lines("NPP_Write "); }

    std::optional<std::string> previous_;
    testsupport::TempFolder c;
    std::shared_ptr<platform::HostFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    std::unique_ptr<ViewerApp> app;
};

TEST_F(DjVuPaneStreamTest, ALocalDocumentAndADownloadReachThePluginInTheDjVuPane) {
    Recorder recorder("full");
    ASSERT_TRUE(recorder.Loaded());
    recorder.Clear();
    app->Start();
    QMainWindow& window = app->Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* dirs = qobject_cast<QListWidget*>(app->Binder().WidgetOf("Dir1"));
    auto* files = qobject_cast<QListWidget*>(app->Binder().WidgetOf("File1"));
    ASSERT_TRUE(dirs && files);
    testing::Choose(dirs, "C:\\", true);
    testing::Choose(dirs, "Data", true);

    // A local file: read in 4096-byte chunks at once, inside the selection.
    testing::Choose(files, "book.djvu", false);
    platform::panes::IDjVuControl* djvu = app->Form().DjVu1.Object();
    ASSERT_NE(djvu, nullptr);
    EXPECT_EQ(djvu->SRC(), "file://C:\\Data\\book.djvu");
    ASSERT_TRUE(WaitForStreamEnd(recorder)) << "no plug-in stream in the DjVu pane";
    EXPECT_EQ(recorder.Lines("NPP_NewStream"),
              std::vector<std::string>{"NPP_NewStream type=\"image/vnd.djvu\" url=\"file://C:\\Data\\book.djvu\" seekable=0"});
    EXPECT_EQ(Writes(recorder), (std::vector<std::string>{"NPP_Write offset=0 len=4096 first=0",
                                                          "NPP_Write offset=4096 len=4096 first=80",
                                                          "NPP_Write offset=8192 len=1808 first=160"}));
    EXPECT_EQ(recorder.Lines("NPP_DestroyStream"),
              std::vector<std::string>{"NPP_DestroyStream url=\"file://C:\\Data\\book.djvu\" reason=0"});

    // A document from a server: the transfer's notifications come through
    // Qt's event loop, nothing else drains them.
    LocalHttpServer server;
    const std::string url = server.Url("/chunked/250000");
    recorder.Clear();
    ASSERT_TRUE(djvu->SetSRC(url));
    ASSERT_TRUE(WaitForStreamEnd(recorder)) << "the download never reached the plug-in";
    std::uint64_t next = 0;
    for (const std::string& line : Writes(recorder)) {
        unsigned long offset = 0, length = 0;
        int first = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "NPP_Write offset=%lu len=%lu first=%d", &offset, &length, &first), 3);
        EXPECT_EQ(offset, next);
        EXPECT_EQ(first, static_cast<int>(offset % 251));
        next = offset + length;
    }
    EXPECT_EQ(next, 250000u);
    EXPECT_EQ(recorder.Lines("NPP_DestroyStream"),
              std::vector<std::string>{"NPP_DestroyStream url=\"" + url + "\" reason=0"});
    for (const auto& box : dialogs.Log()) EXPECT_NE(box.title, "Failed to open") << box.text;
}

}  // namespace
}  // namespace viewer::qt
