/*
 * Parses the IFF chunk tree of a document from the bytes received so far. parseFile skips the
 * optional magic, checks for a top-level FORM and calls parseIff, which walks one container and
 * recurses into FORMs. Parsing stops at the first chunk not fully arrived and sets truncated.
 * Structure that can never become valid throws DecodeError, which parseFile turns into an Error.
 */
#include "plugin/djvu/Iff.h"

namespace djvu {

std::uint32_t readBE16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t readBE24(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}
std::uint32_t readBE32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Fewer than four bytes never match.
bool hasMagic(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && data[0] == 0x41 && data[1] == 0x54 && data[2] == 0x26 && data[3] == 0x54;
}

namespace {

bool printableId(const std::uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

}  // namespace

IffParse parseIff(const std::uint8_t* data, std::size_t available, std::uint64_t begin, std::uint64_t end,
                  unsigned depth, bool shallow) {
    if (depth > limits::kMaxChunkDepth) fail("chunks nested too deeply");
    IffParse result;
    std::uint64_t pos = begin;
    while (pos < end) {
        if (pos & 1) ++pos;  // chunks start at even offsets
        if (pos >= end) break;
        if (end - pos < 8) break;  // stray trailing bytes inside a container are ignored
        // A header not yet received means truncation, not an error, since more bytes may come.
        if (pos + 8 > available) {
            result.truncated = true;
            break;
        }
        const std::uint8_t* h = data + pos;
        if (!printableId(h)) failAt(pos, "invalid chunk id");
        IffChunk chunk;
        chunk.id.assign(reinterpret_cast<const char*>(h), 4);
        chunk.offset = pos;
        chunk.length = readBE32(h + 4);
        chunk.dataOffset = pos + 8;
        // end() adds the 32-bit length in 64 bits, so it cannot wrap. A chunk reaching past its
        // container is an error.
        if (chunk.end() > end)
            failAt(pos, "chunk " + chunk.id + " claims " + std::to_string(chunk.length) +
                           " bytes, more than its container holds");
        if (chunk.id == "FORM") {
            if (chunk.length < 4) failAt(pos, "FORM chunk too short");
            if (pos + 12 > available) {
                result.truncated = true;
                break;
            }
            if (!printableId(h + 8)) failAt(pos + 8, "invalid FORM type");
            chunk.formType.assign(reinterpret_cast<const char*>(h + 8), 4);
            chunk.dataOffset = pos + 12;
            // With shallow, only the top-level FORM at depth 0 is entered. Nested FORMs keep no
            // children.
            if (shallow && depth >= 1) {
                chunk.complete = chunk.end() <= available;
            } else {
                IffParse inner = parseIff(data, available, chunk.dataOffset, chunk.end(), depth + 1, shallow);
                chunk.children = std::move(inner.chunks);
                chunk.complete = !inner.truncated && chunk.end() <= available;
            }
        } else {
            chunk.complete = chunk.end() <= available;
        }
        const bool complete = chunk.complete;
        result.chunks.push_back(std::move(chunk));
        // Chunks after an incomplete one are left for a later parse with more bytes.
        if (!complete) {
            result.truncated = true;
            break;
        }
        pos = result.chunks.back().end();
    }
    return result;
}

Result<IffParse> parseFile(const std::uint8_t* data, std::size_t available, bool finished, bool shallow) {
    const std::uint64_t start = hasMagic(data, available) ? 4 : 0;
    try {
        // Twelve bytes hold the FORM header and its type.
        if (available < start + 12) {
            if (finished) fail("file too short to hold a document");
            IffParse empty;
            empty.truncated = true;
            return empty;
        }
        if (std::string(reinterpret_cast<const char*>(data + start), 4) != "FORM")
            fail("the file does not start with a FORM chunk");
        const std::uint64_t length = readBE32(data + start + 4);
        const std::uint64_t end = start + 8 + length;
        IffParse parse = parseIff(data, available, start, end, 0, shallow);
        if (parse.chunks.size() != 1) fail("the file holds no FORM chunk");
        if (finished && parse.truncated)
            fail("the file ends at offset " + std::to_string(available) + " inside chunk " +
                 parse.chunks.front().name() + " which needs " + std::to_string(end) + " bytes");
        return parse;
    } catch (const DecodeError& e) {
        // The returned Error has an empty chunk path, the thrown offset or else the FORM start,
        // and the default kind.
        return Error{"", e.offset() ? *e.offset() : start, e.what()};
    }
}

}  // namespace djvu
