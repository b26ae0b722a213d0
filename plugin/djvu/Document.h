// A document: single page, bundled or indirect, fed all at once or in
// pieces as a download delivers them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/djvu/Error.h"
#include "plugin/djvu/Page.h"

namespace djvu {

struct ComponentInfo {
    // As the directory numbers them. Every kind other than page and
    // thumbnails is a component that pages may include: unknown kinds are
    // read as Shared.
    enum class Kind { Shared = 0, Page = 1, Thumbnails = 2, SharedAnnotations = 3 };
    std::string id;
    std::string name;
    std::string title;
    Kind kind = Kind::Page;
    std::uint32_t offset = 0;  // bundled: offset of the component's FORM header
    std::uint32_t size = 0;
};

struct Bookmark {
    std::string title;
    std::string url;
    std::vector<Bookmark> children;
};

// Supplies the bytes of a component file of an indirect document by its
// name; nullopt while it is not (yet) available.
using ComponentResolver = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

// The same, for component files that arrive in their own time: the bytes,
// an error of kind NotAvailableYet while they may still come (a page that
// needs them waits for them, also once the index file has ended), or any
// other error once they never will.
using ComponentBytesPtr = std::shared_ptr<const std::vector<std::uint8_t>>;
using ComponentSource = std::function<Result<ComponentBytesPtr>(const std::string& name)>;

class Document {
public:
    // SinglePage also covers a stand-alone wavelet image (FORM:PM44 or
    // FORM:BM44), which is read as a page holding only that image.
    enum class Kind { Unknown, SinglePage, Bundled, Indirect };

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Opens a complete document held in memory.
    static std::shared_ptr<Document> open(std::vector<std::uint8_t> bytes, ComponentResolver resolver = {});

    void setResolver(ComponentResolver resolver);
    void setComponentSource(ComponentSource source);
    // Whether component files come through a source, in their own time.
    bool componentsComeLater() const { return componentsComeLater_; }
    // The most room taken ahead for a document arriving in pieces.
    static constexpr std::size_t kMaxReservedBytes = std::size_t{32} << 20;
    // Incremental input: bytes in order, then finish() when no more come.
    void append(const std::uint8_t* data, std::size_t size);
    void finish();
    bool finished() const { return finished_; }
    std::size_t bytesReceived() const { return bytes_->size(); }
    // The bytes received so far, exactly as they came (an indirect
    // document's index file only).
    const std::vector<std::uint8_t>& bytes() const { return *bytes_; }

    Kind kind() const { return kind_; }
    // The document-level error, if the structure is broken.
    const std::optional<Error>& error() const { return error_; }
    // -1 until the directory (or the single page's header) has arrived.
    int pageCount() const;
    const std::vector<ComponentInfo>& components() const { return components_; }
    const std::vector<Bookmark>& outline() const { return outline_; }
    std::optional<Error> outlineError() const { return outlineError_; }

    // True when every byte the page needs is available.
    bool pageReady(int index) const;
    // The page, with whatever of it has arrived when it is not complete yet
    // (at least its INFO chunk). The kKeptPages complete pages used last
    // are kept and shared; the others are built again when asked for.
    // Pages of a bundle read the document's own bytes, copying none.
    Result<std::shared_ptr<Page>> page(int index);
    static constexpr std::size_t kKeptPages = 16;
    // How many complete pages are kept.
    std::size_t keptPages() const { return pages_.size(); }
    // Decoded shape dictionaries kept for pages to share, the ones used
    // last; an older one is decoded again when a page needs it.
    static constexpr std::size_t kKeptDictionaries = 8;
    // Component files of a document of separate files kept as read, the
    // ones used last (their source may read them again).
    static constexpr std::size_t kKeptComponents = 16;
    // The page's INFO as page(index) reads it. A page of a bundle whose
    // bytes have all arrived and that begins with its INFO chunk, as pages
    // do, has it read in place: nothing of the page is copied or kept, so
    // learning every page's size costs little whatever the document's
    // length. Problems elsewhere in such a page show when it is opened.
    Result<PageInfo> pageInfo(int index);
    // Lets go of the decoded layers of every page kept; the pages decode
    // them again when next rendered. Shape dictionaries shared between
    // pages stay decoded.
    void releaseDecodedLayers();
    // How many shared shape dictionaries are held decoded.
    std::size_t sharedDictionaries() const;
    // Page index for a component id, or -1.
    int pageIndexOfId(const std::string& id) const;
    // Page index a link URL ("#p0001.djvu", "#12", "#+1") leads to from page
    // `from`, or -1 when it is not a link inside the document.
    int resolveLink(const std::string& url, int from) const;

private:
    void update();
    void parseDirectory(const std::uint8_t* data, std::size_t size);
    // The bytes of a component (for a single page, of the file) and whether
    // all of them have arrived; `owner` keeps them alive.
    struct ComponentBytes {
        std::shared_ptr<const void> owner;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        bool complete = false;
    };
    Result<ComponentBytes> componentBytes(int index);
    // Where a component's bytes sit: `base` is their offset in the file,
    // `path` names the component in errors.
    struct Source {
        std::shared_ptr<const void> owner;
        const std::uint8_t* data = nullptr;
        std::uint64_t base = 0;
        std::string path;
    };
    // What a page gathers from its own chunks and those it includes.
    struct PageParts {
        std::vector<ChunkRef> chunks;
        std::vector<std::string> including;  // ids of the components being expanded
        std::optional<PageInfo> info;
        bool complete = true;
        std::vector<Error> problems;
    };
    Result<std::shared_ptr<Page>> buildPage(int index);
    void collectChunks(const Source& source, const IffChunk& form, PageParts& parts);
    void includeComponent(const Source& source, const IffChunk& incl, PageParts& parts);
    // The bytes of an included component by its id, with its file offset;
    // errors are worded as problems of the including page.
    struct Included {
        ComponentBytes data;
        std::uint64_t base = 0;
    };
    Result<Included> includedBytes(const std::string& id);
    void shareDictionaries(Page& page);
    int componentIndexOfId(const std::string& id) const;
    // Makes room for `wanted` bytes in all. The bytes held never move while
    // pages read them: a larger buffer takes over, and the old one lives on
    // as long as pages built over it do.
    void makeRoom(std::size_t wanted);
    void keepPage(int index, std::shared_ptr<Page> page);

    std::shared_ptr<std::vector<std::uint8_t>> bytes_ = std::make_shared<std::vector<std::uint8_t>>();
    bool finished_ = false;
    Kind kind_ = Kind::Unknown;
    std::optional<Error> error_;
    bool directoryDone_ = false;
    std::uint64_t topEnd_ = 0;       // end of the top-level FORM
    std::uint64_t scanPos_ = 0;      // next top-level chunk header to look at (before the directory)
    std::vector<ComponentInfo> components_;
    std::vector<int> pageComponents_;
    std::vector<Bookmark> outline_;
    std::optional<Error> outlineError_;
    ComponentSource source_;
    // Whether a component not available yet may still come after the index
    // file has ended (a component source), rather than being missing for
    // good (a resolver).
    bool componentsComeLater_ = false;
    // Kept pages and component files, each with the use count of its last use.
    template <typename T>
    struct Kept {
        T value;
        std::uint64_t lastUse = 0;
    };
    std::uint64_t uses_ = 0;
    std::map<int, Kept<std::shared_ptr<Page>>> pages_;
    std::map<int, Kept<ComponentBytesPtr>> componentCache_;
    struct DictionaryCache;
    std::shared_ptr<DictionaryCache> dictionaries_;
    bool outlineChecked_ = false;
};

// Parses the outline (NAVM content after BZZ). Throws DecodeError.
std::vector<Bookmark> parseOutline(const std::uint8_t* data, std::size_t size);

}  // namespace djvu
