/*
 * Gathers a document of separate files into one bundled DjVu file and reads such files from a
 * local folder. WriteBundle asks a ComponentReader for each file the directory lists and checks
 * its header, form type and size. It then places the components: a first pass with zero offsets
 * fixes the directory's size. It writes the header, the DIRM directory and the NAVM outline copied
 * from the index file, then each component padded to an even offset. FolderComponentReader reads
 * files from the folder that LocalFolderOf finds, and FolderComponentResolver hands them to the
 * decoder after IsPlainComponentName has passed the name.
 */
#include "plugin/npdjvu/DocumentBundler.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "kernel/AsciiCase.h"
#include "platform/fs/FileSystem.h"
#include "plugin/djvuenc/BzzEncoder.h"

namespace npdjvu {

namespace {

// Only the low 16 bits of `v` are written, high byte first.
void PutBE16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void PutBE24(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    PutBE16(out, v);
}
void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutBE16(out, v >> 16);
    PutBE16(out, v);
}
// The caller must make sure four bytes can be read at `p`.
std::uint32_t ReadBE32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
// The length field counts the data alone; odd data gets one zero byte after it, so the next chunk
// starts on an even offset (5 bytes of data take 4 + 4 + 5 + 1 = 14).
void PutChunk(std::vector<std::uint8_t>& out, const char* id, const std::vector<std::uint8_t>& data) {
    out.insert(out.end(), id, id + 4);
    PutBE32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

// The content of the index file's outline chunk, if it has one.
std::optional<std::vector<std::uint8_t>> OutlineOf(const std::vector<std::uint8_t>& index) {
    // "AT&T" "FORM" length "DJVM", then the chunks.
    if (index.size() < 16 || std::memcmp(index.data() + 4, "FORM", 4) != 0) return std::nullopt;
    // The FORM's length counts from byte 12, so its declared end is length + 12, cut to the bytes
    // really there so that a length that is too large reads nothing beyond the index.
    const std::uint64_t end = std::min<std::uint64_t>(index.size(), std::uint64_t{ReadBE32(index.data() + 8)} + 12);
    // 64-bit arithmetic keeps at + 8 + size from wrapping when a chunk claims a size near 4 GiB.
    for (std::uint64_t at = 16; at + 8 <= end;) {
        const std::uint64_t size = ReadBE32(index.data() + at + 4);
        // A chunk that runs past the end stops the search: a cut-off outline is not taken.
        if (at + 8 + size > end) break;
        if (std::memcmp(index.data() + at, "NAVM", 4) == 0)
            return std::vector<std::uint8_t>(index.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                             index.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        // Skips the chunk's pad byte when its size is odd.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// The form type a component of this kind must have.
const char* FormTypeOf(djvu::ComponentInfo::Kind kind) {
    // Every kind other than Page and Thumbnails must be a DJVI form.
    switch (kind) {
        case djvu::ComponentInfo::Kind::Page: return "DJVU";
        case djvu::ComponentInfo::Kind::Thumbnails: return "THUM";
        default: return "DJVI";
    }
}

// The directory of the bundle for components at `offsets` with `forms`.
std::vector<std::uint8_t> Directory(const std::vector<djvu::ComponentInfo>& components,
                                    const std::vector<std::vector<std::uint8_t>>& forms,
                                    const std::vector<std::uint32_t>& offsets) {
    // The directory starts with a flag byte, then the 16-bit count and one 32-bit offset for each
    // component, all uncompressed.
    std::vector<std::uint8_t> dirm{0x81};
    PutBE16(dirm, static_cast<std::uint32_t>(components.size()));
    for (std::uint32_t offset : offsets) PutBE32(dirm, offset);
    std::vector<std::uint8_t> rest;
    // Sizes take 24 bits each, which is why WriteBundle refuses forms larger than
    // kMaxBundledComponent.
    for (const auto& form : forms) PutBE24(rest, static_cast<std::uint32_t>(form.size()));
    // The flags byte holds 0x80 when the name differs from the id, 0x40 when the title does, and
    // the kind in its low bits; only the strings that differ follow the id below.
    for (const auto& c : components)
        rest.push_back(static_cast<std::uint8_t>((c.name != c.id ? 0x80 : 0) | (c.title != c.id ? 0x40 : 0) |
                                                 static_cast<int>(c.kind)));
    auto zstring = [&](const std::string& s) {
        rest.insert(rest.end(), s.begin(), s.end());
        rest.push_back(0);
    };
    for (const auto& c : components) {
        zstring(c.id);
        if (c.name != c.id) zstring(c.name);
        if (c.title != c.id) zstring(c.title);
    }
    // Only the part after the offsets is compressed, and it does not depend on them; WriteBundle
    // relies on this to size the directory before the offsets are known.
    const auto packed = djvu::encodeBzz(rest);
    dirm.insert(dirm.end(), packed.begin(), packed.end());
    return dirm;
}

}  // namespace

// Rejects control characters, DEL, both separators and ':' (a drive), so "../x" and "C:x" fail
// while "a..b" passes.
bool IsPlainComponentName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

std::optional<std::string> LocalFolderOf(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() >= scheme.size() && kernel::EqualsIgnoreAsciiCase(url.substr(0, scheme.size()), scheme)) {
        url.remove_prefix(scheme.size());
        while (!url.empty() && url.front() == '/') url.remove_prefix(1);
        url = url.substr(0, url.find('?'));
    } else {
        const bool drivePath = url.size() >= 3 && ((url[0] | 0x20) >= 'a' && (url[0] | 0x20) <= 'z') && url[1] == ':' &&
                               (url[2] == '\\' || url[2] == '/');
        if (!drivePath) return std::nullopt;
    }
    // The folder ends at the last separator of either kind and keeps it, so a name can be appended
    // directly.
    const std::size_t slash = url.find_last_of("/\\");
    if (slash == std::string_view::npos) return std::nullopt;
    return std::string(url.substr(0, slash + 1));
}

ComponentReader FolderComponentReader(std::string folder) {
    return [folder = std::move(folder)](const std::string& name) -> ComponentFile {
        // `folder` ends with a separator, so plain concatenation names the file beside the index.
        auto host = platform::FileSystem().ToHost(folder + name);
        if (!host) return {{}, "its folder is not on any drive"};
        std::ifstream in(*host, std::ios::binary);
        if (!in) return {{}, "it is missing"};
        // The size comes from seeking to the end before anything is read.
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0);
        if (size < 0 || !in) return {{}, "reading it failed"};
        // A file larger than any component that can be bundled is not read.
        if (static_cast<std::uint64_t>(size) > kMaxBundledComponent + 4) return {{}, "it is too large to bundle"};
        ComponentFile file;
        file.bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(file.bytes.data()), size);
        // A short read counts as a failure, not as a shorter file.
        if (in.gcount() != size) return {{}, "reading it failed"};
        return file;
    };
}

djvu::ComponentResolver FolderComponentResolver(std::string folder) {
    // Every failure becomes nothing for the decoder; the reason text is dropped.
    return [read = FolderComponentReader(std::move(folder))](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        if (!IsPlainComponentName(name)) return std::nullopt;
        ComponentFile file = read(name);
        if (!file.error.empty()) return std::nullopt;
        return std::move(file.bytes);
    };
}

std::optional<std::string> WriteBundle(std::ostream& out, const std::vector<std::uint8_t>& index,
                                       const std::vector<djvu::ComponentInfo>& components, const ComponentReader& read) {
    // The count has to fit the directory's 16-bit field.
    if (components.empty()) return std::string("the document's directory lists no files");
    if (components.size() > 0xFFFF) return std::string("the document's directory lists too many files");
    // Each component file, as the FORM chunk it holds (without the file's
    // 4-byte prefix).
    std::vector<std::vector<std::uint8_t>> forms;
    std::uint64_t total = 0;
    for (const djvu::ComponentInfo& c : components) {
        // The name is checked before `read` sees it, so no reader is asked for a path outside the
        // folder.
        if (!IsPlainComponentName(c.name))
            return "the file \"" + c.name + "\" of the document is not beside its index file; it is not read";
        ComponentFile file = read(c.name);
        if (!file.error.empty()) return "the file " + c.name + " of the document cannot be read: " + file.error;
        std::vector<std::uint8_t>& bytes = file.bytes;
        // At least "AT&T", "FORM", a length and a form type (16 bytes) must be there.
        if (bytes.size() < 16 || std::memcmp(bytes.data(), "AT&T", 4) != 0 || std::memcmp(bytes.data() + 4, "FORM", 4) != 0)
            return "the file " + c.name + " of the document is not a DjVu file";
        // The form takes its declared length plus 8 bytes for "FORM" and the length field; a
        // length of 100 gives 108 bytes and needs a file of at least 112.
        const std::uint64_t formSize = std::uint64_t{ReadBE32(bytes.data() + 8)} + 8;
        if (formSize > bytes.size() - 4) return "the file " + c.name + " of the document is cut off";
        // The form type at byte 12 must match the kind the index file's directory gives.
        if (std::memcmp(bytes.data() + 12, FormTypeOf(c.kind), 4) != 0)
            return "the file " + c.name + " of the document is not the kind its directory says";
        if (formSize > kMaxBundledComponent) return "the file " + c.name + " of the document is too large to bundle";
        // The extra byte allows for a pad byte, so `total` bounds the bundle from above.
        total += formSize + 1;
        if (total > kMaxBundleBytes) return std::string("the document is too large to save as one file");
        // Only the declared form is copied; bytes after it in the file are left out.
        forms.emplace_back(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(formSize));
    }
    const auto outline = OutlineOf(index);

    // The directory's size does not depend on the offsets it holds, so one
    // pass with zero offsets tells where the components land.
    std::vector<std::uint32_t> offsets(components.size(), 0);
    // 16 bytes for "AT&T", "FORM", the length and "DJVM", 8 for the DIRM chunk's header. With 31
    // bytes of directory, at = 55, padded to 56; a 10-byte outline then moves it to 74, where the
    // first component starts.
    std::uint64_t at = 16 + 8 + Directory(components, forms, offsets).size();
    at += at & 1;
    if (outline) at += 8 + outline->size() + (outline->size() & 1);
    // Each component starts on an even offset.
    for (std::size_t i = 0; i < forms.size(); ++i) {
        // This padding must match the zero byte written before a component that follows an odd
        // one.
        at += at & 1;
        // The bundle is capped at kMaxBundleBytes (1 GiB), so every offset fits in 32 bits.
        offsets[i] = static_cast<std::uint32_t>(at);
        at += forms[i].size();
    }

    std::vector<std::uint8_t> head{'A', 'T', '&', 'T', 'F', 'O', 'R', 'M'};
    // The FORM length counts everything after the length field, that is all but the first 12
    // bytes.
    PutBE32(head, static_cast<std::uint32_t>(at - 12));
    head.insert(head.end(), {'D', 'J', 'V', 'M'});
    // Built again with the real offsets; its size equals the first pass's, so the offsets computed
    // above hold.
    PutChunk(head, "DIRM", Directory(components, forms, offsets));
    if (outline) PutChunk(head, "NAVM", *outline);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    for (std::size_t i = 0; i < forms.size(); ++i) {
        // No pad follows the last component, and `at` counts none either, so the FORM length
        // matches what is written.
        if (i > 0 && (forms[i - 1].size() & 1)) out.put('\0');
        out.write(reinterpret_cast<const char*>(forms[i].data()), static_cast<std::streamsize>(forms[i].size()));
    }
    // Failed writes are not checked here; they show in the stream's state for the caller.
    return std::nullopt;
}

}  // namespace npdjvu
