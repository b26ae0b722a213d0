/*
 * Fetches the files a document names beside its own address, one stream per file, and hands their
 * bytes to the decoder. Each file lives in a shared State and moves from Wanted through Requested
 * and Arriving to Arrived or Failed. A pass run between BeginWanting and EndWanting asks the
 * Source lookup for files, and EndWanting returns the names it lacked. Send asks for those,
 * TakeStream ties each incoming stream to its file by url, and Write and End fill and check it.
 * TakeSettled reports whether any file arrived or failed since the last call.
 */
#include "plugin/npdjvu/ComponentFetcher.h"

#include <algorithm>
#include <cstring>

#include "kernel/AsciiCase.h"

namespace npdjvu {

namespace {

// The longest url text the control gives a stream, in characters.
constexpr std::size_t kLongestStreamUrl = 2083;

// Upper-case digits, one looked up for each four-bit half of an escaped byte.
constexpr char kHex[] = "0123456789ABCDEF";

void PutEscaped(std::string& out, unsigned byte) {
    out.push_back('%');
    out.push_back(kHex[(byte >> 4) & 0xF]);
    out.push_back(kHex[byte & 0xF]);
}

// Characters an address may hold as they are inside its path.
bool PlainInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating zero, so a zero byte must be ruled out apart.
    return std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr && c != '\0';
}

// Returns -1 for any character that is not a hex digit, which StreamUrlOf takes as no escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One to four bytes by range: U+00E9 gives C3 A9, U+4E2D gives E4 B8 AD.
void PutUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The next character of UTF-8 text; a byte that starts no character is
// taken as the character of its own code.
std::uint32_t NextCode(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // Lead bytes C2–DF take one continuation byte, E0–EF two and F0–F4 three; any other byte
    // counts as a character alone.
    const int extra = first >= 0xC2 && first < 0xE0 ? 1 : first >= 0xE0 && first < 0xF0 ? 2 : first >= 0xF0 && first < 0xF5 ? 3 : 0;
    // A sequence that would run past the end of the text falls back to the single byte.
    if (extra == 0 || at + static_cast<std::size_t>(extra) >= text.size()) {
        ++at;
        return first;
    }
    // Keeps the lead byte's payload bits: 0x1F for one extra byte, 0x0F for two, 0x07 for three.
    std::uint32_t code = first & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + static_cast<std::size_t>(i)) & 0xC0) != 0x80) {
            ++at;
            return first;
        }
        code = code << 6 | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    return code;
}

bool StartsWithScheme(std::string_view url, std::string_view scheme) {
    return url.size() > scheme.size() && kernel::EqualsIgnoreAsciiCase(url.substr(0, scheme.size()), scheme);
}

}  // namespace

bool IsFetchableAddress(std::string_view documentUrl) {
    for (std::string_view scheme : {"http://", "https://", "ftp://", "ftps://"})
        if (StartsWithScheme(documentUrl, scheme)) return true;
    return false;
}

std::optional<std::string> ComponentAddress(std::string_view documentUrl, const std::string& name) {
    if (!IsPlainComponentName(name) || !IsFetchableAddress(documentUrl)) return std::nullopt;
    // The folder: the address up to the last slash of its path, without
    // the query or fragment that may follow the file's name.
    const std::size_t authority = documentUrl.find("//") + 2;
    std::string_view base = documentUrl.substr(0, documentUrl.find_first_of("?#", authority));
    const std::size_t slash = base.rfind('/');
    std::string folder(base.substr(0, slash >= authority ? slash + 1 : base.size()));
    if (slash < authority) folder.push_back('/');   // a bare host: its root folder
    if (folder.size() <= authority + 1) return std::nullopt;   // no host

    // The document's url text holds the characters its address decoded
    // to, each code up to 255 standing for one byte of the address: they
    // are written back as those bytes. Characters beyond go as the bytes
    // of their UTF-8.
    std::string address;
    address.reserve(folder.size() + name.size() * 3);
    for (std::size_t at = 0; at < folder.size();) {
        const std::uint32_t code = NextCode(folder, at);
        // A "%" in the text is not plain and becomes "%25", since the text holds decoded
        // characters. U+00E9 becomes "%E9" and U+4E2D becomes "%E4%B8%AD".
        if (code < 0x80 && PlainInPath(static_cast<unsigned char>(code)))
            address.push_back(static_cast<char>(code));
        else if (code <= 0xFF)
            PutEscaped(address, code);
        else {
            std::string bytes;
            PutUtf8(bytes, code);
            for (unsigned char b : bytes) PutEscaped(address, b);
        }
    }
    // The name is a file name: each byte that is not plain is escaped,
    // a "/" cannot occur in it.
    for (unsigned char c : name) {
        // Bytes from 0x80 up are escaped one by one, so a UTF-8 name keeps its bytes in the
        // address.
        if (c < 0x80 && c != '/' && PlainInPath(c))
            address.push_back(static_cast<char>(c));
        else
            PutEscaped(address, c);
    }
    return address;
}

// Turns an address back into the url text a stream is expected to report, so TakeStream can match
// it. Each escape becomes the character of that byte's value, so "%E9" becomes U+00E9 written as
// C3 A9. Output stops after kLongestStreamUrl characters.
std::string StreamUrlOf(std::string_view address) {
    // Addresses are ASCII text here (ComponentAddress escapes the rest);
    // other bytes pass as they are.
    std::string url;
    url.reserve(address.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < address.size() && characters < kLongestStreamUrl;) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        // An escape needs two more characters: "%4" at the end stays as it is.
        if (c == '%' && i + 2 < address.size()) {
            const int high = HexValue(address[i + 1]), low = HexValue(address[i + 2]);
            if (high >= 0 && low >= 0) {
                PutUtf8(url, static_cast<std::uint32_t>(high * 16 + low));
                i += 3;
                ++characters;
                continue;
            }
        }
        url.push_back(static_cast<char>(c));
        // UTF-8 continuation bytes do not start a character, so they are not counted.
        if ((c & 0xC0) != 0x80) ++characters;
        ++i;
    }
    return url;
}

// The state is shared, so the lambdas from Source and Reader can outlive this fetcher.
ComponentFetcher::ComponentFetcher(std::string documentUrl, std::size_t byteLimit) : state_(std::make_shared<State>()) {
    state_->documentUrl = std::move(documentUrl);
    state_->byteLimit = byteLimit;
}

djvu::ComponentSource ComponentFetcher::Source() const {
    // Holds the state weakly, so a lookup after the fetcher is gone reports the file as missing
    // instead of keeping it alive.
    return [weak = std::weak_ptr<State>(state_)](const std::string& name) -> djvu::Result<djvu::ComponentBytesPtr> {
        if (!IsPlainComponentName(name))
            return djvu::Error{"", 0, "the file \"" + name + "\" is not beside the document's index file; it is not fetched",
                               djvu::ErrorKind::Missing};
        const auto state = weak.lock();
        if (!state) return djvu::Error{"", 0, "the file " + name + " is no longer fetched", djvu::ErrorKind::Missing};
        auto it = state->files.find(name);
        // Requested and Arriving files fall through too, so every file not settled yet is reported
        // as not available yet.
        if (it == state->files.end() || it->second.status == File::Status::Wanted) {
            // Noted in the order first needed in this pass; one wanted
            // before but not asked for yet is noted again, so that what is
            // wanted now goes first.
            if (state->wanting && std::find(state->wanted.begin(), state->wanted.end(), name) == state->wanted.end()) {
                // emplace leaves an existing Wanted entry as it is; only the name is listed again
                // for this pass.
                state->files.emplace(name, File{});
                state->wanted.push_back(name);
            }
        } else if (it->second.status == File::Status::Arrived) {
            return it->second.arrived;
        } else if (it->second.status == File::Status::Failed) {
            return djvu::Error{"", 0, it->second.error, djvu::ErrorKind::Missing};
        }
        return djvu::Error{name, 0, "the file " + name + " has not arrived yet", djvu::ErrorKind::NotAvailableYet};
    };
}

void ComponentFetcher::BeginWanting() { state_->wanting = true; }

std::vector<std::string> ComponentFetcher::EndWanting() {
    state_->wanting = false;
    return std::exchange(state_->wanted, {});
}

void ComponentFetcher::Fail(State& state, File& file, std::string why) {
    file.status = File::Status::Failed;
    file.error = std::move(why);
    // The clamp keeps the held total from wrapping below zero.
    state.heldBytes -= std::min(state.heldBytes, file.bytes.size());
    file.bytes = {};
    file.bytes.shrink_to_fit();
    // Tells the caller through TakeSettled that a lookup now has a different answer.
    state.settled = true;
}

void ComponentFetcher::Send(const std::vector<std::string>& names, const Request& request) {
    // The instance may let go of this fetcher from inside a request: only
    // the state, held here, is used after one.
    const auto state = state_;
    for (const std::string& name : names) {
        // The rest wait for a later pass, when some of these have come.
        if (CountOutstanding(*state) >= kMaxOutstanding) break;
        auto it = state->files.find(name);
        // Unknown names and files already requested, arrived or failed are skipped, so repeated
        // names cost nothing.
        if (it == state->files.end() || it->second.status != File::Status::Wanted) continue;
        File& file = it->second;
        const auto address = ComponentAddress(state->documentUrl, name);
        if (!address) {
            Fail(*state, file, "the file " + name + " has no address beside the document's");
            continue;
        }
        file.address = *address;
        file.streamUrl = StreamUrlOf(*address);
        if (file.streamUrl.size() >= kLongestStreamUrl) {
            // The control would cut the url of its stream, which could then
            // not be told from another document's.
            Fail(*state, file, "the address of the file " + name + " is too long");
            continue;
        }
        // Set before the request, which may already lead to TakeStream or End for this file; the
        // failure check below only acts if it is still Requested.
        file.status = File::Status::Requested;
        // An empty request function counts as a request not sent.
        const bool sent = request && request(file.address);
        if (!sent && file.status == File::Status::Requested)
            Fail(*state, file, "the file " + name + " could not be asked for at " + file.address);
    }
}

bool ComponentFetcher::TakeStream(NPStream* stream) {
    if (!stream || !stream->url) return false;
    const std::string_view url = stream->url;
    for (auto& [name, file] : state_->files)
        if (file.status == File::Status::Requested && file.streamUrl == url) {
            file.status = File::Status::Arriving;
            file.stream = stream;
            return true;
        }
    return false;
}

ComponentFetcher::File* ComponentFetcher::Arriving(const NPStream* stream) {
    return const_cast<File*>(static_cast<const ComponentFetcher*>(this)->Arriving(stream));
}

const ComponentFetcher::File* ComponentFetcher::Arriving(const NPStream* stream) const {
    if (!stream) return nullptr;
    for (const auto& [name, file] : state_->files)
        if (file.stream == stream) return &file;
    return nullptr;
}

bool ComponentFetcher::Owns(const NPStream* stream) const { return Arriving(stream) != nullptr; }

std::int32_t ComponentFetcher::WriteReady(const NPStream* stream) const {
    const File* file = Arriving(stream);
    // 1 << 20 bytes may be offered per write while the file is arriving, and none otherwise.
    return file && file->status == File::Status::Arriving ? 1 << 20 : 0;
}

std::int32_t ComponentFetcher::Write(const NPStream* stream, std::int32_t offset, std::int32_t length, const void* buffer) {
    File* file = Arriving(stream);
    if (!file || file->status != File::Status::Arriving || offset < 0 || length < 0 || (length > 0 && !buffer)) return -1;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::size_t have = file->bytes.size();
    const auto at = static_cast<std::size_t>(offset);
    const auto size = static_cast<std::size_t>(length);
    // Data the file already holds is counted as written but not stored again.
    if (at + size <= have) return length;   // held already
    // A write past the end would leave bytes unknown, so the file fails.
    if (at > have) {
        Fail(*state_, *file, "the file " + file->address + " arrived with a gap at byte " + std::to_string(have));
        return -1;
    }
    // With 100 bytes held, offset 90 and length 30 add 20, copied from buffer byte 10 to 30.
    const std::size_t added = at + size - have;
    // Two limits: kMaxComponentBytes for this file, and byteLimit for all files held together.
    if (file->bytes.size() + added > kMaxComponentBytes || state_->heldBytes + added > state_->byteLimit) {
        Fail(*state_, *file, "the file " + file->address + " is larger than the viewer holds");
        return -1;
    }
    file->bytes.insert(file->bytes.end(), bytes + (have - at), bytes + size);
    state_->heldBytes += added;
    return length;
}

void ComponentFetcher::End(const NPStream* stream, NPReason reason) {
    File* file = Arriving(stream);
    if (!file || file->status != File::Status::Arriving) return;
    const std::vector<std::uint8_t>& b = file->bytes;
    const std::string& at = file->address;
    if (reason != NPRES_DONE) {
        Fail(*state_, *file, "the file " + at + " did not arrive: its transfer broke off");
        return;
    }
    if (b.empty()) {
        // A server that answers with an error, or none at all, sends nothing.
        Fail(*state_, *file, "the file " + at + " did not arrive: the server sent nothing");
        return;
    }
    // Sixteen bytes cover the eight-byte signature, the four-byte length and the four-byte form
    // type.
    if (b.size() < 16 || std::memcmp(b.data(), "AT&TFORM", 8) != 0) {
        Fail(*state_, *file, "the file " + at + " is not a DjVu file");
        return;
    }
    // Bytes 8 to 11 give the FORM length big-endian, and 12 adds the signature and length before
    // it. A length of 1000 needs at least 1012 bytes, and more is allowed.
    const std::uint64_t form = (std::uint64_t{b[8]} << 24 | std::uint64_t{b[9]} << 16 | std::uint64_t{b[10]} << 8 | b[11]) + 12;
    if (form > b.size()) {
        Fail(*state_, *file, "the file " + at + " arrived cut off after " + std::to_string(b.size()) + " bytes");
        return;
    }
    // The bytes are moved into a shared, read-only buffer that Source hands out without
    // rebuilding.
    file->arrived = std::make_shared<const std::vector<std::uint8_t>>(std::move(file->bytes));
    file->bytes = {};
    file->status = File::Status::Arrived;
    state_->settled = true;
}

// Returns the flag and clears it, so each change is reported once.
bool ComponentFetcher::TakeSettled() { return std::exchange(state_->settled, false); }

int ComponentFetcher::CountOutstanding(const State& state) {
    int count = 0;
    for (const auto& [name, file] : state.files)
        if (file.status == File::Status::Requested || file.status == File::Status::Arriving) ++count;
    return count;
}

// Files whose request was sent and whose stream has not ended.
int ComponentFetcher::Outstanding() const { return CountOutstanding(*state_); }

ComponentReader ComponentFetcher::Reader() const {
    // Holds the state strongly, unlike Source, so reading works after the fetcher is gone. It
    // returns the bytes with an empty message, or no bytes and the reason.
    return [state = state_](const std::string& name) -> ComponentFile {
        auto it = state->files.find(name);
        if (it == state->files.end() || it->second.status == File::Status::Wanted ||
            it->second.status == File::Status::Requested || it->second.status == File::Status::Arriving)
            return {{}, "it has not arrived from the server yet"};
        if (it->second.status == File::Status::Failed) return {{}, it->second.error};
        return {*it->second.arrived, ""};
    };
}

}  // namespace npdjvu
