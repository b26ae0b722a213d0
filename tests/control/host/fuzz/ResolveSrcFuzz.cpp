// Resolves any address against any page address, and decodes it: the
// input is the address, a zero byte, then the page's href (absent when
// there is no zero byte). Both are read as UTF-16 from byte pairs when the
// first byte is odd, else widened byte by byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "control/host/DocumentStream.h"
#include "platform/text/CodePages.h"

namespace {

class Page final : public vellora::IPageLocation {
public:
    explicit Page(std::u16string href) : href_(std::move(href)) {}
    std::optional<std::u16string> Href() override { return href_; }

private:
    std::u16string href_;
};

std::u16string Widen(const std::uint8_t* data, std::size_t size, bool pairs) {
    std::u16string text;
    if (pairs)
        for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    else
        for (std::size_t i = 0; i < size; ++i) text.push_back(data[i]);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool pairs = data[0] & 1;
    std::size_t zero = 1;
    while (zero < size && data[zero] != 0) ++zero;
    std::u16string address = Widen(data + 1, zero - 1, pairs);
    std::optional<std::u16string> base;
    std::u16string resolved;
    if (zero < size) {
        Page page(Widen(data + zero + 1, size - zero - 1, pairs));
        resolved = vellora::ResolveSrc(address, &page, &base);
    } else {
        resolved = vellora::ResolveSrc(address, nullptr, &base);
    }
    std::u16string decoded = vellora::PercentDecode(resolved);
    if (decoded.size() > vellora::kLongestDecodedAddress) __builtin_trap();
    if (auto url = platform::ToNarrow(platform::CP_UTF8, decoded)) vellora::LocalPathOf(*url);
    return 0;
}
