#include "viewer/panes/PlainText.h"

#include "viewer/panes/RichText.h"

#include "kernel/CodePageTables.h"
#include "kernel/Utf16.h"
#include "kernel/Utf8.h"


namespace viewer::textpane {
namespace {

constexpr unsigned kDefaultCodePage = 1251;

std::string Utf16(std::string_view bytes, kernel::ByteOrder order) {
    return *kernel::Utf16ToUtf8(kernel::Utf16Units(bytes, order), kernel::BadText::Replace);
}

// The pane shows no NUL characters.
std::string WithoutNul(std::string text) {
    std::erase(text, '\0');
    return text;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    else if (bytes.starts_with("\xFF\xFE")) return WithoutNul(Utf16(bytes.substr(2), kernel::ByteOrder::LittleEndian));
    else if (bytes.starts_with("\xFE\xFF")) return WithoutNul(Utf16(bytes.substr(2), kernel::ByteOrder::BigEndian));
    if (kernel::IsValidUtf8(bytes)) return WithoutNul(std::string(bytes));
    return WithoutNul(kernel::AnsiToUtf8(bytes, kDefaultCodePage));
}

namespace {

// The bytes without a UTF-8 sequence that the end cuts short: the last
// character's bytes, from its lead byte on, when they do not make a whole one.
std::string_view WithoutCutCharacter(std::string_view bytes) {
    if (bytes.empty()) return bytes;
    const std::size_t start = kernel::Utf8CharacterStart(bytes, bytes.size() - 1);
    if (bytes.size() - start < 4 && !kernel::IsValidUtf8(bytes.substr(start))) bytes.remove_suffix(bytes.size() - start);
    return bytes;
}

}  // namespace

std::string PaneText(std::string_view head, bool cut) {
    if (LooksLikeRtf(head)) return RtfToText(head);
    // A UTF-8 head ending in a cut character is UTF-8 without it; any other
    // head (Windows text, UTF-16, which drops an odd byte itself) is whole.
    if (cut && !kernel::IsValidUtf8(head)) {
        const std::string_view whole = WithoutCutCharacter(head);
        if (whole.size() < head.size() && kernel::IsValidUtf8(whole)) head = whole;
    }
    return DecodeText(head);
}

bool LooksLikeRtf(std::string_view bytes) { return bytes.starts_with("{\\rtf"); }

std::string RtfToText(std::string_view rtf) { return PlainTextOf(ReadRtf(rtf)); }

}  // namespace viewer::textpane
