/*
 * Reads a document from bytes given all at once (open) or piece by piece (append, then finish),
 * and builds its pages on request. Each append or finish calls update, which sorts out the
 * top-level FORM and, for a multi-page document, reads the DIRM directory and an optional NAVM
 * outline that follows it. page() finds a component's bytes through componentBytes: a view into
 * bytes_ for a single page or a bundle, or a file from source_ for an indirect document. It parses
 * them and gathers their chunks with collectChunks, which expands INCL chunks recursively through
 * includeComponent. Complete pages and fetched component files are kept in small maps and evicted
 * by the smallest lastUse stamp from uses_. Once error_ is set, update stops and page() returns
 * that error.
 */
#include "plugin/djvu/Document.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "plugin/djvu/Bzz.h"

namespace djvu {

// Decoded shape dictionaries by the address of their chunk's data; the
// entry keeps the bytes alive so the address cannot be reused. The ones
// used last are kept.
struct Document::DictionaryCache {
    // bytes holds the chunk's buffer, so the address used as the key stays taken while the entry
    // exists; lastUse is compared against uses to find the entry to evict.
    struct Entry {
        std::shared_ptr<const void> bytes;
        std::shared_ptr<const Jb2Image> image;
        std::uint64_t lastUse = 0;
    };
    // Pages rendered on other threads share the cache.
    std::mutex lock;
    // Keyed by address, not content: two chunks with equal bytes at different addresses are
    // decoded and kept separately.
    std::map<const std::uint8_t*, Entry> entries;
    // Bumped on every hit and every insert, so a larger lastUse means a later use.
    std::uint64_t uses = 0;
};

namespace {

// Reads exactly four bytes at p; the caller must already have checked that they lie within the
// data.
std::string fourCC(const std::uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

// Reads a ZSTR at `pos`, advancing it.
std::string readZString(const std::vector<std::uint8_t>& data, std::size_t& pos) {
    // The string runs from pos up to the next NUL, and pos ends one past it: for bytes "ab\0c" and
    // pos 0 the result is "ab" and pos becomes 3. If pos is at the end of the data, the search
    // finds nothing and the call fails.
    const auto begin = data.begin() + static_cast<std::ptrdiff_t>(pos);
    const auto end = std::find(begin, data.end(), 0);
    if (end == data.end()) fail("directory string not terminated");
    std::string s(begin, end);
    pos = static_cast<std::size_t>(end - data.begin()) + 1;
    return s;
}

// An entry is a child-count byte, a 24-bit title length, the title, a 24-bit address length and
// the address. Every entry at any depth uses up one of `remaining`, so child counts that add up to
// more than the header announced fail instead of reading on. The depth limit bounds the recursion.
void parseBookmarks(const std::vector<std::uint8_t>& d, std::size_t& pos, std::size_t& remaining,
                    std::vector<Bookmark>& out, unsigned depth) {
    if (depth > 256) fail("outline nested too deeply");
    if (remaining == 0) fail("outline holds more entries than it announces");
    --remaining;
    if (pos + 4 > d.size()) fail("outline entry cut off");
    Bookmark b;
    const int children = d[pos];
    const std::size_t titleLength = readBE24(&d[pos + 1]);
    pos += 4;
    // The +3 also requires the address length field that is read next.
    if (pos + titleLength + 3 > d.size()) fail("outline title cut off");
    b.title.assign(d.begin() + static_cast<std::ptrdiff_t>(pos), d.begin() + static_cast<std::ptrdiff_t>(pos + titleLength));
    pos += titleLength;
    const std::size_t urlLength = readBE24(&d[pos]);
    pos += 3;
    if (pos + urlLength > d.size()) fail("outline address cut off");
    b.url.assign(d.begin() + static_cast<std::ptrdiff_t>(pos), d.begin() + static_cast<std::ptrdiff_t>(pos + urlLength));
    pos += urlLength;
    // Children are parsed before the entry is pushed, so they fill b.children and the entries stay
    // in stream order.
    for (int i = 0; i < children; ++i) parseBookmarks(d, pos, remaining, b.children, depth + 1);
    out.push_back(std::move(b));
}

// Takes the low six bits of a directory flag byte.
ComponentInfo::Kind componentKind(int code) {
    switch (code) {
        case 1: return ComponentInfo::Kind::Page;
        case 2: return ComponentInfo::Kind::Thumbnails;
        case 3: return ComponentInfo::Kind::SharedAnnotations;
        default: return ComponentInfo::Kind::Shared;  // 0, and kinds this decoder does not know
    }
}

bool isImageForm(const std::string& type) { return type == "PM44" || type == "BM44"; }

// The page of a stand-alone wavelet image: its size is the image's, read
// from the header of the first image chunk.
Result<PageInfo> imagePageInfo(const std::uint8_t* bytes, const IffChunk& form) {
    // Looks for the first child whose id matches the form type, such as a PM44 chunk inside
    // FORM:PM44. If that child is not complete yet, the search stops and the result depends on
    // whether the form itself is complete.
    for (const IffChunk& c : form.children) {
        if (c.id != form.formType) continue;
        if (!c.complete) break;
        // Needs at least 9 bytes and a zero first byte; width and height are then read big-endian
        // from bytes 4 and 6 of the chunk.
        if (c.length < 9 || bytes[c.dataOffset] != 0)
            return Error{"FORM:" + form.formType + "/" + c.id, c.offset, "image chunk without its header"};
        PageInfo info;
        info.width = static_cast<int>(readBE16(&bytes[c.dataOffset + 4]));
        info.height = static_cast<int>(readBE16(&bytes[c.dataOffset + 6]));
        if (info.width == 0 || info.height == 0) return Error{"FORM:" + form.formType + "/" + c.id, c.offset, "image has no pixels"};
        return info;
    }
    if (!form.complete) return Error{"FORM:" + form.formType, form.offset, "image not available yet", ErrorKind::NotAvailableYet};
    return Error{"FORM:" + form.formType, form.offset, "image file holds no image chunk"};
}

}  // namespace

std::vector<Bookmark> parseOutline(const std::uint8_t* data, std::size_t size) {
    // An empty decoded stream means no outline. A single byte cannot hold the 16-bit entry count
    // and is an error.
    const std::vector<std::uint8_t> d = decodeBzz(data, size);
    if (d.size() < 2) {
        if (d.empty()) return {};
        fail("outline too short");
    }
    // The count covers nested entries too, so each top-level call below subtracts one for itself
    // plus one for each of its descendants.
    std::size_t total = readBE16(d.data());
    std::size_t pos = 2;
    std::vector<Bookmark> out;
    while (total > 0) parseBookmarks(d, pos, total, out, 0);
    return out;
}

// finished_ is set before update, so a file too short or lacking its directory fails at once
// instead of waiting for more bytes.
std::shared_ptr<Document> Document::open(std::vector<std::uint8_t> bytes, ComponentResolver resolver) {
    auto doc = std::make_shared<Document>();
    doc->setResolver(std::move(resolver));
    *doc->bytes_ = std::move(bytes);
    doc->finished_ = true;
    doc->update();
    return doc;
}

// Wraps a resolver as a source in which nullopt becomes NotAvailableYet. componentsComeLater_
// stays false, so once the index has finished, includeComponent treats that error as a problem of
// the page instead of waiting.
void Document::setResolver(ComponentResolver resolver) {
    componentsComeLater_ = false;
    if (!resolver) {
        source_ = nullptr;
        return;
    }
    source_ = [resolver = std::move(resolver)](const std::string& name) -> Result<ComponentBytesPtr> {
        auto fetched = resolver(name);
        if (!fetched) return Error{name, 0, "component file " + name + " not available yet", ErrorKind::NotAvailableYet};
        return ComponentBytesPtr(std::make_shared<const std::vector<std::uint8_t>>(std::move(*fetched)));
    };
}

void Document::setComponentSource(ComponentSource source) {
    // Only a non-empty source means components may arrive after the index file has ended.
    componentsComeLater_ = static_cast<bool>(source);
    source_ = std::move(source);
}

void Document::append(const std::uint8_t* data, std::size_t size) {
    if (finished_ || size == 0) return;
    // Records whether the kind was known before this call, so the large reservation below happens
    // only on the call that first reveals the header.
    const bool sized = kind_ != Kind::Unknown;
    const std::size_t held = bytes_->size();
    // Capacity at least doubles: with capacity 1000, 900 bytes held and 200 arriving, room for
    // max(1100, 2000) = 2000 is made. Once room is made, the insert stays within capacity, so
    // bytes already held keep their addresses.
    if (held + size > bytes_->capacity()) makeRoom(std::max(held + size, 2 * bytes_->capacity()));
    bytes_->insert(bytes_->end(), data, data + size);
    update();
    // Once the header tells the document's length, room for all of it is
    // taken at once, so the bytes are not copied again and again as they
    // grow. A length claimed beyond kMaxReservedBytes gets that much: the
    // claim may be false, and the rest grows as it arrives.
    if (!sized && kind_ != Kind::Unknown && !error_ && topEnd_ > bytes_->capacity())
        makeRoom(static_cast<std::size_t>(std::min<std::uint64_t>(topEnd_, kMaxReservedBytes)));
}

// Does not reserve on the current vector, because that would move bytes that built pages point
// into. A new vector takes over, and the old one stays alive through the shared owners that pages
// hold.
void Document::makeRoom(std::size_t wanted) {
    if (wanted <= bytes_->capacity()) return;
    auto larger = std::make_shared<std::vector<std::uint8_t>>();
    larger->reserve(wanted);
    larger->assign(bytes_->begin(), bytes_->end());
    bytes_ = std::move(larger);
}

void Document::finish() {
    // A second call does nothing. The first lets update report a file that ended too short or
    // before its directory.
    if (finished_) return;
    finished_ = true;
    update();
}

void Document::update() {
    // Once an error is recorded the document is never parsed further, however many more bytes
    // arrive.
    if (error_) return;
    if (!dictionaries_) dictionaries_ = std::make_shared<DictionaryCache>();
    const std::uint8_t* d = bytes_->data();
    const std::size_t n = bytes_->size();
    try {
        if (kind_ == Kind::Unknown) {
            // Up to four magic bytes may come before the FORM; then 12 bytes are needed: "FORM", a
            // 32-bit length and the form type.
            const std::uint64_t start = hasMagic(d, n) ? 4 : 0;
            if (n < start + 12) {
                if (finished_) failAt(0, "the file is too short to be a document");
                return;
            }
            if (fourCC(d + start) != "FORM") failAt(start, "the file does not start with a FORM chunk");
            // The length counts from after its own field: with start 4 and length 1000, topEnd_ is
            // 4 + 8 + 1000 = 1012.
            topEnd_ = start + 8 + readBE32(d + start + 4);
            const std::string type = fourCC(d + start + 8);
            if (type == "DJVU" || isImageForm(type)) {
                kind_ = Kind::SinglePage;
                // A single page has no directory or outline to look for, so the scan loop below is
                // skipped.
                directoryDone_ = true;
                outlineChecked_ = true;
            } else if (type == "DJVM") {
                kind_ = Kind::Bundled;  // until the directory says otherwise
                // The first child chunk follows the 12-byte FORM header.
                scanPos_ = start + 12;
            } else {
                failAt(start + 8, "FORM:" + type + " is not a document");
            }
        }
        // The directory and the optional outline come first in a multi-page document.
        while (kind_ != Kind::SinglePage && !outlineChecked_) {
            // Chunks begin at even offsets, so an odd position skips one pad byte.
            if (scanPos_ & 1) ++scanPos_;
            // No room is left in the top-level FORM for another chunk header, so the children have
            // ended. Without a directory by then, the document is broken.
            if (scanPos_ + 8 > topEnd_) {
                if (!directoryDone_) failAt(scanPos_, "the document has no directory");
                outlineChecked_ = true;
                break;
            }
            // The next header has not arrived yet; the next append resumes from scanPos_.
            if (scanPos_ + 8 > n) break;
            const std::string id = fourCC(d + scanPos_);
            const std::uint64_t length = readBE32(d + scanPos_ + 4);
            const std::uint64_t end = scanPos_ + 8 + length;
            // Checked as soon as the header is in, before the chunk's data arrives, so a false
            // length fails early.
            if (end > topEnd_) failAt(scanPos_, "chunk " + id + " extends beyond the document");
            if (!directoryDone_) {
                // The directory must be the first child.
                if (id != "DIRM") failAt(scanPos_, "the document does not begin with its directory (found " + id + ")");
                // The directory is parsed only once all of its bytes are present.
                if (end > n) break;
                try {
                    parseDirectory(d + scanPos_ + 8, static_cast<std::size_t>(length));
                } catch (const DecodeError& e) {
                    // Rethrown with the DIRM chunk's offset and a prefix naming the directory.
                    throw DecodeError(scanPos_, std::string("directory: ") + e.what());
                }
                directoryDone_ = true;
                scanPos_ = end;
                continue;
            }
            // Only the chunk right after the directory is looked at. Any other id just ends the
            // search, since outlineChecked_ is set below either way.
            if (id == "NAVM") {
                if (end > n) break;
                try {
                    outline_ = parseOutline(d + scanPos_ + 8, static_cast<std::size_t>(length));
                } catch (const DecodeError& e) {
                    // A broken outline leaves the pages usable.
                    outlineError_ = Error{"FORM:DJVM/NAVM", scanPos_, e.what()};
                }
            }
            outlineChecked_ = true;
        }
        // Reached after finish even when the header was found but the directory never came.
        if (finished_ && !directoryDone_) failAt(n, "the file ends before the document's directory");
    } catch (const DecodeError& e) {
        // A DecodeError without an offset is reported at offset 0.
        error_ = Error{kind_ == Kind::SinglePage ? "FORM:DJVU" : "FORM:DJVM", e.offset().value_or(0), e.what()};
    }
}

// Layout: a flag byte whose high bit marks a bundle, a 16-bit component count and, for a bundle, a
// 32-bit offset per component. Then comes a BZZ stream holding 24-bit sizes, one flag byte each
// and the zero-terminated strings.
void Document::parseDirectory(const std::uint8_t* data, std::size_t size) {
    if (size < 3) fail("directory too short");
    const bool bundled = (data[0] & 0x80) != 0;
    const std::size_t count = readBE16(data + 1);
    std::size_t pos = 3;
    std::vector<ComponentInfo> comps(count);
    if (bundled) {
        if (size < pos + 4 * count) fail("directory offsets cut off");
        for (std::size_t i = 0; i < count; ++i, pos += 4) comps[i].offset = readBE32(data + pos);
    }
    const std::vector<std::uint8_t> rest = decodeBzz(data + pos, size - pos);
    // Needs 3 bytes of size and 1 flag byte per component; the strings after them are
    // bounds-checked by readZString.
    if (rest.size() < 4 * count) fail("directory entries cut off");
    std::size_t p = 0;
    for (std::size_t i = 0; i < count; ++i, p += 3) comps[i].size = readBE24(&rest[p]);
    std::vector<std::uint8_t> flags(rest.begin() + static_cast<std::ptrdiff_t>(p),
                                    rest.begin() + static_cast<std::ptrdiff_t>(p + count));
    p += count;
    for (std::size_t i = 0; i < count; ++i) {
        ComponentInfo& c = comps[i];
        c.kind = componentKind(flags[i] & 0x3F);
        c.id = readZString(rest, p);
        // Flag bit 0x80 marks a name of its own and 0x40 a title of its own; otherwise each falls
        // back to the id.
        c.name = (flags[i] & 0x80) ? readZString(rest, p) : c.id;
        c.title = (flags[i] & 0x40) ? readZString(rest, p) : c.id;
    }
    // Replaces the Bundled guess made in update when the header was read.
    kind_ = bundled ? Kind::Bundled : Kind::Indirect;
    components_ = std::move(comps);
    pageComponents_.clear();
    // pageComponents_[page] is the component index of that page, in directory order.
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i].kind == ComponentInfo::Kind::Page) pageComponents_.push_back(static_cast<int>(i));
}

int Document::pageCount() const {
    // 0 on a broken document and -1 while the directory is still missing, so callers can tell
    // these apart from a real count.
    if (error_) return 0;
    if (kind_ == Kind::SinglePage) return 1;
    if (!directoryDone_) return -1;
    return static_cast<int>(pageComponents_.size());
}

int Document::componentIndexOfId(const std::string& id) const {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i].id == id) return static_cast<int>(i);
    return -1;
}

int Document::pageIndexOfId(const std::string& id) const {
    const int c = componentIndexOfId(id);
    const auto it = std::find(pageComponents_.begin(), pageComponents_.end(), c);
    return c < 0 || it == pageComponents_.end() ? -1 : static_cast<int>(it - pageComponents_.begin());
}

int Document::resolveLink(const std::string& url, int from) const {
    // "#12" leads to index 11, "#+1" from page 3 to page 4 and "#-2" from page 3 to page 1. url
    // has at least two characters, so rest is never empty.
    if (url.size() < 2 || url[0] != '#') return -1;
    const std::string rest = url.substr(1);
    const int pages = pageCount();
    // A sign is allowed only as the first character. A lone sign is not numeric, and at most 9
    // characters, sign included, keep std::stoi within int range.
    const bool numeric = std::all_of(rest.begin() + ((rest[0] == '+' || rest[0] == '-') ? 1 : 0), rest.end(),
                                     [](char c) { return c >= '0' && c <= '9'; }) &&
                         rest.size() <= 9 && !(rest.size() == 1 && (rest[0] == '+' || rest[0] == '-'));
    if (numeric) {
        int target;
        if (rest[0] == '+' || rest[0] == '-') target = from + std::stoi(rest);
        else target = std::stoi(rest) - 1;
        if (target >= 0 && target < pages) return target;
        // A component id may also look like a number.
    }
    return pageIndexOfId(rest);
}

// Only indirect documents put files into componentCache_; a single page and bundle components are
// views into bytes_, which bytes_ itself keeps alive.
Result<Document::ComponentBytes> Document::componentBytes(int index) {
    if (auto it = componentCache_.find(index); it != componentCache_.end()) {
        it->second.lastUse = ++uses_;
        const auto& held = it->second.value;
        return ComponentBytes{held, held->data(), held->size(), true};
    }
    const std::size_t n = bytes_->size();
    ComponentBytes out;
    if (kind_ == Kind::SinglePage) {
        // The whole file counts as complete once bytes up to topEnd_ have arrived.
        out = ComponentBytes{bytes_, bytes_->data(), n, topEnd_ <= n};
    } else if (kind_ == Kind::Bundled) {
        const ComponentInfo& c = components_[index];
        const std::uint64_t off = c.offset;
        // The offset must be even, lie past the top-level 12-byte header, and leave room for a
        // component FORM header before topEnd_.
        if (off & 1 || off < 12 || off + 12 > topEnd_)
            return Error{"FORM:DJVM/DIRM", off, "component " + c.id + " has an impossible offset"};
        if (off + 12 > n) {
            if (finished_) return Error{"FORM:DJVM", n, "the file ends before component " + c.id};
            return Error{"", off, "component " + c.id + " not available yet", ErrorKind::NotAvailableYet};
        }
        if (fourCC(bytes_->data() + off) != "FORM")
            return Error{"FORM:DJVM/DIRM", off, "component " + c.id + " does not start with a FORM chunk"};
        const std::uint64_t end = off + 8 + readBE32(bytes_->data() + off + 4);
        if (end > topEnd_) return Error{"FORM:DJVM", off, "component " + c.id + " extends beyond the document"};
        // The view is clipped to what has arrived: with off 100 and FORM length 500, end is 608;
        // with 400 bytes held it covers 300 bytes and is marked incomplete.
        const std::uint64_t have = std::min<std::uint64_t>(end, n);
        // The component is read where it lies in the document's bytes.
        out = ComponentBytes{bytes_, bytes_->data() + off, static_cast<std::size_t>(have - off), end <= n};
    } else {
        const ComponentInfo& c = components_[index];
        // Errors raised by the source are returned with their own kind, so NotAvailableYet still
        // reads as waiting.
        if (!source_) return Error{c.name, 0, "no way to fetch component file " + c.name, ErrorKind::Missing};
        auto fetched = source_(c.name);
        if (!fetched.ok()) return fetched.error();
        if (!*fetched) return Error{c.name, 0, "component file " + c.name + " is empty", ErrorKind::Missing};
        const ComponentBytesPtr& file = *fetched;
        out = ComponentBytes{file, file->data(), file->size(), true};
        componentCache_[index] = Kept<ComponentBytesPtr>{file, ++uses_};
        // With kKeptComponents at 16, adding a 17th file evicts the one with the smallest lastUse,
        // which may be none other than the file just added only if it was used earlier than every
        // other, so never in practice since its stamp is newest.
        if (componentCache_.size() > kKeptComponents) {
            auto oldest = std::min_element(componentCache_.begin(), componentCache_.end(),
                                           [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            componentCache_.erase(oldest);
        }
    }
    return out;
}

// Stops at the first child that has not fully arrived and marks the page incomplete; later
// children are not looked at even if present. INFO is taken only from the page's own form, and
// only the first one. An INFO inside an included component is kept as an ordinary chunk.
void Document::collectChunks(const Source& source, const IffChunk& form, PageParts& parts) {
    for (const IffChunk& child : form.children) {
        if (!child.complete) {
            parts.complete = false;
            break;
        }
        if (child.id == "INFO" && parts.including.empty()) {
            if (!parts.info) {
                try {
                    parts.info = parseInfo(source.data + child.dataOffset, child.length);
                } catch (const DecodeError& e) {
                    // A bad INFO becomes a problem at its file offset and leaves info empty, so
                    // buildPage returns this problem.
                    parts.problems.push_back(Error{source.path + "/" + child.name(), source.base + child.offset, e.what()});
                }
            }
        } else if (child.id == "INCL") {
            includeComponent(source, child, parts);
        } else {
            parts.chunks.push_back(ChunkRef{source.owner, source.data, child, source.path + "/" + child.name(), source.base});
        }
    }
}

Result<Document::Included> Document::includedBytes(const std::string& id) {
    // Components named in the directory come first. For a bundle, base is the component's offset
    // in the file, so errors inside it point at file positions.
    const int index = componentIndexOfId(id);
    if (index >= 0) {
        auto r = componentBytes(index);
        if (!r.ok()) return Error{"", 0, "included component " + id + ": " + r.error().message, r.error().kind};
        return Included{*r, kind_ == Kind::Bundled ? components_[index].offset : 0};
    }
    // A single page names its shared components by file name.
    if (kind_ == Kind::SinglePage && source_) {
        auto fetched = source_(id);
        if (fetched.ok() && *fetched) {
            const ComponentBytesPtr& file = *fetched;
            return Included{ComponentBytes{file, file->data(), file->size(), true}, 0};
        }
        // A NotAvailableYet that came from a resolver is not returned here; it falls through and
        // is reported as Missing.
        if (!fetched.ok() && (fetched.error().kind != ErrorKind::NotAvailableYet || componentsComeLater_))
            return Error{"", 0, "included component " + id + ": " + fetched.error().message, fetched.error().kind};
    }
    return Error{"", 0, "included component " + id + " is not in the document", ErrorKind::Missing};
}

// A component that cannot be included is a problem of the page; the page
// keeps the rest of its chunks.
void Document::includeComponent(const Source& source, const IffChunk& incl, PageParts& parts) {
    // Paths and offsets locate the INCL chunk for any problem reported below.
    const std::string path = source.path + "/" + incl.name();
    const std::uint64_t offset = source.base + incl.offset;
    std::string id(reinterpret_cast<const char*>(source.data + incl.dataOffset), incl.length);
    while (!id.empty() && (id.back() == '\0' || id.back() == '\n' || id.back() == ' ')) id.pop_back();
    auto problem = [&](const std::string& what, ErrorKind kind = ErrorKind::BadData) {
        parts.problems.push_back(Error{path, offset, "included component " + id + what, kind});
    };
    // Only components currently being expanded count, so one component may be included twice side
    // by side. With nine already being expanded, a further include is refused as well.
    if (std::find(parts.including.begin(), parts.including.end(), id) != parts.including.end() || parts.including.size() > 8) {
        problem(" includes itself");
        return;
    }
    auto included = includedBytes(id);
    if (!included.ok()) {
        const Error& e = included.error();
        // Components fetched on their own may still come when the index
        // file has long ended: the page waits for them.
        if (e.kind == ErrorKind::NotAvailableYet && (!finished_ || componentsComeLater_))
            parts.complete = false;
        else
            parts.problems.push_back(Error{path, offset, e.message, e.kind});
        return;
    }
    // A component that is still arriving makes the page wait instead of being read in part.
    if (!included->data.complete) {
        parts.complete = false;
        return;
    }
    const ComponentBytes& bytes = included->data;
    auto parsed = parseFile(bytes.data, bytes.size, true);
    if (!parsed.ok()) {
        parts.problems.push_back(Error{path + "(" + id + ")", parsed.error().offset, parsed.error().message});
        return;
    }
    const IffChunk& form = parsed->chunks.front();
    if (form.formType != "DJVI") {
        problem(" is not FORM:DJVI");
        return;
    }
    // The id is pushed for the length of the recursive call only, so it marks ancestors and not
    // earlier siblings.
    parts.including.push_back(id);
    collectChunks(Source{bytes.owner, bytes.data, included->base, path + "(" + id + ")/FORM:DJVI"}, form, parts);
    parts.including.pop_back();
}

bool Document::pageReady(int index) const {
    if (error_ || index < 0 || index >= pageCount()) return false;
    // With components arriving through a source, readiness is decided by building the page, since
    // what it includes is only known from its INCL chunks.
    if (componentsComeLater_ && (kind_ == Kind::Indirect || kind_ == Kind::SinglePage)) {
        if (kind_ == Kind::SinglePage && topEnd_ > bytes_->size()) return false;
        // Ready once the page and what it includes have come, or once it is
        // known that they never will (the page then reports its error).
        // Building the page only fills the caches behind it.
        if (pages_.count(index)) return true;
        // page() is not const, but building only fills the page and component caches.
        auto page = const_cast<Document*>(this)->page(index);
        // Any error other than NotAvailableYet counts as ready, because opening the page will
        // report it.
        if (!page.ok()) return page.error().kind != ErrorKind::NotAvailableYet;
        return (*page)->complete();
    }
    if (kind_ == Kind::SinglePage) return topEnd_ <= bytes_->size();
    const ComponentInfo& c = components_[pageComponents_[index]];
    // An indirect page is not checked here; the resolver is asked when the page is opened.
    if (kind_ == Kind::Indirect) return true;  // asked of the resolver when the page is opened
    const std::uint64_t off = c.offset;
    const std::vector<std::uint8_t>& held = *bytes_;
    // For a bundle, the page needs its 8-byte FORM header and then all the bytes its length names.
    // Included components are not checked here.
    if (off + 8 > held.size()) return false;
    if (fourCC(held.data() + off) != "FORM") return true;  // ready to report its error
    return off + 8 + readBE32(held.data() + off + 4) <= held.size();
}

Result<std::shared_ptr<Page>> Document::page(int index) {
    if (error_) return *error_;
    const int count = pageCount();
    // Reported at the current byte count, where reading has stopped.
    if (count < 0) return Error{"", bytes_->size(), "the document's directory has not arrived yet", ErrorKind::NotAvailableYet};
    if (index < 0 || index >= count) return Error{"", 0, "no page " + std::to_string(index + 1), ErrorKind::BadRequest};
    // A hit refreshes the page's lastUse. Only complete pages are kept, so an incomplete page is
    // built again on each call and picks up bytes that arrived since.
    if (auto it = pages_.find(index); it != pages_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.value;
    }
    auto page = buildPage(index);
    if (page.ok() && (*page)->complete()) keepPage(index, *page);
    return page;
}

void Document::keepPage(int index, std::shared_ptr<Page> page) {
    pages_[index] = Kept<std::shared_ptr<Page>>{std::move(page), ++uses_};
    // With kKeptPages at 16, the 17th page evicts the one with the smallest lastUse.
    if (pages_.size() <= kKeptPages) return;
    auto oldest = std::min_element(pages_.begin(), pages_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    pages_.erase(oldest);
}

Result<PageInfo> Document::pageInfo(int index) {
    // Fast path for a bundle page that is not already kept: its INFO is read straight from bytes_
    // without building the page.
    if (kind_ == Kind::Bundled && !error_ && index >= 0 && index < pageCount() && !pages_.count(index)) {
        const std::uint64_t off = components_[pageComponents_[index]].offset;
        const std::uint64_t have = std::min<std::uint64_t>(bytes_->size(), topEnd_);
        const std::uint8_t* d = bytes_->data();
        // 20 bytes cover the 12-byte FORM header and the 8-byte INFO header: with off 100 the form
        // type sits at 108, INFO at 112 and its data at 120.
        if (!(off & 1) && off >= 12 && off + 20 <= have && fourCC(d + off) == "FORM" && fourCC(d + off + 8) == "DJVU") {
            const std::uint64_t end = off + 8 + readBE32(d + off + 4);
            const std::uint64_t info = off + 12;
            if (end <= have && fourCC(d + info) == "INFO") {
                const std::uint64_t length = readBE32(d + info + 4);
                if (info + 8 + length <= end) {
                    try {
                        return parseInfo(d + info + 8, static_cast<std::size_t>(length));
                    } catch (const DecodeError&) {
                        // Worded by the page itself below.
                    }
                }
            }
        }
    }
    // Taken for other kinds, kept pages, pages whose INFO is not first, and a failed fast read, so
    // the error carries the page's own path.
    auto opened = page(index);
    if (!opened.ok()) return opened.error();
    return (*opened)->info();
}

void Document::releaseDecodedLayers() {
    // Only kept pages are reached; pages held elsewhere keep their layers.
    for (auto& [index, kept] : pages_) kept.value->releaseLayers();
}

std::size_t Document::sharedDictionaries() const {
    if (!dictionaries_) return 0;
    std::lock_guard<std::mutex> hold(dictionaries_->lock);
    return dictionaries_->entries.size();
}

Result<std::shared_ptr<Page>> Document::buildPage(int index) {
    // A single page is component 0, which componentBytes maps to the whole file.
    const int component = kind_ == Kind::SinglePage ? 0 : pageComponents_[index];
    auto bytes = componentBytes(component);
    if (!bytes.ok()) return bytes.error();
    const ComponentBytes& buf = *bytes;
    const std::string name = kind_ == Kind::SinglePage ? "" : components_[component].id;
    const std::uint64_t base = kind_ == Kind::Bundled ? components_[component].offset : 0;
    auto parsed = parseFile(buf.data, buf.size, buf.complete);
    if (!parsed.ok()) {
        Error e = parsed.error();
        // parseFile reports offsets within the component; with base 1000, an error at 20 is
        // reported at 1020 and its chunk path is prefixed with the component id.
        e.offset += base;
        e.chunk = name.empty() ? e.chunk : name + (e.chunk.empty() ? "" : "/" + e.chunk);
        return e;
    }
    // Parsing worked, but not even the top-level FORM header has arrived yet.
    if (parsed->chunks.empty()) return Error{name, 0, "page not available yet", ErrorKind::NotAvailableYet};
    const IffChunk& form = parsed->chunks.front();
    const bool allThere = buf.complete && !parsed->truncated;
    // A stand-alone image is accepted only as a whole single-page file. Its page holds only the
    // complete chunks of the image's own type.
    if (isImageForm(form.formType) && kind_ == Kind::SinglePage) {
        auto info = imagePageInfo(buf.data, form);
        if (!info.ok()) return info.error();
        std::vector<ChunkRef> chunks;
        for (const IffChunk& c : form.children)
            if (c.complete && c.id == form.formType) chunks.push_back(ChunkRef{buf.owner, buf.data, c, "FORM:" + form.formType + "/" + c.id, 0});
        return std::make_shared<Page>(*info, std::move(chunks), allThere && form.complete);
    }
    if (form.formType != "DJVU")
        return Error{name, form.offset, "page component is FORM:" + form.formType + ", not FORM:DJVU"};

    PageParts parts;
    parts.complete = allThere;
    collectChunks(Source{buf.owner, buf.data, base, name.empty() ? "FORM:DJVU" : name + "/FORM:DJVU"}, form, parts);
    // Without INFO there is no page: the first problem found wins, then waiting while chunks are
    // missing, then a plain error.
    if (!parts.info) {
        if (!parts.problems.empty()) return parts.problems.front();
        if (!parts.complete) return Error{"FORM:DJVU", form.offset, "page not available yet", ErrorKind::NotAvailableYet};
        return Error{"FORM:DJVU", form.offset, "page has no INFO chunk"};
    }
    auto page = std::make_shared<Page>(*parts.info, std::move(parts.chunks), parts.complete, std::move(parts.problems));
    // Only FORM:DJVU pages get the shared dictionary decoder.
    shareDictionaries(*page);
    return page;
}

// Pages of one document decode each shared shape dictionary once.
void Document::shareDictionaries(Page& page) {
    // Held weakly, so pages that outlive the Document do not keep the cache alive; once it is gone
    // they decode without caching.
    std::weak_ptr<DictionaryCache> cache = dictionaries_;
    page.setDictionaryDecoder([cache](const ChunkRef& djbz, const Jb2Image* previous) {
        auto strong = cache.lock();
        const std::uint8_t* key = djbz.data();
        // The cache is used only when there is no previous image to decode on top of, since the
        // result then depends on the chunk alone.
        if (strong && !previous) {
            std::lock_guard<std::mutex> hold(strong->lock);
            if (auto it = strong->entries.find(key); it != strong->entries.end()) {
                it->second.lastUse = ++strong->uses;
                return it->second.image;
            }
        }
        // Decoded outside the lock: two threads may both decode a new
        // dictionary once, and either result serves.
        auto decoded = std::make_shared<const Jb2Image>(decodeJb2(djbz.data(), djbz.size(), previous));
        if (strong && !previous) {
            std::lock_guard<std::mutex> hold(strong->lock);
            // emplace keeps an entry another thread inserted first; the copy decoded here is still
            // returned and is equally valid.
            strong->entries.emplace(key, DictionaryCache::Entry{djbz.bytes, decoded, ++strong->uses});
            if (strong->entries.size() > kKeptDictionaries) {
                auto oldest = std::min_element(strong->entries.begin(), strong->entries.end(), [](const auto& a, const auto& b) {
                    return a.second.lastUse < b.second.lastUse;
                });
                strong->entries.erase(oldest);
            }
        }
        return decoded;
    });
}

}  // namespace djvu
