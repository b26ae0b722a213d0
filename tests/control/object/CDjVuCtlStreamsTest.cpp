// Documents reaching the plug-in through a control: a local file the control
// cannot open, one too large for the stream's offsets, and downloads whose
// notifications arrive through the message loop of the control's thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/net/ThreadTasks.h"
#include "platform/window/MessageBox.h"
#include "tests/control/host/LocalHttpServer.h"
#include "tests/control/object/ControlFixture.h"
#include "tests/control/object/EventSink.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;
using platform::net::CurrentThreadTasks;
using platform::net::PendingThreadTasks;

namespace {

constexpr DISPID kSrc = 1;
constexpr DISPID kPlugInError = 9;

// Boxes answered with OK, each noted with the window that owned it.
class OwnerNotingDialogs final : public platform::ui::IDialogs {
public:
    struct Box {
        std::string text;
        std::string title;
        HWND owner;
    };
    platform::ui::MsgBoxResult MessageBox(const platform::ui::MessageBoxRequest& request) override {
        boxes.push_back({request.text, request.title, MessageBoxOwner()});
        return platform::ui::MsgBoxResult::Ok;
    }
    std::optional<std::string> InputBox(const platform::ui::InputBoxRequest&) override { return std::nullopt; }
    std::vector<Box> boxes;
};

// One turn of the thread's message loop.
void PumpMessages(DWORD milliseconds) {
    WaitForPostedMessage(milliseconds);
    DrainPostedMessages();
}

class StreamsTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        SetMessageBoxService(&dialogs_);
        CreateWindow();
        ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point_.Out()), S_OK);
        ASSERT_EQ(point_->Advise(&sink_, &cookie_), S_OK);
        recorder_.Clear();
    }
    void TearDown() override {
        if (point_) point_->Unadvise(cookie_);
        point_.Reset();
        ControlTest::TearDown();
        // Transfers cut off by the control's end report it; let them.
        for (int i = 0; i < 10 && PendingThreadTasks(CurrentThreadTasks()) > 0; ++i) PumpMessages(50);
        SetMessageBoxService(nullptr);
    }
    HRESULT PutSrc(const std::string& address) {
        std::u16string wide(address.begin(), address.end());
        return PutText(kSrc, wide.c_str());
    }
    // Turns the loop until the stream has ended or 20 s have passed.
    bool PumpUntilEnded() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (recorder_.Lines("NPP_DestroyStream").empty() && std::chrono::steady_clock::now() < deadline)
            PumpMessages(50);
        return !recorder_.Lines("NPP_DestroyStream").empty();
    }
    // Bytes written, after checking the writes are contiguous and carry the
    // server's pattern.
    std::uint64_t CheckedWrites() {
        std::uint64_t next = 0;
        for (const auto& line : recorder_.Lines("NPP_Write ")) {
            unsigned long offset = 0, length = 0;
            int first = 0;
            EXPECT_EQ(std::sscanf(line.c_str(), "NPP_Write offset=%lu len=%lu first=%d", &offset, &length, &first), 3);
            EXPECT_EQ(offset, next) << line;
            EXPECT_EQ(first, static_cast<int>(offset % 251)) << line;
            next = offset + length;
        }
        return next;
    }

    OwnerNotingDialogs dialogs_;
    ComPtr<IConnectionPoint> point_;
    RecordingSink sink_{"sink"};
    DWORD cookie_ = 0;
    TempDocuments documents_;
};

TEST_F(StreamsTest, ALocalFileThatCannotBeReadShowsItsBoxOverTheControlAndStartsAfresh) {
    // A folder under a document's name: found, but no file to read.
    std::filesystem::create_directory(documents_.Folder() + "/folder.djvu");
    struct Case {
        std::string address;
        std::string path;   // the box's text
    };
    const Case cases[] = {
        {"file:///Z:/no/such/file.djvu", "Z:/no/such/file.djvu"},
        {TempDocuments::Url(documents_.Folder() + "/folder.djvu") + "?page=2",
         "Z:" + documents_.Folder() + "/folder.djvu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        dialogs_.boxes.clear();
        recorder_.Clear();
        ASSERT_EQ(PutSrc(c.address), S_OK);
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].text, c.path);
        EXPECT_EQ(dialogs_.boxes[0].title, "Failed to open");
        EXPECT_EQ(dialogs_.boxes[0].owner, window_);
        // The stream is announced and never ended; the instance starts again without a document.
        EXPECT_TRUE(recorder_.Lines("NPP_Write").empty());
        EXPECT_TRUE(recorder_.Lines("NPP_DestroyStream").empty());
        // The last instance is a fresh one without a document.
        auto lines = InstanceLines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
                  (std::vector<std::string>{"NPP_Destroy pdata=ours",
                                            "NPP_New type=\"image/vnd.djvu\" mode=1 argc=0 ends=null saved=null",
                                            "NPP_SetWindow window=set x=0 y=0 width=0 height=0"}));
    }
    EXPECT_TRUE(sink_.calls.empty());   // a box, not an error event
}

TEST_F(StreamsTest, AFileBeyondThe32BitOffsetsIsRefusedWithAnErrorNamingIt) {
    // A sparse file: its size is past 4 GiB, its blocks are never written.
    const std::string path = documents_.Folder() + "/huge.djvu";
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>((1ull << 32) + 10)), 0);
    ::close(fd);

    ASSERT_EQ(PutSrc(TempDocuments::Url(path)), S_OK);
    const std::string windowsPath = "Z:" + path;
    ASSERT_EQ(sink_.calls.size(), 1u);
    EXPECT_EQ(sink_.calls[0].rfind("sink " + std::to_string(kPlugInError) + " ", 0), 0u) << sink_.calls[0];
    EXPECT_NE(sink_.calls[0].find(windowsPath), std::string::npos) << sink_.calls[0];
    Bstr last;
    ASSERT_EQ(control_->GetLastDjVuError(last.Out()), S_OK);
    EXPECT_NE(ToNarrow(CP_UTF8, last.view()).value_or("").find(windowsPath), std::string::npos);
    // Nothing is delivered, wrapped or cut: the stream ends at once, as failed.
    EXPECT_TRUE(recorder_.Lines("NPP_Write").empty());
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream"),
              std::vector<std::string>{"NPP_DestroyStream url=\"" + TempDocuments::Url(path) + "\" reason=1"});
    EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(StreamsTest, ADownloadArrivesOnlyAsTheControlsThreadTurnsItsLoop) {
    LocalHttpServer server;
    const std::string url = server.Url("/whole/300000");
    ASSERT_EQ(PutSrc(url), S_OK);
    // The transfer runs, but nothing reaches the plug-in from another thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PendingThreadTasks(CurrentThreadTasks()) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(recorder_.Lines("NPP_Write").empty());
    EXPECT_EQ(recorder_.Lines("NPP_NewStream").size(), 1u);
    ASSERT_TRUE(PumpUntilEnded());
    EXPECT_EQ(CheckedWrites(), 300000u);
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream"),
              std::vector<std::string>{"NPP_DestroyStream url=\"" + url + "\" reason=0"});
}

TEST_F(StreamsTest, AControlLetGoMidDownloadHearsNothingMore) {
    LocalHttpServer server;
    ASSERT_EQ(PutSrc(server.Url("/slow/200000")), S_OK);
    PumpMessages(100);
    point_->Unadvise(cookie_);
    point_.Reset();
    control_->Release();
    control_ = nullptr;
    recorder_.Clear();
    for (int i = 0; i < 10; ++i) PumpMessages(30);
    EXPECT_TRUE(recorder_.Lines("NPP_Write").empty());
    EXPECT_TRUE(recorder_.Lines("NPP_DestroyStream").empty());
    // The cut-off transfer's last notifications were delivered to nobody.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PendingThreadTasks(CurrentThreadTasks()) > 0 && std::chrono::steady_clock::now() < deadline)
        PumpMessages(50);
    EXPECT_EQ(PendingThreadTasks(CurrentThreadTasks()), 0u);
}

}  // namespace
