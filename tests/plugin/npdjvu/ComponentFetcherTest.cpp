// Component files of a document of separate files on a server: the
// addresses they are asked for at, the stream urls they come back with,
// and what the decoder is told while they arrive, once they have, and
// when they fail.
#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "control/host/DocumentStream.h"
#include "platform/text/CodePages.h"
#include "plugin/npdjvu/ComponentFetcher.h"
#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"

using namespace npdjvu;

namespace {

struct AddressCase {
    const char* document;
    std::string name;
    std::optional<std::string> address;
};

TEST(ComponentAddress, IsTheNameEscapedInTheDocumentsFolder) {
    const AddressCase cases[] = {
        {"http://host/books/index.djvu", "p1.djvu", "http://host/books/p1.djvu"},
        {"https://host:8080/a/b/index.djvu?x=1/2#part", "p 1.djvu", "https://host:8080/a/b/p%201.djvu"},
        {"HTTP://host/index.djvu", "p%.djvu", "HTTP://host/p%25.djvu"},
        {"http://host", "p.djvu", "http://host/p.djvu"},
        {"ftp://host/pub/index.djvu", "p#1?.djvu", "ftp://host/pub/p%231%3F.djvu"},
        // A UTF-8 name goes as its bytes.
        {"http://host/index.djvu", "\xC3\xA9t\xC3\xA9.djvu", "http://host/%C3%A9t%C3%A9.djvu"},
        // The document's url text holds one character per byte its address
        // decoded to ("%C3%A9" gave the characters C3 and A9): the folder
        // goes back to those bytes.
        {"http://host/caf\xC3\x83\xC2\xA9/my books/index.djvu", "p.djvu", "http://host/caf%C3%A9/my%20books/p.djvu"},
        // Names that would leave the folder, and documents with no folder
        // on a server.
        {"http://host/books/index.djvu", "../secret.djvu", std::nullopt},
        {"http://host/books/index.djvu", "..", std::nullopt},
        {"http://host/books/index.djvu", "sub/p.djvu", std::nullopt},
        {"http://host/books/index.djvu", "sub\\p.djvu", std::nullopt},
        {"http://host/books/index.djvu", "/etc/p.djvu", std::nullopt},
        {"http://host/books/index.djvu", "C:p.djvu", std::nullopt},
        {"http://host/books/index.djvu", "http://elsewhere/p.djvu", std::nullopt},
        {"http://host/books/index.djvu", "", std::nullopt},
        {"http://host/books/index.djvu", "p\n.djvu", std::nullopt},
        {"file:///C:/books/index.djvu", "p.djvu", std::nullopt},
        {"C:\\books\\index.djvu", "p.djvu", std::nullopt},
        {"dict://host/index.djvu", "p.djvu", std::nullopt},
        {"http:///index.djvu", "p.djvu", std::nullopt},
    };
    for (const AddressCase& c : cases) EXPECT_EQ(ComponentAddress(c.document, c.name), c.address) << c.document << " + " << c.name;
}

TEST(ComponentAddress, StreamUrlIsWhatTheControlMakesOfTheAddress) {
    // The control decodes the address it is asked for into the url of the
    // stream it opens; the fetcher must expect exactly that text.
    const char* const addresses[] = {
        "http://host/books/p1.djvu",
        "http://host/caf%C3%A9/my%20books/p%201.djvu",
        "http://host/p%2.djvu",
        "http://host/p%zz%4",
        "http://host/%41%62%7e",
    };
    for (const char* address : addresses) {
        const std::u16string wide(address, address + std::char_traits<char>::length(address));
        const auto control = platform::ToNarrow(platform::CP_UTF8, vellora::PercentDecode(wide));
        ASSERT_TRUE(control) << address;
        EXPECT_EQ(StreamUrlOf(address), *control) << address;
    }
    const std::string longAddress = "http://host/" + std::string(3000, 'a');
    EXPECT_EQ(StreamUrlOf(longAddress).size(), vellora::kLongestDecodedAddress);
}

// A component file as the server holds it: the 4-byte prefix, then its FORM.
std::vector<std::uint8_t> PageFile(int number) {
    return djvu::encodePage(npdjvu::testing::MakePage(60, 40, number, false));
}

class Fetcher : public ::testing::Test {
protected:
    static constexpr const char* kDocument = "http://host/books/index.djvu";

    // Asks the source for names while wanting; the requests sent.
    std::vector<std::string> Want(const std::vector<std::string>& names) {
        fetcher_.BeginWanting();
        for (const std::string& name : names) {
            auto answer = source_(name);
            EXPECT_FALSE(answer.ok()) << name;
        }
        const auto wanted = fetcher_.EndWanting();
        std::vector<std::string> sent;
        fetcher_.Send(wanted, [&](const std::string& address) {
            sent.push_back(address);
            return accept_;
        });
        return sent;
    }
    // A stream for an address, as the control announces it.
    NPStream& Announce(const std::string& address) {
        urls_.push_back(StreamUrlOf(address));
        streams_.push_back(NPStream{});
        streams_.back().url = urls_.back().c_str();
        return streams_.back();
    }
    void Deliver(NPStream& stream, const std::vector<std::uint8_t>& bytes, std::size_t chunk = 1000) {
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            const auto n = static_cast<std::int32_t>(std::min(chunk, bytes.size() - at));
            ASSERT_GT(fetcher_.WriteReady(&stream), 0);
            ASSERT_EQ(fetcher_.Write(&stream, static_cast<std::int32_t>(at), n, bytes.data() + at), n);
        }
    }

    ComponentFetcher fetcher_{kDocument, 1 << 20};
    djvu::ComponentSource source_ = fetcher_.Source();
    bool accept_ = true;
    std::list<std::string> urls_;
    std::list<NPStream> streams_;
};

TEST_F(Fetcher, AsksForEachWantedFileOnceAndHandsItOverWhenWhole) {
    // Outside a wanting pass nothing is asked for.
    auto early = source_("p1.djvu");
    ASSERT_FALSE(early.ok());
    EXPECT_EQ(early.error().kind, djvu::ErrorKind::NotAvailableYet);
    EXPECT_TRUE(fetcher_.EndWanting().empty());

    EXPECT_EQ(Want({"p2.djvu", "p1.djvu", "p2.djvu"}),
              (std::vector<std::string>{"http://host/books/p2.djvu", "http://host/books/p1.djvu"}));
    EXPECT_EQ(fetcher_.Outstanding(), 2);
    EXPECT_TRUE(Want({"p1.djvu", "p2.djvu"}).empty()) << "asked for again";

    // A stream of another address is not one of ours; the file's own is.
    EXPECT_FALSE(fetcher_.TakeStream(&Announce("http://host/books/p3.djvu")));
    EXPECT_FALSE(fetcher_.TakeStream(&Announce("http://host/other/p1.djvu")));
    NPStream& stream = Announce("http://host/books/p1.djvu");
    ASSERT_TRUE(fetcher_.TakeStream(&stream));
    EXPECT_TRUE(fetcher_.Owns(&stream));
    EXPECT_FALSE(fetcher_.TakeStream(&Announce("http://host/books/p1.djvu"))) << "one stream a file";

    const auto file = PageFile(1);
    Deliver(stream, file, 700);
    // Bytes sent again are taken and not kept twice.
    ASSERT_EQ(fetcher_.Write(&stream, 0, 100, file.data()), 100);
    auto waiting = source_("p1.djvu");
    ASSERT_FALSE(waiting.ok());
    EXPECT_EQ(waiting.error().kind, djvu::ErrorKind::NotAvailableYet);
    EXPECT_FALSE(fetcher_.TakeSettled());
    fetcher_.End(&stream, NPRES_DONE);
    EXPECT_TRUE(fetcher_.TakeSettled());
    EXPECT_EQ(fetcher_.Outstanding(), 1);
    auto arrived = source_("p1.djvu");
    ASSERT_TRUE(arrived.ok()) << arrived.error().describe();
    EXPECT_EQ(**arrived, file);
    EXPECT_EQ(fetcher_.Reader()("p1.djvu").bytes, file);
    EXPECT_NE(fetcher_.Reader()("p2.djvu").error, "");
    // Later writes to the ended stream are refused.
    EXPECT_EQ(fetcher_.Write(&stream, static_cast<std::int32_t>(file.size()), 1, file.data()), -1);
}

TEST_F(Fetcher, AsksForAFewFilesAtOnceAndThenForWhatIsWantedNow) {
    const std::vector<std::string> pages{"p1.djvu", "p2.djvu", "p3.djvu", "p4.djvu", "p5.djvu", "p6.djvu"};
    const auto first = Want(pages);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(ComponentFetcher::kMaxOutstanding));
    EXPECT_EQ(first.front(), "http://host/books/p1.djvu");
    EXPECT_TRUE(Want(pages).empty()) << "more asked for while the first are on their way";

    // One arrives; the reader has moved on meanwhile and wants p6 before p5.
    NPStream& stream = Announce(first.front());
    ASSERT_TRUE(fetcher_.TakeStream(&stream));
    Deliver(stream, PageFile(1));
    fetcher_.End(&stream, NPRES_DONE);
    EXPECT_EQ(Want({"p6.djvu", "p5.djvu"}), std::vector<std::string>{"http://host/books/p6.djvu"});
}

TEST_F(Fetcher, RefusesNamesLeavingTheFolderWithoutAskingForThem) {
    EXPECT_TRUE(Want({"../p1.djvu", "/p1.djvu", "http://elsewhere/p1.djvu"}).empty());
    auto refused = source_("../p1.djvu");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, djvu::ErrorKind::Missing);
    EXPECT_NE(refused.error().message.find("../p1.djvu"), std::string::npos);
}

struct FailingCase {
    const char* what;
    std::vector<std::uint8_t> bytes;   // delivered in order
    NPReason reason;
    const char* says;                  // part of the error
};

TEST_F(Fetcher, AFileThatFailsFailsItsPagesForGood) {
    const auto whole = PageFile(2);
    const std::vector<std::uint8_t> html{'<', 'h', 't', 'm', 'l', '>', 'N', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd', '<', '/', 'h', 't', 'm', 'l', '>'};
    const FailingCase cases[] = {
        {"nothing", {}, NPRES_DONE, "sent nothing"},
        {"an error page", html, NPRES_DONE, "not a DjVu file"},
        {"half of it", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)), NPRES_DONE, "cut off"},
        {"all of it, ended as failed", whole, NPRES_NETWORK_ERR, "broke off"},
    };
    int number = 0;
    for (const FailingCase& c : cases) {
        const std::string name = "f" + std::to_string(++number) + ".djvu";
        ASSERT_EQ(Want({name}).size(), 1u) << c.what;
        NPStream& stream = Announce(std::string("http://host/books/") + name);
        ASSERT_TRUE(fetcher_.TakeStream(&stream)) << c.what;
        Deliver(stream, c.bytes);
        fetcher_.End(&stream, c.reason);
        EXPECT_TRUE(fetcher_.TakeSettled()) << c.what;
        auto answer = source_(name);
        ASSERT_FALSE(answer.ok()) << c.what;
        EXPECT_EQ(answer.error().kind, djvu::ErrorKind::Missing) << c.what;
        EXPECT_NE(answer.error().message.find(c.says), std::string::npos) << c.what << ": " << answer.error().message;
        EXPECT_NE(answer.error().message.find("http://host/books/" + name), std::string::npos) << c.what;
        EXPECT_TRUE(Want({name}).empty()) << c.what << ": asked for again";
    }
    EXPECT_EQ(fetcher_.Outstanding(), 0);
}

TEST_F(Fetcher, ARefusedRequestAGapAndTooManyBytesFailTheFile) {
    accept_ = false;
    ASSERT_EQ(Want({"p1.djvu"}).size(), 1u);
    auto refused = source_("p1.djvu");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, djvu::ErrorKind::Missing);
    EXPECT_EQ(fetcher_.Outstanding(), 0);

    accept_ = true;
    Want({"p2.djvu", "p3.djvu"});
    NPStream& gap = Announce("http://host/books/p2.djvu");
    ASSERT_TRUE(fetcher_.TakeStream(&gap));
    const std::vector<std::uint8_t> bytes(4096, 7);
    ASSERT_EQ(fetcher_.Write(&gap, 0, 100, bytes.data()), 100);
    EXPECT_EQ(fetcher_.Write(&gap, 200, 100, bytes.data()), -1);
    EXPECT_EQ(source_("p2.djvu").error().kind, djvu::ErrorKind::Missing);
    EXPECT_EQ(fetcher_.WriteReady(&gap), 0);

    // The fetcher holds at most its limit (1 MiB here) of files.
    NPStream& large = Announce("http://host/books/p3.djvu");
    ASSERT_TRUE(fetcher_.TakeStream(&large));
    std::int32_t result = 0;
    for (std::int32_t at = 0; result >= 0 && at <= (2 << 20); at += 4096)
        result = fetcher_.Write(&large, at, 4096, bytes.data());
    EXPECT_EQ(result, -1);
    auto tooLarge = source_("p3.djvu");
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_NE(tooLarge.error().message.find("larger"), std::string::npos) << tooLarge.error().message;
}

TEST_F(Fetcher, AFileMayArriveFromInsideItsRequest) {
    // The control opens the stream, and a local file's stream even ends,
    // before the request returns.
    const auto file = PageFile(3);
    fetcher_.BeginWanting();
    (void)source_("p3.djvu");
    fetcher_.Send(fetcher_.EndWanting(), [&](const std::string& address) {
        NPStream& stream = Announce(address);
        if (!fetcher_.TakeStream(&stream)) return false;
        Deliver(stream, file);
        fetcher_.End(&stream, NPRES_DONE);
        return true;
    });
    auto arrived = source_("p3.djvu");
    ASSERT_TRUE(arrived.ok()) << arrived.error().describe();
    EXPECT_EQ(**arrived, file);
}

TEST(FetcherSource, OutlivingItsFetcherKnowsNoFile) {
    djvu::ComponentSource source;
    {
        ComponentFetcher fetcher("http://host/index.djvu", 1 << 20);
        source = fetcher.Source();
    }
    auto answer = source("p1.djvu");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().kind, djvu::ErrorKind::Missing);
}

}  // namespace
