/*
 * Builds IFF byte streams in one growing buffer. Chunks and raw forms are appended at even
 * offsets. A FORM header is written with a zero length, and closeForm patches in the length once
 * the form's content is known. Open forms are kept as a stack of header offsets, so forms nest and
 * close innermost first.
 */
#include "plugin/djvuenc/IffWriter.h"

#include <stdexcept>

namespace djvu {

// Big-endian writers; the byte casts drop any bits above the written width.
void putBE16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void putBE24(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    putBE16(out, v & 0xFFFF);
}
void putBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putBE16(out, v >> 16);
    putBE16(out, v & 0xFFFF);
}

IffWriter::IffWriter(bool magic) {
    if (magic) out_ = {0x41, 0x54, 0x26, 0x54};
}

// Pads to an even offset counted from the start of the buffer, magic included; a chunk with
// odd-sized data is padded only when the next item is added.
void IffWriter::align() {
    if (out_.size() & 1) out_.push_back(0);
}

void IffWriter::openForm(const std::string& type) {
    align();
    open_.push_back(out_.size());
    out_.insert(out_.end(), {'F', 'O', 'R', 'M', 0, 0, 0, 0});
    out_.insert(out_.end(), type.begin(), type.end());
}

void IffWriter::closeForm() {
    if (open_.empty()) throw std::logic_error("no open FORM");
    const std::size_t start = open_.back();
    open_.pop_back();
    // The length counts everything after the 8-byte FORM header: the 4-byte type, the chunks and
    // their padding.
    const std::uint32_t length = static_cast<std::uint32_t>(out_.size() - start - 8);
    for (int i = 0; i < 4; ++i) out_[start + 4 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}

void IffWriter::chunk(const std::string& id, const std::vector<std::uint8_t>& data) {
    align();
    out_.insert(out_.end(), id.begin(), id.end());
    putBE32(out_, static_cast<std::uint32_t>(data.size()));
    out_.insert(out_.end(), data.begin(), data.end());
}

void IffWriter::chunk(const std::string& id, const std::string& data) {
    chunk(id, std::vector<std::uint8_t>(data.begin(), data.end()));
}

// Appends already-built bytes with no header; with no bytes it only aligns.
void IffWriter::raw(const std::vector<std::uint8_t>& bytes) {
    align();
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> IffWriter::take() {
    std::vector<std::uint8_t> result;
    // The swap hands over the buffer and leaves the writer empty, while open_ stays as it is.
    result.swap(out_);
    return result;
}

}  // namespace djvu
