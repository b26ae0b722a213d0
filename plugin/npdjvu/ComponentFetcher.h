#pragma once
// The component files of a document of separate files that came from a
// server. Each file is asked for once, by its address beside the index
// file, when a page the reader wants needs it; the control answers with a
// stream of its own into the same instance, recognised here by its url.
// The decoder reads the files through the source this fetcher gives it:
// files still on their way keep their pages waiting, files that failed give
// their pages an error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/djvu/Document.h"
#include "plugin/npdjvu/Contract.h"
#include "plugin/npdjvu/DocumentBundler.h"

namespace npdjvu {

// Whether component files can be fetched from beside a document at this
// address: http, https, ftp and ftps addresses.
bool IsFetchableAddress(std::string_view documentUrl);

// The address of a component file named `name` in the folder of the
// document at `documentUrl` (the url text of the document's stream), every
// character that does not belong in an address written as %hh. Nothing for
// a name that would leave the folder (a path, a drive, "..") or a document
// address without a folder.
std::optional<std::string> ComponentAddress(std::string_view documentUrl, const std::string& name);

// The url text the control gives the stream it opens for an address: each
// %hh turned into the character of that code, the result in UTF-8, at most
// 2083 characters.
std::string StreamUrlOf(std::string_view address);

class ComponentFetcher {
public:
    // The largest component file taken.
    static constexpr std::size_t kMaxComponentBytes = std::size_t{64} << 20;
    // The most files asked for and not settled at once.
    static constexpr int kMaxOutstanding = 4;

    // Sends a request for an address; answers whether it went out.
    using Request = std::function<bool(const std::string& address)>;

    // byteLimit bounds all component files together.
    ComponentFetcher(std::string documentUrl, std::size_t byteLimit);

    // What the decoder reads component files through. It may outlive the
    // fetcher; it then knows no file.
    djvu::ComponentSource Source() const;

    // While wanting, each file the decoder asks for and that was not asked
    // for yet is noted; EndWanting hands them out in the order they were
    // first needed.
    void BeginWanting();
    std::vector<std::string> EndWanting();
    // Asks for each file once, in order, while fewer than kMaxOutstanding
    // are on their way; the others stay wanted. A stream may arrive, and
    // even end, from inside `request`.
    void Send(const std::vector<std::string>& names, const Request& request);

    // A new stream: taken (true) when it brings a file asked for.
    bool TakeStream(NPStream* stream);
    bool Owns(const NPStream* stream) const;
    std::int32_t WriteReady(const NPStream* stream) const;
    std::int32_t Write(const NPStream* stream, std::int32_t offset, std::int32_t length, const void* buffer);
    // The stream has ended: its file is complete or has failed.
    void End(const NPStream* stream, NPReason reason);

    // Whether a file arrived or failed since the last call.
    bool TakeSettled();
    // How many files are asked for and not settled yet.
    int Outstanding() const;

    // The files that arrived, for gathering the document into one file.
    ComponentReader Reader() const;

private:
    struct File {
        enum class Status { Wanted, Requested, Arriving, Arrived, Failed } status = Status::Wanted;
        std::string address;
        std::string streamUrl;
        const NPStream* stream = nullptr;
        std::vector<std::uint8_t> bytes;    // while arriving
        djvu::ComponentBytesPtr arrived;
        std::string error;
    };
    struct State {
        std::string documentUrl;
        std::size_t byteLimit = 0;
        std::size_t heldBytes = 0;
        bool wanting = false;
        bool settled = false;
        std::vector<std::string> wanted;
        std::map<std::string, File> files;
    };
    File* Arriving(const NPStream* stream);
    const File* Arriving(const NPStream* stream) const;
    static void Fail(State& state, File& file, std::string why);
    static int CountOutstanding(const State& state);

    std::shared_ptr<State> state_;
};

}  // namespace npdjvu
