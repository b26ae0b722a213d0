/*
 * Tests the address helpers and DocumentStreams, which announces each document to the recording
 * plug-in, feeds it through WriteReady and Write, and ends it with DestroyStream. Local file:
 * addresses are read through an IDocumentFiles, and any other address is handed to the host as a
 * download. Fakes stand in for the page, the files and the host, and record what DocumentStreams
 * asks of them. The fixture creates the plug-in instance and clears the recorder, so only stream
 * calls remain. The second part runs real downloads against LocalHttpServer and turns this
 * thread's message loop until each stream has ended.
 */
#include "control/host/DocumentStream.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/control/host/TempDocument.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace vellora;
using namespace testing_support;

namespace {

// ---- the address rules ----

struct DecodeCase {
    std::u16string in;
    std::u16string out;
};

// An escape needs both hex digits. So in "%%41" the first percent stays as it is and "%41" still
// decodes. "%ff" becomes the single UTF-16 unit U+00FF, not a UTF-8 byte.
TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
    const DecodeCase cases[] = {
        {u"file:///C:/Docs/a%20b.djvu", u"file:///C:/Docs/a b.djvu"},
        {u"%4a%4A", u"JJ"},
        {u"%ff", u"\u00ff"},
        {u"100%", u"100%"},
        {u"%2", u"%2"},
        {u"%zz%", u"%zz%"},
        {u"%%41", u"%A"},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.in), c.out);
}

TEST(PercentDecode, CutsLongAddresses) {
    std::u16string longAddress(5000, u'a');
    // With no escapes, a 5000-unit address is cut to exactly kLongestDecodedAddress units.
    EXPECT_EQ(PercentDecode(longAddress).size(), kLongestDecodedAddress);
    // Escapes are counted decoded: 3000 escapes give 2083 characters.
    std::u16string escapes;
    // 3000 escapes are 9000 input units. The result is still the full kLongestDecodedAddress of
    // 'A's, not fewer, because the limit applies to the output.
    for (int i = 0; i < 3000; ++i) escapes += u"%41";
    EXPECT_EQ(PercentDecode(escapes), std::u16string(kLongestDecodedAddress, u'A'));
}

TEST(LocalPathOf, SkipsSchemeAndSlashesAndCutsTheQuery) {
    EXPECT_EQ(LocalPathOf("file:///C:/x.djvu?page=3"), "C:/x.djvu");
    EXPECT_EQ(LocalPathOf("FILE://server/share/x.djvu"), "server/share/x.djvu");
    EXPECT_EQ(LocalPathOf("file://"), "");
    EXPECT_EQ(LocalPathOf("http://host/x.djvu"), std::nullopt);
    EXPECT_EQ(LocalPathOf("file:/x"), std::nullopt);
    EXPECT_EQ(LocalPathOf("C:\\x.djvu"), std::nullopt);
}

// A page whose address answers after a number of failed reads.
class FakePage final : public IPageLocation {
public:
    FakePage(std::u16string href, int failures = 0) : href_(std::move(href)), failures_(failures) {}
    // Counts every read, including failures. The first failures_ reads answer nullopt.
    std::optional<std::u16string> Href() override {
        ++reads;
        if (failures_ > 0) {
            --failures_;
            return std::nullopt;
        }
        return href_;
    }
    // Lets a test check how often ResolveSrc asked for the page's address.
    int reads = 0;

private:
    std::u16string href_;
    int failures_;
};

// Relative text joins the base cut after its last slash. Text starting with a slash joins the
// base's host root. Text with a colon before any slash is taken as absolute and returned
// unchanged.
TEST(ResolveSrc, AgainstTheHostingPage) {
    struct Case {
        std::u16string text;
        std::u16string result;
    };
    const Case cases[] = {
        {u"doc.djvu", u"http://host/dir/doc.djvu"},
        {u"/doc.djvu", u"http://host/doc.djvu"},
        {u"sub/doc.djvu", u"http://host/dir/sub/doc.djvu"},
        {u"C:\\x.djvu", u"C:\\x.djvu"},                  // a colon and no slash
        {u"http://other/x.djvu", u"http://other/x.djvu"},
        {u"a/b:c", u"http://host/dir/a/b:c"},            // the slash comes first
    };
    for (const auto& c : cases) {
        FakePage page(u"http://host/dir/page.htm");
        std::optional<std::u16string> base;
        // A fresh page and base for each case, so no read count or earlier base carries over.
        EXPECT_EQ(ResolveSrc(c.text, &page, &base), c.result);
    }
    // When given, the base out-parameter receives the page address exactly as read.
    std::optional<std::u16string> base;
    FakePage page(u"http://host/dir/page.htm");
    ResolveSrc(u"doc.djvu", &page, &base);
    EXPECT_EQ(base, u"http://host/dir/page.htm");
}

TEST(ResolveSrc, WithoutAPageOrItsAddress) {
    // With no page there is no base, so the text comes back as given.
    EXPECT_EQ(ResolveSrc(u"doc.djvu", nullptr, nullptr), u"doc.djvu");
    FakePage once(u"http://host/dir/page.htm", 1);   // one failure is retried
    EXPECT_EQ(ResolveSrc(u"doc.djvu", &once, nullptr), u"http://host/dir/doc.djvu");
    // Two reads prove exactly one retry after the failure.
    EXPECT_EQ(once.reads, 2);
    FakePage never(u"http://host/", 2);
    // Two failures give an empty result, so the address is read at most twice.
    EXPECT_EQ(ResolveSrc(u"doc.djvu", &never, nullptr), u"");
    // A base without the slashes it is cut at keeps what it has.
    FakePage bare(u"host");
    // "host" has no slash to cut at. A rooted path is appended to all of it, while relative text
    // has no directory to join and stays alone.
    EXPECT_EQ(ResolveSrc(u"/doc.djvu", &bare, nullptr), u"host/doc.djvu");
    EXPECT_EQ(ResolveSrc(u"doc.djvu", &bare, nullptr), u"doc.djvu");
}

// ---- documents pushed into the recording plug-in ----

// A file the test makes up: its size may be anything, its bytes are zeros.
class MadeUpFile final : public IDocumentFile {
public:
    // Any size can be reported, including past 32 bits, without a real file behind it.
    explicit MadeUpFile(std::uint64_t size) : size_(size) {}
    std::optional<std::uint64_t> Size() override { return size_; }
    // Every call fills and claims the whole count and never reports an end. Streams over such a
    // file stop only by their size or by the plug-in's refusal.
    std::int64_t Read(char* buffer, std::size_t count) override {
        std::memset(buffer, 0, count);
        return static_cast<std::int64_t>(count);
    }

private:
    std::uint64_t size_;
};

// The process's files, recording every path asked for; paths listed in
// madeUp open as made-up files instead.
class RecordingFiles final : public IDocumentFiles {
public:
    // The path is recorded before the lookup, so attempts that fail also show in opened. madeUp
    // keys must match exactly; any other path goes to the process's real files.
    std::unique_ptr<IDocumentFile> Open(const std::string& path) override {
        opened.push_back(path);
        if (auto it = madeUp.find(path); it != madeUp.end()) return std::make_unique<MadeUpFile>(it->second);
        return ProcessDocumentFiles().Open(path);
    }
    std::vector<std::string> opened;
    std::map<std::string, std::uint64_t> madeUp;
};

class RecordingHost final : public IDocumentHost {
public:
    void FailedToOpen(const std::string& path) override { failed.push_back(path); }
    void ReportError(const std::string& message) override { errors.push_back(message); }
    // Records the address and claims success without starting anything. The document stays open
    // until a test drives DataSink itself.
    bool StartDownload(dataDownLoad&, const std::u16string& address) override {
        downloads.push_back(address);
        return true;
    }
    std::vector<std::string> failed;
    std::vector<std::string> errors;
    std::vector<std::u16string> downloads;
};

class DocumentStreamsTest : public TempRegistry {
protected:
    // The recorder is cleared once before creating the instance and again after. StreamLines then
    // holds only what the test itself causes.
    void SetUp() override {
        TempRegistry::SetUp();
        ASSERT_TRUE(recorder_.Loaded());
        recorder_.Clear();
        library_.Acquire();
        ASSERT_TRUE(library_.Ready());
        // The type is set before Create. A test checks that streaming leaves it unchanged.
        instance_.mimeType = "image/vnd.djvu";
        ASSERT_TRUE(instance_.Create(library_, {}));
        recorder_.Clear();
    }
    void TearDown() override {
        // Streams are cleared before the instance they write to is destroyed.
        streams_.Clear();
        instance_.Destroy(library_);
        library_.Release(false, false);
        TempRegistry::TearDown();
    }
    // Only plug-in calls are kept, the lines beginning "NPP_".
    std::vector<std::string> StreamLines() const { return recorder_.Lines("NPP_"); }
    // The quoted form in which the recorder prints a url.
    static std::string Url(const std::string& path) { return "\"" + TempDocuments::Url(path) + "\""; }

    Recorder recorder_{"full"};
    TestPluginEnvironment environment_{BesidePlugin("full")};
    PluginLibrary library_{environment_};
    PluginInstance instance_;
    RecordingFiles files_;
    RecordingHost host_;
    // Declared after library_, instance_, host_ and files_. Those are built before it and
    // destroyed after it.
    DocumentStreams streams_{library_, instance_, host_, files_};
    TempDocuments documents_;
};

// 10000 bytes go out as 4096 + 4096 + 1808, each write preceded by its own WriteReady. The first
// byte of each write follows offset % 251.
TEST_F(DocumentStreamsTest, AFileArrivesIn4096ByteChunksThenEnds) {
    std::string path = documents_.Make("ten.djvu", 10000);
    streams_.Open(TempDocuments::WideUrl(path));
    EXPECT_EQ(StreamLines(), (std::vector<std::string>{
                                 "NPP_NewStream type=\"image/vnd.djvu\" url=" + Url(path) + " seekable=0",
                                 "NPP_WriteReady",
                                 "NPP_Write offset=0 len=4096 first=0",
                                 "NPP_WriteReady",
                                 "NPP_Write offset=4096 len=4096 first=80",     // 4096 % 251
                                 "NPP_WriteReady",
                                 "NPP_Write offset=8192 len=1808 first=160",    // 8192 % 251
                                 "NPP_DestroyStream url=" + Url(path) + " reason=0",
                             }));
    ASSERT_EQ(streams_.Documents().size(), 1u);
    // offset counts the bytes the plug-in took, here all 10000.
    EXPECT_EQ(streams_.Documents().front()->offset, 10000u);
    EXPECT_EQ(instance_.mimeType, "image/vnd.djvu");
    EXPECT_TRUE(host_.failed.empty());
    EXPECT_TRUE(host_.downloads.empty());
}

// With no bytes there is no WriteReady or Write, only the announcement and its end.
TEST_F(DocumentStreamsTest, AnEmptyFileIsAnnouncedAndEndedAtOnce) {
    std::string path = documents_.Make("empty.djvu", 0);
    streams_.Open(TempDocuments::WideUrl(path));
    EXPECT_EQ(StreamLines(), (std::vector<std::string>{
                                 "NPP_NewStream type=\"image/vnd.djvu\" url=" + Url(path) + " seekable=0",
                                 "NPP_DestroyStream url=" + Url(path) + " reason=0",
                             }));
}

// A WriteReady answer of 100 caps each write. 4096 bytes become 40 writes of 100 and a last one of
// 4096 - 4000 = 96.
TEST_F(DocumentStreamsTest, WritesFollowWhatThePluginIsReadyFor) {
    std::string path = documents_.Make("one.djvu", 4096);
    recorder_.Answer("WriteReady", "100");
    streams_.Open(TempDocuments::WideUrl(path));
    auto writes = recorder_.Lines("NPP_Write ");
    ASSERT_EQ(writes.size(), 41u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(writes[i], "NPP_Write offset=" + std::to_string(i * 100) + " len=100 first=" +
                                 std::to_string(i * 100 % 251));
    EXPECT_EQ(writes[40], "NPP_Write offset=4000 len=96 first=235");   // 4000 % 251
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u);
}

// The answer to Write decides where the next chunk starts. -1 leaves the offset unchanged, so the
// second chunk is also written at offset 0. With 0 or an over-large answer the offset jumps to the
// chunk's end, and the rest of a capped chunk (4096 - 1000 = 3096 bytes) is never offered. A
// negative WriteReady gives empty writes whose first byte is -1.
TEST_F(DocumentStreamsTest, WhatThePluginAnswersDecidesHowFarTheChunkGoes) {
    struct Case {
        const char* ready;
        const char* written;
        std::vector<std::string> writes;
        std::uint32_t offset;
    };
    const Case cases[] = {
        // Refused: the rest of each chunk is lost, later chunks still offered.
        {"100000", "-1", {"NPP_Write offset=0 len=4096 first=0", "NPP_Write offset=0 len=1000 first=80"}, 0},
        // Nothing taken counts as everything taken.
        {"100000", "0", {"NPP_Write offset=0 len=4096 first=0", "NPP_Write offset=4096 len=1000 first=80"}, 5096},
        // More than was offered counts as the rest of the chunk.
        {"1000", "99999",
         {"NPP_Write offset=0 len=1000 first=0", "NPP_Write offset=4096 len=1000 first=80"}, 5096},
        // Not ready at all: zero-length writes, and 0 taken skips the chunk.
        {"-5", "0", {"NPP_Write offset=0 len=0 first=-1", "NPP_Write offset=4096 len=0 first=-1"}, 5096},
    };
    for (const auto& c : cases) {
        std::string path = documents_.Make("five.djvu", 5096);
        recorder_.Clear();
        recorder_.Answer("WriteReady", c.ready);
        recorder_.Answer("Write", c.written);
        streams_.Open(TempDocuments::WideUrl(path));
        EXPECT_EQ(recorder_.Lines("NPP_Write "), c.writes) << c.ready << " " << c.written;
        // Each Open adds a document, so back() is the one this case just opened.
        EXPECT_EQ(streams_.Documents().back()->offset, c.offset) << c.ready << " " << c.written;
        EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u);
    }
}

TEST_F(DocumentStreamsTest, TheAddressIsDecodedAndCutAtItsQuery) {
    std::string path = documents_.Make("a b.djvu", 3);
    std::string folderUrl = TempDocuments::Url(documents_.Folder());
    std::u16string address(folderUrl.begin(), folderUrl.end());
    streams_.Open(address + u"/a%20b.djvu?page=3");
    // The opened path has "%20" decoded and "?page=3" removed, with the temp path prefixed by
    // "Z:".
    EXPECT_EQ(files_.opened.front(), "Z:" + path);
    // The announced url is decoded but still carries its query.
    EXPECT_EQ(StreamLines().front(), "NPP_NewStream type=\"image/vnd.djvu\" url=\"" + folderUrl +
                                         "/a b.djvu?page=3\" seekable=0");
    // The cut at the query is made in the stream's url itself.
    EXPECT_EQ(StreamLines().back(), "NPP_DestroyStream url=\"" + folderUrl + "/a b.djvu\" reason=0");
}

TEST_F(DocumentStreamsTest, AFailedPathIsTriedAsANetworkPathThenReported) {
    files_.madeUp["//server/share/x.djvu"] = 10;
    streams_.Open(u"file://server/share/x.djvu");
    // The path that failed is tried again with "//" in front. Here the made-up file answers that
    // second form, and its 10 bytes fit one write.
    EXPECT_EQ(files_.opened, (std::vector<std::string>{"server/share/x.djvu", "//server/share/x.djvu"}));
    EXPECT_EQ(recorder_.Lines("NPP_Write ").size(), 1u);
    EXPECT_TRUE(host_.failed.empty());

    recorder_.Clear();
    files_.opened.clear();
    streams_.Open(u"file:///nowhere/x.djvu");
    EXPECT_EQ(files_.opened, (std::vector<std::string>{"nowhere/x.djvu", "//nowhere/x.djvu"}));
    // Only the first form of the path is reported to the host.
    EXPECT_EQ(host_.failed, (std::vector<std::string>{"nowhere/x.djvu"}));
    // Announced, never ended.
    EXPECT_EQ(StreamLines(), (std::vector<std::string>{
                                 "NPP_NewStream type=\"image/vnd.djvu\" url=\"file:///nowhere/x.djvu\" seekable=0"}));
}

TEST_F(DocumentStreamsTest, AFileBeyond32BitOffsetsIsRefusedNotWrapped) {
    files_.madeUp["big.djvu"] = (1ull << 32) + 10;
    files_.madeUp["edge.djvu"] = 0xFFFFFFFFull;
    // A size of 2^32 + 10 is refused before any write. The stream ends with reason 1, and the
    // host's one error names the file.
    streams_.Open(u"file:///big.djvu");
    EXPECT_TRUE(recorder_.Lines("NPP_Write").empty());
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream"),
              (std::vector<std::string>{"NPP_DestroyStream url=\"file:///big.djvu\" reason=1"}));
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find("big.djvu"), std::string::npos);

    // The largest size that fits is read: only its first chunk is looked at here.
    recorder_.Clear();
    // Every write is refused, so each of the three 4096-byte chunks is offered exactly once. Three
    // writes show the whole size was read, and no error is reported.
    recorder_.Answer("Write", "-1");
    host_.errors.clear();
    files_.madeUp["edge.djvu"] = 4096 * 3;
    streams_.Open(u"file:///edge.djvu");
    EXPECT_EQ(recorder_.Lines("NPP_Write ").size(), 3u);
    EXPECT_TRUE(host_.errors.empty());
}

TEST_F(DocumentStreamsTest, OtherAddressesBecomeDownloadsAsGiven) {
    // Downloads get the address undecoded, while the announced url is decoded. A Windows path is
    // not a file: address, so it also becomes a download, and no file is opened.
    streams_.Open(u"http://host/a%20b.djvu");
    streams_.Open(u"C:\\docs\\x.djvu");
    EXPECT_EQ(host_.downloads, (std::vector<std::u16string>{u"http://host/a%20b.djvu", u"C:\\docs\\x.djvu"}));
    EXPECT_EQ(recorder_.Lines("NPP_NewStream"),
              (std::vector<std::string>{"NPP_NewStream type=\"image/vnd.djvu\" url=\"http://host/a b.djvu\" seekable=0",
                                        "NPP_NewStream type=\"image/vnd.djvu\" url=\"C:\\docs\\x.djvu\" seekable=0"}));
    EXPECT_TRUE(files_.opened.empty());
}

TEST_F(DocumentStreamsTest, NothingHappensWithoutAnAddressOrAReadyPlugin) {
    // An empty address adds no document and calls the plug-in not at all.
    streams_.Open(u"");
    EXPECT_TRUE(StreamLines().empty());
    EXPECT_TRUE(streams_.Documents().empty());

    TestPluginEnvironment missing(BesidePlugin("missing_variant"));
    PluginLibrary absent(missing);
    absent.Acquire();
    PluginInstance bare;
    // A library whose variant is missing leaves these streams unready. Open then adds no document
    // and opens no file.
    DocumentStreams unready(absent, bare, host_, files_);
    unready.Open(u"file:///x.djvu");
    EXPECT_TRUE(unready.Documents().empty());
    EXPECT_TRUE(files_.opened.empty());
}

TEST_F(DocumentStreamsTest, TheDataSinkDeliversThenEndsOnce) {
    // RecordingHost starts nothing, so the document waits for data given by hand.
    streams_.Open(u"http://host/x.djvu");
    dataDownLoad& document = *streams_.Documents().back();
    recorder_.Clear();
    std::string bytes(5000, '\x07');
    // The 5000 bytes go out as one write, not in 4096-byte chunks.
    streams_.DataSink(document, bytes.data(), 5000);
    // A null, empty piece marks the end: DestroyStream with reason 0, and active becomes 0.
    streams_.DataSink(document, nullptr, 0);
    streams_.DataSink(document, nullptr, 0);   // a second stop changes nothing
    EXPECT_EQ(StreamLines(), (std::vector<std::string>{
                                 "NPP_WriteReady",
                                 "NPP_Write offset=0 len=5000 first=7",
                                 "NPP_DestroyStream url=\"http://host/x.djvu\" reason=0",
                             }));
    EXPECT_EQ(document.active, 0);
}

}  // namespace

// ---- downloads from a server on this machine ----

#include <thread>

#include "platform/net/ThreadTasks.h"
#include "platform/net/UrlMoniker.h"
#include "platform/window/Window.h"
#include "tests/control/host/LocalHttpServer.h"

namespace {

// One turn of this thread's message loop: waits up to the time for a posted
// message, then dispatches what is queued. Download notifications arrive
// this way, on the thread that started the download.
void PumpMessages(int milliseconds) {
    platform::WaitForPostedMessage(static_cast<platform::DWORD>(milliseconds));
    platform::DrainPostedMessages();
}

// A host that starts real downloads through the streams it serves.
class DownloadingHost final : public IDocumentHost {
public:
    void FailedToOpen(const std::string&) override {}
    void ReportError(const std::string& message) override { errors.push_back(message); }
    std::vector<std::string> errors;
    // Hands the address back to the streams, so a real moniker download begins. streams must be
    // set before any Open.
    bool StartDownload(dataDownLoad& document, const std::u16string& address) override {
        return streams->StartDownload(document, address);
    }
    DocumentStreams* streams = nullptr;
};

class DownloadTest : public DocumentStreamsTest {
protected:
    void SetUp() override {
        DocumentStreamsTest::SetUp();
        // Set after the base setup, once downloads_ exists. The base streams_ keeps using
        // RecordingHost.
        host_.streams = &downloads_;
    }
    void TearDown() override {
        // Clearing first cuts off running transfers. The pumping after it, up to about 50 × 20 ms,
        // lets their endings arrive before the instance is destroyed.
        downloads_.Clear();
        // Let the transfers that were cut off report their end, so nothing
        // they hold is left behind.
        for (int i = 0; i < 50; ++i) {
            PumpMessages(20);
        }
        DocumentStreamsTest::TearDown();
    }
    // Opens the address and runs the notifications on this thread until the
    // download has ended; false when it did not end in time.
    bool Download(const std::string& url) {
        downloads_.Open(std::u16string(url.begin(), url.end()));
        // No document means Open refused the address, for instance on an empty address or a
        // plug-in that is not ready.
        if (downloads_.Documents().empty()) return false;
        const dataDownLoad& document = *downloads_.Documents().back();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Notifications run only while this thread pumps. The loop ends when active is cleared or
        // after 20 seconds.
        while (document.active && std::chrono::steady_clock::now() < deadline) {
            PumpMessages(50);
        }
        return !document.active;
    }
    // The writes are contiguous and each starts with the byte its offset
    // names; answers the bytes written.
    std::uint64_t CheckedWrites() {
        std::uint64_t next = 0;
        for (const auto& line : recorder_.Lines("NPP_Write ")) {
            unsigned long offset = 0, length = 0;
            int first = 0;
            // All three fields must parse, or the offsets compared below mean nothing.
            EXPECT_EQ(std::sscanf(line.c_str(), "NPP_Write offset=%lu len=%lu first=%d", &offset, &length, &first), 3);
            EXPECT_EQ(offset, next) << line;
            EXPECT_EQ(first, static_cast<int>(offset % 251)) << line;
            next = offset + length;
        }
        return next;
    }

    LocalHttpServer server_;
    DownloadingHost host_;
    // Declared after server_ and host_, so it is destroyed before either of them.
    DocumentStreams downloads_{library_, instance_, host_};
};

TEST_F(DownloadTest, EveryKindOfServerEndsTheStreamOnceAfterWhatArrived) {
    struct Case {
        std::string path;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"/whole/100000", 100000},
        {"/slow/50000", 50000},
        {"/chunked/25500", 25500},
        {"/fail", 0},               // a failed transfer still ends the stream
        {"/vanish/40000", 20000},   // cut off half-way: what came is delivered
        {"/hangup", 0},             // the server closes without a word
        {"refused", 0},             // nobody listens
        {"dict", 0},                // a protocol no moniker downloads is not spoken
        {"redirect-to-file", 0},    // nor is a redirection to a local file followed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        recorder_.Clear();
        // "dict" replaces the four letters "http" and keeps the server's host, port and path. The
        // redirect target is a local file address, and the empty writes show it is not followed.
        std::string url = c.path == "refused"            ? LocalHttpServer::RefusingUrl("/x.djvu")
                          : c.path == "dict"             ? "dict" + server_.Url("/whole/1000").substr(4)
                          : c.path == "redirect-to-file" ? server_.Url("/redirect/file:///etc/hostname")
                                                         : server_.Url(c.path);
        ASSERT_TRUE(Download(url));
        // /vanish sends half of its announced 40000 bytes, so 20000 arrive. Every case, failed or
        // not, ends with reason 0.
        EXPECT_EQ(CheckedWrites(), c.bytes);
        EXPECT_EQ(recorder_.Lines("NPP_NewStream"),
                  std::vector<std::string>{"NPP_NewStream type=\"image/vnd.djvu\" url=\"" + url + "\" seekable=0"});
        EXPECT_EQ(recorder_.Lines("NPP_DestroyStream"),
                  std::vector<std::string>{"NPP_DestroyStream url=\"" + url + "\" reason=0"});
        // An ended document no longer holds its download.
        EXPECT_EQ(downloads_.Documents().back()->download, nullptr);
    }
}

TEST_F(DownloadTest, ATransferFasterThanTheThreadWaitsForItAndArrivesWhole) {
    // More than the transfer holds for a thread that does not turn its loop.
    const std::uint64_t size = 24000000;
    std::string url = server_.Url("/whole/" + std::to_string(size));
    downloads_.Open(std::u16string(url.begin(), url.end()));
    // The thread sleeps without pumping, so nothing can reach the plug-in meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // However much arrived meanwhile, the thread has at most one notification
    // waiting, not one per piece received.
    EXPECT_LE(platform::net::PendingThreadTasks(platform::net::CurrentThreadTasks()), 1u);
    // Delivery happens only on this thread, so no write has been made before it pumps.
    EXPECT_TRUE(recorder_.Lines("NPP_Write").empty());
    const dataDownLoad& document = *downloads_.Documents().back();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (document.active && std::chrono::steady_clock::now() < deadline) PumpMessages(50);
    ASSERT_FALSE(document.active);
    // Once pumped, the 24,000,000 bytes arrive contiguous and complete.
    EXPECT_EQ(CheckedWrites(), size);
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u);
}

TEST_F(DownloadTest, ATransferPastThe32BitSizesIsRefusedNotWrapped) {
    // The largest transfer lowered, so that the end past it shows without
    // moving 4 GiB; transfers of the largest size and below are whole.
    struct Case {
        std::string path;
        std::uint64_t written;
        int reason;
    };
    const Case cases[] = {
        {"/whole/100000", 60000, 1},
        {"/chunked/60000", 60000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        recorder_.Clear();
        host_.errors.clear();
        // The lowered limit is 60000. /whole/100000 announces more than that, so it is cut at
        // 60000 and ends with reason 1. /chunked/60000 is exactly at the limit and arrives whole.
        platform::net::SetLargestTransfer(60000);
        std::string url = server_.Url(c.path);
        bool ended = Download(url);
        // The limit is put back before the assertion, so a failed case cannot leave it lowered for
        // later tests.
        platform::net::SetLargestTransfer(~0ull);
        ASSERT_TRUE(ended);
        EXPECT_EQ(CheckedWrites(), c.written);
        EXPECT_EQ(recorder_.Lines("NPP_DestroyStream"),
                  std::vector<std::string>{"NPP_DestroyStream url=\"" + url + "\" reason=" + std::to_string(c.reason)});
        if (c.reason == 0) {
            EXPECT_TRUE(host_.errors.empty());
        } else {
            EXPECT_EQ(host_.errors, std::vector<std::string>{"The document is too large to be opened: " + url});
        }
        EXPECT_EQ(downloads_.Documents().back()->download, nullptr);
    }
    // A local file read through the moniker ends the same way.
    recorder_.Clear();
    host_.errors.clear();
    std::string path = documents_.Make("local.djvu", 70000);
    // A 70000-byte local file with the limit at 65536 delivers exactly 65536 bytes and raises one
    // error.
    platform::net::SetLargestTransfer(65536);
    bool ended = Download(WindowsForm(path));
    platform::net::SetLargestTransfer(~0ull);
    ASSERT_TRUE(ended);
    EXPECT_EQ(CheckedWrites(), 65536u);
    EXPECT_EQ(host_.errors.size(), 1u);
}

TEST_F(DownloadTest, AWindowsPathIsReadThroughTheMonikerToo) {
    std::string path = documents_.Make("local.djvu", 70000);
    std::string windowsPath = WindowsForm(path);
    ASSERT_TRUE(Download(windowsPath));
    EXPECT_EQ(CheckedWrites(), 70000u);
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u);
    recorder_.Clear();
    // A drive that does not exist ends the stream without a write.
    ASSERT_TRUE(Download("Q:\\nowhere\\x.djvu"));   // no such drive: ended at once
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u);
    EXPECT_TRUE(recorder_.Lines("NPP_Write").empty());
}

TEST_F(DownloadTest, ClearingAbortsARunningDownloadAndHearsNothingMore) {
    // The first download can never connect. The second is cut off during its slow pieces.
    downloads_.Open(u"http://127.0.0.1:1/");   // nothing listens there
    std::string url = server_.Url("/slow/100000");
    downloads_.Open(std::u16string(url.begin(), url.end()));
    PumpMessages(100);
    downloads_.Clear();
    // The recorder is cleared after the streams are, so only later notifications could show here.
    // An empty log proves the aborted transfers reach the plug-in no more.
    recorder_.Clear();
    for (int i = 0; i < 20; ++i) {
        PumpMessages(20);
    }
    EXPECT_TRUE(recorder_.Log().empty());
}

}  // namespace
