// Builds IFF byte streams: nested chunks with even alignment and pad bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace djvu {

class IffWriter {
public:
    // Starts the file; `magic` writes the optional 4-byte prefix.
    explicit IffWriter(bool magic = true);

    void openForm(const std::string& type);
    void closeForm();
    void chunk(const std::string& id, const std::vector<std::uint8_t>& data);
    void chunk(const std::string& id, const std::string& data);
    // Inserts a complete FORM produced by another writer (without its magic).
    void raw(const std::vector<std::uint8_t>& bytes);

    std::size_t size() const { return out_.size(); }
    std::vector<std::uint8_t> take();

private:
    void align();
    std::vector<std::uint8_t> out_;
    std::vector<std::size_t> open_;
};

void putBE16(std::vector<std::uint8_t>& out, std::uint32_t v);
void putBE24(std::vector<std::uint8_t>& out, std::uint32_t v);
void putBE32(std::vector<std::uint8_t>& out, std::uint32_t v);

}  // namespace djvu
