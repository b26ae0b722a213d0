#include "platform/text/CodePages.h"

#include <algorithm>
#include <atomic>

#include "kernel/CodePageTables.h"
#include "kernel/Utf16.h"
#include "platform/modules/LastError.h"

namespace platform {

namespace {

std::atomic<UINT> g_processAcp{1251};
thread_local UINT t_threadAcp = 0;

// A byte the code page leaves undefined stands for the character of the
// same number, as the system's tables have it.
char16_t ByteToWide(const kernel::CodePageHalf& half, unsigned char byte) {
    return static_cast<char16_t>(kernel::CodePageToUnicode(half, byte).value_or(byte));
}

std::optional<unsigned char> WideToByte(const kernel::CodePageHalf& half, char16_t c) {
    if (auto byte = kernel::UnicodeToCodePage(half, c)) return byte;
    if (c >= 0x80 && c <= 0xFF && !kernel::CodePageToUnicode(half, static_cast<unsigned char>(c)))
        return static_cast<unsigned char>(c);
    return std::nullopt;
}

UINT Resolve(UINT codePage) {
    switch (codePage) {
    case CP_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    case CP_THREAD_ACP: return GetThreadAnsiCodePage();
    default: return codePage;
    }
}

}  // namespace

UINT GetACP() { return g_processAcp.load(); }
void SetProcessAnsiCodePage(UINT codePage) { g_processAcp.store(codePage ? codePage : 1251); }
UINT GetOEMCP() { return GetACP() == 1251 ? 866 : 437; }
UINT GetThreadAnsiCodePage() { return t_threadAcp ? t_threadAcp : GetACP(); }
void SetThreadAnsiCodePage(UINT codePage) { t_threadAcp = codePage; }

bool IsValidCodePage(UINT codePage) {
    return codePage == CP_UTF8 || (codePage > CP_THREAD_ACP && kernel::UpperHalfOf(codePage) != nullptr);
}

std::optional<std::u16string> ToWide(UINT codePage, std::string_view text) {
    UINT cp = Resolve(codePage);
    if (cp == CP_UTF8) return kernel::Utf8ToUtf16(text, kernel::BadText::Replace);
    const kernel::CodePageHalf* half = kernel::UpperHalfOf(cp);
    if (!half) return std::nullopt;
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(ByteToWide(*half, static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> ToNarrow(UINT codePage, std::u16string_view text) {
    UINT cp = Resolve(codePage);
    if (cp == CP_UTF8) return kernel::Utf16ToUtf8(text, kernel::BadText::Replace);
    const kernel::CodePageHalf* half = kernel::UpperHalfOf(cp);
    if (!half) return std::nullopt;
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out.push_back(static_cast<char>(WideToByte(*half, c).value_or('?')));
    return out;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstLen) {
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view in = srcLen == -1 ? std::string_view(src, std::char_traits<char>::length(src) + 1)
                                       : std::string_view(src, static_cast<size_t>(srcLen));
    UINT cp = Resolve(codePage);
    std::u16string out;
    if (cp == CP_UTF8) {
        auto wide = kernel::Utf8ToUtf16(
            in, (flags & MB_ERR_INVALID_CHARS) != 0 ? kernel::BadText::Refuse : kernel::BadText::Replace);
        if (!wide) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        out = std::move(*wide);
    } else {
        auto wide = ToWide(cp, in);
        if (!wide) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        out = std::move(*wide);
    }
    if (dstLen == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(dstLen)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(out.begin(), out.end(), dst);
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefault) {
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view in = srcLen == -1 ? std::u16string_view(src, std::char_traits<char16_t>::length(src) + 1)
                                          : std::u16string_view(src, static_cast<size_t>(srcLen));
    UINT cp = Resolve(codePage);
    std::string out;
    if (usedDefault) *usedDefault = FALSE;
    if (cp == CP_UTF8) {
        if (defaultChar || usedDefault) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        auto narrow = kernel::Utf16ToUtf8(
            in, (flags & WC_ERR_INVALID_CHARS) != 0 ? kernel::BadText::Refuse : kernel::BadText::Replace);
        if (!narrow) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        out = std::move(*narrow);
    } else {
        const kernel::CodePageHalf* half = kernel::UpperHalfOf(cp);
        if (!half) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        char fallback = defaultChar ? *defaultChar : '?';
        for (char16_t c : in) {
            if (auto byte = WideToByte(*half, c)) {
                out.push_back(static_cast<char>(*byte));
            } else {
                out.push_back(fallback);
                if (usedDefault) *usedDefault = TRUE;
            }
        }
    }
    if (dstLen == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(dstLen)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(out.begin(), out.end(), dst);
    return static_cast<int>(out.size());
}

}  // namespace platform
