#include "plugin/djvu/Document.h"

#include <algorithm>
#include <cstring>

#include "plugin/djvu/Bzz.h"

namespace djvu {

// Decoded shape dictionaries by the buffer and offset of their chunk; the
// entry keeps the buffer alive so its address cannot be reused.
struct Document::DictionaryCache {
    struct Entry {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        std::shared_ptr<const Jb2Image> image;
    };
    std::map<std::pair<const void*, std::uint64_t>, Entry> entries;
};

namespace {

std::string fourCC(const std::uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

// Reads a ZSTR at `pos`, advancing it.
std::string readZString(const std::vector<std::uint8_t>& data, std::size_t& pos) {
    const auto begin = data.begin() + static_cast<std::ptrdiff_t>(pos);
    const auto end = std::find(begin, data.end(), 0);
    if (end == data.end()) fail("directory string not terminated");
    std::string s(begin, end);
    pos = static_cast<std::size_t>(end - data.begin()) + 1;
    return s;
}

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
    if (pos + titleLength + 3 > d.size()) fail("outline title cut off");
    b.title.assign(d.begin() + static_cast<std::ptrdiff_t>(pos), d.begin() + static_cast<std::ptrdiff_t>(pos + titleLength));
    pos += titleLength;
    const std::size_t urlLength = readBE24(&d[pos]);
    pos += 3;
    if (pos + urlLength > d.size()) fail("outline address cut off");
    b.url.assign(d.begin() + static_cast<std::ptrdiff_t>(pos), d.begin() + static_cast<std::ptrdiff_t>(pos + urlLength));
    pos += urlLength;
    for (int i = 0; i < children; ++i) parseBookmarks(d, pos, remaining, b.children, depth + 1);
    out.push_back(std::move(b));
}

}  // namespace

std::vector<Bookmark> parseOutline(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> d = bzzDecode(data, size);
    if (d.size() < 2) {
        if (d.empty()) return {};
        fail("outline too short");
    }
    std::size_t total = readBE16(d.data());
    std::size_t pos = 2;
    std::vector<Bookmark> out;
    while (total > 0) parseBookmarks(d, pos, total, out, 0);
    return out;
}

std::shared_ptr<Document> Document::open(std::vector<std::uint8_t> bytes, ComponentResolver resolver) {
    auto doc = std::make_shared<Document>();
    doc->resolver_ = std::move(resolver);
    doc->bytes_ = std::move(bytes);
    doc->finished_ = true;
    doc->update();
    return doc;
}

void Document::append(const std::uint8_t* data, std::size_t size) {
    if (finished_ || size == 0) return;
    bytes_.insert(bytes_.end(), data, data + size);
    update();
}

void Document::finish() {
    if (finished_) return;
    finished_ = true;
    update();
}

void Document::update() {
    if (error_) return;
    if (!dictionaries_) dictionaries_ = std::make_shared<DictionaryCache>();
    const std::uint8_t* d = bytes_.data();
    const std::size_t n = bytes_.size();
    try {
        if (kind_ == Kind::Unknown) {
            const std::uint64_t start = hasMagic(d, n) ? 4 : 0;
            if (n < start + 12) {
                if (finished_) failAt(0, "the file is too short to be a document");
                return;
            }
            if (fourCC(d + start) != "FORM") failAt(start, "the file does not start with a FORM chunk");
            topEnd_ = start + 8 + readBE32(d + start + 4);
            const std::string type = fourCC(d + start + 8);
            if (type == "DJVU") {
                kind_ = Kind::SinglePage;
                directoryDone_ = true;
                outlineChecked_ = true;
            } else if (type == "DJVM") {
                kind_ = Kind::Bundled;  // until the directory says otherwise
                scanPos_ = start + 12;
            } else {
                failAt(start + 8, "FORM:" + type + " is not a document");
            }
        }
        // The directory and the optional outline come first in a multi-page document.
        while (kind_ != Kind::SinglePage && !outlineChecked_) {
            if (scanPos_ & 1) ++scanPos_;
            if (scanPos_ + 8 > topEnd_) {
                if (!directoryDone_) failAt(scanPos_, "the document has no directory");
                outlineChecked_ = true;
                break;
            }
            if (scanPos_ + 8 > n) break;
            const std::string id = fourCC(d + scanPos_);
            const std::uint64_t length = readBE32(d + scanPos_ + 4);
            const std::uint64_t end = scanPos_ + 8 + length;
            if (end > topEnd_) failAt(scanPos_, "chunk " + id + " extends beyond the document");
            if (!directoryDone_) {
                if (id != "DIRM") failAt(scanPos_, "the document does not begin with its directory (found " + id + ")");
                if (end > n) break;
                try {
                    parseDirectory(d + scanPos_ + 8, static_cast<std::size_t>(length));
                } catch (const DecodeError& e) {
                    throw DecodeError(scanPos_, std::string("directory: ") + e.what());
                }
                directoryDone_ = true;
                scanPos_ = end;
                continue;
            }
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
        if (finished_ && !directoryDone_) failAt(n, "the file ends before the document's directory");
    } catch (const DecodeError& e) {
        error_ = Error{kind_ == Kind::SinglePage ? "FORM:DJVU" : "FORM:DJVM", e.offset().value_or(0), e.what()};
    }
}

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
    const std::vector<std::uint8_t> rest = bzzDecode(data + pos, size - pos);
    if (rest.size() < 4 * count) fail("directory entries cut off");
    std::size_t p = 0;
    for (std::size_t i = 0; i < count; ++i, p += 3) comps[i].size = readBE24(&rest[p]);
    std::vector<std::uint8_t> flags(rest.begin() + static_cast<std::ptrdiff_t>(p),
                                    rest.begin() + static_cast<std::ptrdiff_t>(p + count));
    p += count;
    for (std::size_t i = 0; i < count; ++i) {
        ComponentInfo& c = comps[i];
        const int kind = flags[i] & 0x3F;
        if (kind > 2) fail("directory entry of unknown kind " + std::to_string(kind));
        c.kind = static_cast<ComponentInfo::Kind>(kind);
        c.id = readZString(rest, p);
        c.name = (flags[i] & 0x80) ? readZString(rest, p) : c.id;
        c.title = (flags[i] & 0x40) ? readZString(rest, p) : c.id;
    }
    kind_ = bundled ? Kind::Bundled : Kind::Indirect;
    components_ = std::move(comps);
    pageComponents_.clear();
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i].kind == ComponentInfo::Kind::Page) pageComponents_.push_back(static_cast<int>(i));
}

int Document::pageCount() const {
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
    if (url.size() < 2 || url[0] != '#') return -1;
    const std::string rest = url.substr(1);
    const int pages = pageCount();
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

Result<std::shared_ptr<const std::vector<std::uint8_t>>> Document::componentBytes(int index, bool& complete) {
    complete = false;
    if (auto it = componentCache_.find(index); it != componentCache_.end()) {
        complete = true;
        return it->second;
    }
    const std::size_t n = bytes_.size();
    std::shared_ptr<std::vector<std::uint8_t>> buf;
    if (kind_ == Kind::SinglePage) {
        buf = std::make_shared<std::vector<std::uint8_t>>(bytes_);
        complete = topEnd_ <= n;
    } else if (kind_ == Kind::Bundled) {
        const ComponentInfo& c = components_[index];
        const std::uint64_t off = c.offset;
        if (off & 1 || off < 12 || off + 12 > topEnd_)
            return Error{"FORM:DJVM/DIRM", off, "component " + c.id + " has an impossible offset"};
        if (off + 12 > n) {
            if (finished_) return Error{"FORM:DJVM", n, "the file ends before component " + c.id};
            return Error{"", off, "not available yet"};
        }
        if (fourCC(bytes_.data() + off) != "FORM")
            return Error{"FORM:DJVM/DIRM", off, "component " + c.id + " does not start with a FORM chunk"};
        const std::uint64_t end = off + 8 + readBE32(bytes_.data() + off + 4);
        if (end > topEnd_) return Error{"FORM:DJVM", off, "component " + c.id + " extends beyond the document"};
        const std::uint64_t have = std::min<std::uint64_t>(end, n);
        buf = std::make_shared<std::vector<std::uint8_t>>(bytes_.begin() + static_cast<std::ptrdiff_t>(off),
                                                          bytes_.begin() + static_cast<std::ptrdiff_t>(have));
        complete = end <= n;
    } else {
        const ComponentInfo& c = components_[index];
        if (!resolver_) return Error{c.name, 0, "no way to fetch component file " + c.name};
        auto fetched = resolver_(c.name);
        if (!fetched) return Error{c.name, 0, "not available yet"};
        buf = std::make_shared<std::vector<std::uint8_t>>(std::move(*fetched));
        complete = true;
    }
    if (complete) componentCache_[index] = buf;
    return std::shared_ptr<const std::vector<std::uint8_t>>(buf);
}

void Document::collectChunks(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes, const IffChunk& form,
                             std::uint64_t base, const std::string& path, std::vector<ChunkRef>& out, std::vector<std::string>& including,
                             std::optional<PageInfo>& info, bool& complete, std::vector<Error>& problems) {
    for (const IffChunk& child : form.children) {
        if (!child.complete) {
            complete = false;
            break;
        }
        const std::string childPath = path + "/" + child.name();
        if (child.id == "INFO" && including.empty()) {
            if (!info) {
                try {
                    info = parseInfo(bytes->data() + child.dataOffset, child.length);
                } catch (const DecodeError& e) {
                    problems.push_back(Error{childPath, base + child.offset, e.what()});
                }
            }
            continue;
        }
        if (child.id == "INCL") {
            std::string id(reinterpret_cast<const char*>(bytes->data() + child.dataOffset), child.length);
            while (!id.empty() && (id.back() == '\0' || id.back() == '\n' || id.back() == ' ')) id.pop_back();
            if (std::find(including.begin(), including.end(), id) != including.end() || including.size() > 8) {
                problems.push_back(Error{childPath, base + child.offset, "component " + id + " includes itself"});
                continue;
            }
            int index = componentIndexOfId(id);
            std::shared_ptr<const std::vector<std::uint8_t>> inc;
            bool incComplete = false;
            if (index >= 0) {
                auto r = componentBytes(index, incComplete);
                if (!r.ok()) {
                    if (r.error().message == "not available yet" && !finished_) complete = false;
                    else problems.push_back(Error{childPath, base + child.offset, "included component " + id + ": " + r.error().message});
                    continue;
                }
                inc = *r;
            } else if (kind_ == Kind::SinglePage && resolver_) {
                if (auto fetched = resolver_(id)) {
                    inc = std::make_shared<const std::vector<std::uint8_t>>(std::move(*fetched));
                    incComplete = true;
                }
            }
            if (!inc) {
                problems.push_back(Error{childPath, base + child.offset, "included component " + id + " is not in the document"});
                continue;
            }
            if (!incComplete) {
                complete = false;
                continue;
            }
            auto parsed = parseFile(inc->data(), inc->size(), true);
            if (!parsed.ok()) {
                problems.push_back(Error{childPath + "(" + id + ")", parsed.error().offset, parsed.error().message});
                continue;
            }
            const IffChunk& incForm = parsed->chunks.front();
            if (incForm.formType != "DJVI") {
                problems.push_back(Error{childPath, base + child.offset, "included component " + id + " is not FORM:DJVI"});
                continue;
            }
            including.push_back(id);
            const std::uint64_t incBase = (index >= 0 && kind_ == Kind::Bundled) ? components_[index].offset : 0;
            collectChunks(inc, incForm, incBase, childPath + "(" + id + ")/FORM:DJVI", out, including, info, complete,
                          problems);
            including.pop_back();
            continue;
        }
        out.push_back(ChunkRef{bytes, child, childPath, base});
    }
}

bool Document::pageReady(int index) const {
    if (error_ || index < 0 || index >= pageCount()) return false;
    if (kind_ == Kind::SinglePage) return topEnd_ <= bytes_.size();
    const ComponentInfo& c = components_[pageComponents_[index]];
    if (kind_ == Kind::Indirect) return true;  // asked of the resolver when the page is opened
    const std::uint64_t off = c.offset;
    if (off + 8 > bytes_.size()) return false;
    if (fourCC(bytes_.data() + off) != "FORM") return true;  // ready to report its error
    return off + 8 + readBE32(bytes_.data() + off + 4) <= bytes_.size();
}

Result<std::shared_ptr<Page>> Document::page(int index) {
    if (error_) return *error_;
    const int count = pageCount();
    if (count < 0) return Error{"", bytes_.size(), "the document's directory has not arrived yet"};
    if (index < 0 || index >= count) return Error{"", 0, "no page " + std::to_string(index + 1)};
    if (auto it = pages_.find(index); it != pages_.end()) return it->second;

    const int component = kind_ == Kind::SinglePage ? 0 : pageComponents_[index];
    bool complete = false;
    auto bytes = componentBytes(component, complete);
    if (!bytes.ok()) return bytes.error();
    const auto& buf = *bytes;
    const std::string name = kind_ == Kind::SinglePage ? "" : components_[component].id;
    auto parsed = parseFile(buf->data(), buf->size(), complete);
    if (!parsed.ok()) {
        Error e = parsed.error();
        if (kind_ == Kind::Bundled) e.offset += components_[component].offset;
        e.chunk = name.empty() ? e.chunk : name + (e.chunk.empty() ? "" : "/" + e.chunk);
        return e;
    }
    if (parsed->chunks.empty()) return Error{name, 0, "page not available yet"};
    const IffChunk& form = parsed->chunks.front();
    if (form.formType != "DJVU") return Error{name, form.offset, "page component is FORM:" + form.formType + ", not FORM:DJVU"};

    std::vector<ChunkRef> chunks;
    std::vector<std::string> including;
    std::optional<PageInfo> info;
    std::vector<Error> problems;
    bool allThere = complete && !parsed->truncated;
    const std::uint64_t base = kind_ == Kind::Bundled ? components_[component].offset : 0;
    collectChunks(buf, form, base, name.empty() ? "FORM:DJVU" : name + "/FORM:DJVU", chunks, including, info, allThere,
                  problems);
    if (!info) {
        if (!problems.empty()) return problems.front();
        if (!allThere) return Error{"FORM:DJVU", form.offset, "page not available yet"};
        return Error{"FORM:DJVU", form.offset, "page has no INFO chunk"};
    }
    auto page = std::make_shared<Page>(*info, std::move(chunks), allThere, std::move(problems));
    std::weak_ptr<DictionaryCache> cache = dictionaries_;
    page->setDictionaryDecoder([cache](const ChunkRef& djbz, const Jb2Image* previous) {
        auto strong = cache.lock();
        const auto key = std::make_pair(static_cast<const void*>(djbz.bytes.get()), djbz.chunk.offset);
        if (strong && !previous) {
            if (auto it = strong->entries.find(key); it != strong->entries.end()) return it->second.image;
        }
        auto decoded = std::make_shared<const Jb2Image>(decodeJb2(djbz.data(), djbz.size(), previous));
        if (strong && !previous) strong->entries[key] = DictionaryCache::Entry{djbz.bytes, decoded};
        return decoded;
    });
    if (allThere) pages_[index] = page;
    return page;
}

}  // namespace djvu
