#include "control/host/DocumentStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>
#include <vector>

#include "control/host/BindStatusCallback.h"
#include "kernel/AsciiCase.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePages.h"

namespace vellora {

namespace {

constexpr char kDocumentType[] = "image/vnd.djvu";
constexpr std::string_view kFileScheme = "file://";

// A file of the platform's file system, read through its host path.
class HostDocumentFile final : public IDocumentFile {
public:
    // Owns the descriptor and closes it on destruction.
    explicit HostDocumentFile(int fd) : fd_(fd) {}
    ~HostDocumentFile() override { ::close(fd_); }
    std::optional<std::uint64_t> Size() override {
        struct stat status {};
        if (::fstat(fd_, &status) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(status.st_size);
    }
    // Retries a read interrupted by a signal; any other result, including an error, is passed back
    // as it is.
    std::int64_t Read(char* buffer, std::size_t count) override {
        for (;;) {
            ssize_t got = ::read(fd_, buffer, count);
            if (got < 0 && errno == EINTR) continue;
            return got;
        }
    }

private:
    int fd_;
};

class HostDocumentFiles final : public IDocumentFiles {
public:
    // A path with no host equivalent, a failed open or anything other than a regular file yields
    // null.
    std::unique_ptr<IDocumentFile> Open(const std::string& path) override {
        auto host = platform::FileSystem().ToHost(path);
        if (!host) return nullptr;
        int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat status {};
        // Only existing regular files: a folder or a device is no document.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<HostDocumentFile>(fd);
    }
};

}  // namespace

IDocumentFiles& ProcessDocumentFiles() {
    static HostDocumentFiles files;
    return files;
}

std::u16string ResolveSrc(std::u16string_view text, IPageLocation* page, std::optional<std::u16string>* base) {
    if (!page) return std::u16string(text);
    size_t colon = text.find(u':');
    size_t slash = text.find(u'/');
    if (colon != std::u16string_view::npos && (slash == std::u16string_view::npos || colon < slash))
        return std::u16string(text);
    std::optional<std::u16string> href = page->Href();
    // One more read is tried when the first gives nothing.
    if (!href) href = page->Href();
    if (!href) return std::u16string();
    if (base) *base = *href;
    std::u16string_view cut = *href;
    if (!text.empty() && text.front() == u'/') {
        // Scheme and host: everything before the third slash.
        size_t at = 0;
        for (int i = 0; i < 3 && at != std::u16string_view::npos; ++i) {
            at = cut.find(u'/', i == 0 ? 0 : at + 1);
        }
        if (at != std::u16string_view::npos) cut = cut.substr(0, at);
    } else {
        // The page's folder with its final slash.
        size_t last = cut.rfind(u'/');
        cut = last == std::u16string_view::npos ? std::u16string_view() : cut.substr(0, last + 1);
    }
    std::u16string result;
    result.reserve(cut.size() + text.size());
    result.append(cut);
    result.append(text);
    return result;
}

// Each escape becomes a single UTF-16 unit, so "%41" gives 'A', but "%C3%A9" gives the two units
// 0xC3 and 0xA9, not one character. The length limit is checked before every output unit.
std::u16string PercentDecode(std::u16string_view address) {
    std::u16string decoded;
    decoded.reserve(std::min(address.size(), kLongestDecodedAddress));
    for (size_t i = 0; i < address.size() && decoded.size() < kLongestDecodedAddress; ++i) {
        char16_t c = address[i];
        if (c == u'%' && i + 2 < address.size()) {
            int high = kernel::HexDigitValue(address[i + 1]);
            int low = kernel::HexDigitValue(address[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char16_t>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(c);
    }
    return decoded;
}

std::optional<std::string> LocalPathOf(std::string_view url) {
    if (url.size() < kFileScheme.size() ||
        !kernel::EqualsIgnoreAsciiCase(url.substr(0, kFileScheme.size()), kFileScheme))
        return std::nullopt;
    std::string_view path = url.substr(kFileScheme.size());
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (size_t query = path.find('?'); query != std::string_view::npos) path = path.substr(0, query);
    return std::string(path);
}

// The instance must both exist and carry the generation captured earlier.
bool DocumentStreams::SameInstance(std::uint64_t generation) const {
    return instance_.Generation() == generation && instance_.Exists();
}

void DocumentStreams::Open(const std::u16string& address) {
    if (address.empty() || !library_.Ready()) return;
    const NPPluginFuncs& plugin = library_.PluginFunctions();

    // The document enters the list before any plug-in call, so the reference stays valid if the
    // plug-in opens more documents.
    auto owned = std::make_unique<dataDownLoad>();
    dataDownLoad& document = *owned;
    documents_.push_back(std::move(owned));
    instance_.mimeType = kDocumentType;

    // A failed conversion leaves urlText empty.
    auto url = platform::ToNarrow(platform::CP_UTF8, PercentDecode(address));
    document.urlText = url.value_or(std::string());
    document.stream.ndata = instance_.record.ndata;
    // stream.url points into urlText, so any change to urlText must refresh it, as done after the
    // cut below.
    document.stream.url = document.urlText.c_str();

    std::uint64_t generation = instance_.Generation();
    if (plugin.newstream) {
        std::string type = kDocumentType;
        plugin.newstream(&instance_.record, type.data(), &document.stream, 0, &instance_.streamType);
    }
    if (!SameInstance(generation)) return;

    if (auto path = LocalPathOf(document.urlText)) {
        // The cut at "?" is made in the stream's url itself.
        if (size_t query = document.urlText.find('?'); query != std::string::npos) {
            document.urlText.resize(query);
            document.stream.url = document.urlText.c_str();
        }
        ReadFile(document, std::move(*path));
        return;
    }
    // Clearing active makes a later DataSink end-of-transfer call do nothing.
    if (!host_.StartDownload(document, address)) document.active = 0;
}

void DocumentStreams::ReadFile(dataDownLoad& document, std::string path) {
    std::unique_ptr<IDocumentFile> file = files_.Open(path);
    // A second attempt opens the path as a network path, with "//" in front.
    if (!file) file = files_.Open("//" + path);
    if (!file) {
        host_.FailedToOpen(path);
        return;
    }
    std::optional<std::uint64_t> size = file->Size();
    // Stream offsets are 32 bits: a larger file would arrive wrapped.
    if (!size || *size > std::numeric_limits<std::uint32_t>::max()) {
        host_.ReportError("The file is too large to be opened: " + path);
        EndStream(document, NPRES_NETWORK_ERR);
        return;
    }
    std::uint64_t generation = instance_.Generation();
    std::vector<char> buffer(kChunkBytes);
    std::uint64_t delivered = 0;
    for (;;) {
        // The loop stops at the size fstat reported. An empty file ends at once with NPRES_DONE.
        if (delivered >= *size) {
            EndStream(document, NPRES_DONE);
            return;
        }
        // A 10000-byte file goes out in chunks of 4096, 4096 and 1808 bytes.
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, *size - delivered));
        std::int64_t got = file->Read(buffer.data(), want);
        if (got <= 0) return;   // the stream stays open
        DeliverChunk(document, buffer.data(), static_cast<std::uint32_t>(got));
        delivered += static_cast<std::uint64_t>(got);
        if (!SameInstance(generation)) return;
    }
}

void DocumentStreams::EndStream(dataDownLoad& document, NPReason reason) {
    const NPPluginFuncs& plugin = library_.PluginFunctions();
    // Nothing is sent once the instance is gone, or when the plug-in has no destroystream.
    if (plugin.destroystream && instance_.Exists()) plugin.destroystream(&instance_.record, &document.stream, reason);
}

void DocumentStreams::DeliverChunk(dataDownLoad& document, const char* bytes, std::uint32_t count) {
    const NPPluginFuncs& plugin = library_.PluginFunctions();
    if (!plugin.writeready || !plugin.write || !bytes) return;
    std::uint64_t generation = instance_.Generation();
    std::uint32_t remaining = count;
    while (remaining > 0 && SameInstance(generation)) {
        std::int32_t ready = plugin.writeready(&instance_.record, &document.stream);
        if (!SameInstance(generation)) return;
        // A negative readiness is no length to offer.
        std::uint32_t n = ready < 0 ? 0 : static_cast<std::uint32_t>(ready);
        if (n > remaining) n = remaining;
        // The plug-in may keep the buffer's contents but not its pointer:
        // it gets a pointer into the chunk, valid for this call.
        std::int32_t written = plugin.write(&instance_.record, &document.stream,
                                            static_cast<std::int32_t>(document.offset), static_cast<std::int32_t>(n),
                                            const_cast<char*>(bytes));
        if (written < 0) return;   // refused: the rest of this chunk is dropped
        // An answer larger than what remains counts as all of it, so offset never passes the
        // chunk's end.
        std::uint32_t taken = written == 0 || static_cast<std::uint32_t>(written) > remaining
                                  ? remaining
                                  : static_cast<std::uint32_t>(written);
        document.offset += taken;
        bytes += taken;
        remaining -= taken;
    }
}

void DocumentStreams::DataSink(dataDownLoad& document, const char* bytes, std::uint32_t count) {
    const NPPluginFuncs& plugin = library_.PluginFunctions();
    // Bytes go straight to the write loop; a null pointer or a zero count signals the end of the
    // transfer.
    if (bytes && count > 0) {
        if (plugin.writeready) DeliverChunk(document, bytes, count);
        return;
    }
    // active makes the end happen only once for each document.
    if (!document.active) return;
    if (plugin.writeready) EndStream(document, NPRES_DONE);
    Finished(document);
}

void DocumentStreams::Finished(dataDownLoad& document) {
    // The callback is let go even when the plug-in cannot take data, so a
    // finished transfer never stays behind.
    document.active = 0;
    if (xCBindStatusCallback* download = document.download) {
        document.download = nullptr;
        download->Detach();
        download->Release();
    }
}

void DocumentStreams::RefuseTooLarge(dataDownLoad& document) {
    if (!document.active) return;
    // The address is copied first, because Finished and the report may lead to the document being
    // destroyed.
    const std::string address = document.urlText;
    if (library_.PluginFunctions().writeready) EndStream(document, NPRES_NETWORK_ERR);
    Finished(document);
    host_.ReportError("The document is too large to be opened: " + address);
}

// Abort comes before Detach and Release, so a stop notification caused by Abort reaches no
// document.
void DocumentStreams::Clear() {
    for (auto& document : documents_) {
        if (xCBindStatusCallback* download = document->download) {
            document->download = nullptr;
            download->Abort();
            download->Detach();
            download->Release();
        }
    }
    documents_.clear();
}

bool DocumentStreams::StartDownload(dataDownLoad& document, const std::u16string& address) {
    // The new callback starts with one reference, held through document.download. On failure,
    // DataSink ends the stream and Finished releases that reference.
    auto* download = new (std::nothrow) xCBindStatusCallback(*this, document);
    if (!download) return false;
    document.download = download;
    if (download->Start(address)) return true;
    // Nothing will be announced: the stream ends now, as a failed transfer does.
    DataSink(document, nullptr, 0);
    return false;
}

}  // namespace vellora
