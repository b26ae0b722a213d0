#pragma once
// Documents handed to the plug-in as NPAPI streams: how a new document
// address is resolved against the hosting page, how it is opened (a local
// file read in 4096-byte chunks, or a download), and how bytes are pushed
// through NPP_WriteReady and NPP_Write.
//
// Everything here runs on the control's thread. The plug-in may re-enter
// the control from any of its stream calls (open another document, replace
// its instance); the write loop checks after every call that the instance
// it writes to is still the one it started with.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "control/host/PluginInstance.h"
#include "control/host/PluginLibrary.h"

namespace vellora {

class xCBindStatusCallback;

// The hosting page's address, when the control sits in a web page.
class IPageLocation {
public:
    // The page's href, read afresh; empty when it cannot be read.
    virtual std::optional<std::u16string> Href() = 0;

protected:
    ~IPageLocation() = default;
};

// Turns a new document address into the address to open. Without a page
// the text is used unchanged. base receives the page's address when it was
// read. An address that needs the page but cannot get it resolves to empty.
std::u16string ResolveSrc(std::u16string_view text, IPageLocation* page, std::optional<std::u16string>* base);

// The longest decoded address, in UTF-16 units; longer ones are cut.
inline constexpr std::size_t kLongestDecodedAddress = 2083;

// "%hh" (two hexadecimal digits, any case) becomes the unit hh; any other
// "%" stays as it is. The result holds at most kLongestDecodedAddress units.
std::u16string PercentDecode(std::u16string_view address);

// The local path of a file:// url (UTF-8): the scheme and the slashes after
// it skipped, cut at the first "?". Empty when the url is no file:// url.
std::optional<std::string> LocalPathOf(std::string_view url);

// One opened document of a control.
struct dataDownLoad {
    NPStream stream{};
    // The bind callback of a download; the object holds one reference until
    // the transfer stops.
    xCBindStatusCallback* download = nullptr;
    std::uint32_t offset = 0;   // bytes the plug-in has accepted
    std::uint8_t active = 1;    // until the download ends
    std::string urlText;        // the storage behind stream.url
};

// A local file opened for reading.
class IDocumentFile {
public:
    virtual ~IDocumentFile() = default;
    virtual std::optional<std::uint64_t> Size() = 0;
    // Bytes read into buffer, 0 at the end, negative on failure.
    virtual std::int64_t Read(char* buffer, std::size_t count) = 0;
};

// Opens local files by Windows path (UTF-8), for reading only, existing
// files only. The process's one works on the platform's file system.
class IDocumentFiles {
public:
    virtual std::unique_ptr<IDocumentFile> Open(const std::string& path) = 0;

protected:
    ~IDocumentFiles() = default;
};
IDocumentFiles& ProcessDocumentFiles();

// What the stream layer needs from the control that owns it.
class IDocumentHost {
public:
    // The file cannot be opened, also not as a network path: tell the user
    // and start the instance afresh without a document.
    virtual void FailedToOpen(const std::string& path) = 0;
    // A plug-in error to report to the container.
    virtual void ReportError(const std::string& message) = 0;
    // Starts a download of the address (as passed in, not decoded) into the
    // document; false when it could not be started.
    virtual bool StartDownload(dataDownLoad& document, const std::u16string& address) = 0;

protected:
    ~IDocumentHost() = default;
};

// The documents a control opened, kept until the control goes away.
class DocumentStreams {
public:
    static constexpr std::size_t kChunkBytes = 4096;

    DocumentStreams(PluginLibrary& library, PluginInstance& instance, IDocumentHost& host,
                    IDocumentFiles& files = ProcessDocumentFiles())
        : library_(library), instance_(instance), host_(host), files_(files) {}
    DocumentStreams(const DocumentStreams&) = delete;
    DocumentStreams& operator=(const DocumentStreams&) = delete;

    // Opens one document into the current instance. Nothing happens for an
    // empty address or while the plug-in is not ready.
    void Open(const std::u16string& address);

    // The write loop: offers the bytes to the plug-in until it has taken
    // them, refused the rest, or its instance went away.
    void DeliverChunk(dataDownLoad& document, const char* bytes, std::uint32_t count);

    // Where a download's data arrives; no bytes (null, 0) when the transfer
    // stopped.
    void DataSink(dataDownLoad& document, const char* bytes, std::uint32_t count);
    // A download that outgrew the stream's 32-bit offsets: the stream ends
    // as failed after the bytes that fit, and the error names the address.
    // The report comes last: whoever hears it may let the control go.
    void RefuseTooLarge(dataDownLoad& document);

    const std::list<std::unique_ptr<dataDownLoad>>& Documents() const { return documents_; }
    // Downloads the address (as passed in, not decoded) into the document
    // through a URL moniker; false when the bind could not start.
    bool StartDownload(dataDownLoad& document, const std::u16string& address);

    // Aborts the downloads still running and forgets every document.
    void Clear();

private:
    void ReadFile(dataDownLoad& document, std::string path);
    void EndStream(dataDownLoad& document, NPReason reason);
    // Clears active and lets the bind callback go.
    void Finished(dataDownLoad& document);
    // Whether the plug-in's instance is still the one a call started with.
    bool SameInstance(std::uint64_t generation) const;

    PluginLibrary& library_;
    PluginInstance& instance_;
    IDocumentHost& host_;
    IDocumentFiles& files_;
    // A list, so that a document opened from inside a plug-in call does not
    // move the ones being written.
    std::list<std::unique_ptr<dataDownLoad>> documents_;
};

}  // namespace vellora
