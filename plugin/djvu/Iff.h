// The IFF chunk structure of a document file. Parsing works on the bytes
// available so far: a chunk whose end has not arrived yet is reported as
// incomplete, not as an error, so pages can be used while the rest of the
// file is still coming.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/djvu/Error.h"

namespace djvu {

struct IffChunk {
    std::string id;          // four characters
    std::string formType;    // secondary id of a FORM, empty otherwise
    std::uint64_t offset = 0;      // of the chunk header, from the start of the file
    std::uint64_t dataOffset = 0;  // of the data (after the secondary id for a FORM)
    std::uint32_t length = 0;      // data length as stored (a FORM's includes its secondary id)
    bool complete = false;         // every byte of the chunk is available
    std::vector<IffChunk> children;

    std::uint64_t end() const { return offset + 8 + length; }
    std::uint64_t dataSize() const { return formType.empty() ? length : length - 4; }
    std::string name() const { return formType.empty() ? id : id + ":" + formType; }
};

struct IffParse {
    std::vector<IffChunk> chunks;
    bool truncated = false;  // the available bytes end inside the structure
};

// True when the bytes begin with the optional 4-byte magic.
bool hasMagic(const std::uint8_t* data, std::size_t size);

// Parses the chunks between `begin` and `end` (file offsets) using the
// first `available` bytes of `data`. Composite chunks are parsed
// recursively. Throws DecodeError for structure that can never become valid.
// With `shallow`, FORM chunks inside the range are listed but not entered.
IffParse parseIff(const std::uint8_t* data, std::size_t available, std::uint64_t begin,
                  std::uint64_t end, unsigned depth = 0, bool shallow = false);

// Parses a whole file or component (magic optional). The top level must be
// one FORM; a file whose end has not arrived is returned with
// `truncated` set.
// With `shallow`, the FORMs inside the top-level FORM are not entered.
Result<IffParse> parseFile(const std::uint8_t* data, std::size_t available, bool finished, bool shallow = false);

std::uint32_t readBE16(const std::uint8_t* p);
std::uint32_t readBE24(const std::uint8_t* p);
std::uint32_t readBE32(const std::uint8_t* p);

}  // namespace djvu
