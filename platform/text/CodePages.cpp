/*
 * Implements the conversion calls on the kernel's code page tables and UTF-8/UTF-16 routines. Each
 * call resolves CP_ACP, CP_OEMCP and CP_THREAD_ACP to a real number, checks its buffers with
 * SourceText, converts, and hands the result over with Deliver; failures return 0 with
 * SetLastError. ToWide and ToNarrow do the same conversions on whole strings without buffer rules.
 * The process page is atomic; each thread may override it.
 */
#include "platform/text/CodePages.h"

#include <algorithm>
#include <atomic>

#include "kernel/CodePageTables.h"
#include "kernel/Utf16.h"
#include "platform/modules/LastError.h"

namespace platform {

namespace {

// Atomic so any thread may read or set it; setting 0 restores 1251.
std::atomic<UINT> g_processAcp{1251};
// 0 means the thread follows the process's page.
thread_local UINT t_threadAcp = 0;

// A byte the code page leaves undefined stands for the character of the
// same number, as the system's tables have it.
char16_t ByteToWide(const kernel::CodePage& page, unsigned char byte) {
    // value_or(byte) maps an undefined byte to the UTF-16 unit of the same number.
    return static_cast<char16_t>(kernel::CodePageToUnicode(page, byte).value_or(byte));
}

std::optional<unsigned char> WideToByte(const kernel::CodePage& page, char16_t c) {
    if (auto byte = kernel::UnicodeToCodePage(page, c)) return byte;
    // The reverse of ByteToWide: U+0080..U+00FF turns back into its byte only when that byte is
    // undefined in the page, so undefined bytes survive a round trip.
    if (c >= 0x80 && c <= 0xFF && !kernel::CodePageToUnicode(page, static_cast<unsigned char>(c)))
        return static_cast<unsigned char>(c);
    return std::nullopt;
}

// Characters the code page cannot hold become `fallback` and set
// *usedDefault.
std::string NarrowBytes(const kernel::CodePage& page, std::u16string_view text, char fallback, BOOL* usedDefault) {
    std::string out;
    // Each UTF-16 unit yields exactly one byte.
    out.reserve(text.size());
    for (char16_t c : text) {
        if (auto byte = WideToByte(page, c)) {
            out.push_back(static_cast<char>(*byte));
        } else {
            out.push_back(fallback);
            // Only ever set to TRUE here; the caller clears it first.
            if (usedDefault) *usedDefault = TRUE;
        }
    }
    return out;
}

// The source text the system functions take: srcLen -1 for a text ending
// with (and counting) a zero unit. Empty when the arguments are refused.
template <class Char>
std::optional<std::basic_string_view<Char>> SourceText(const Char* src, int srcLen, const void* dst, int dstLen) {
    // dst may be null only when dstLen is 0, the length query.
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) return std::nullopt;
    // The + 1 takes in the terminator, so "ab" with -1 converts and counts 3 units.
    if (srcLen == -1) return std::basic_string_view<Char>(src, std::char_traits<Char>::length(src) + 1);
    return std::basic_string_view<Char>(src, static_cast<size_t>(srcLen));
}

// Hands a converted text over as the system functions do: its length when
// dstLen is 0, else a copy when it fits.
template <class Text>
int Deliver(const Text& out, typename Text::value_type* dst, int dstLen) {
    if (dstLen == 0) return static_cast<int>(out.size());
    // When the buffer is too small, nothing is written.
    if (out.size() > static_cast<size_t>(dstLen)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(out.begin(), out.end(), dst);
    return static_cast<int>(out.size());
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

UINT Resolve(UINT codePage) {
    switch (codePage) {
    case CP_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    // The thread's own page, or the process's when the thread set none.
    case CP_THREAD_ACP: return GetThreadAnsiCodePage();
    default: return codePage;
    }
}

}  // namespace

UINT GetACP() { return g_processAcp.load(); }
void SetProcessAnsiCodePage(UINT codePage) { g_processAcp.store(codePage ? codePage : 1251); }
// Follows the process's page, not the calling thread's.
UINT GetOEMCP() { return GetACP() == 1251 ? 866 : 437; }
UINT GetThreadAnsiCodePage() { return t_threadAcp ? t_threadAcp : GetACP(); }
void SetThreadAnsiCodePage(UINT codePage) { t_threadAcp = codePage; }

bool IsValidCodePage(UINT codePage) {
    // The pseudo pages 0 to 3 only name other pages and are never valid themselves.
    return codePage == CP_UTF8 || (codePage > CP_THREAD_ACP && kernel::CodePageOf(codePage) != nullptr);
}

std::optional<std::u16string> ToWide(UINT codePage, std::string_view text) {
    UINT cp = Resolve(codePage);
    // The whole-text forms always replace bad sequences instead of failing.
    if (cp == CP_UTF8) return kernel::Utf8ToUtf16(text, kernel::BadText::Replace);
    const kernel::CodePage* page = kernel::CodePageOf(cp);
    if (!page) return std::nullopt;
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(ByteToWide(*page, static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> ToNarrow(UINT codePage, std::u16string_view text) {
    UINT cp = Resolve(codePage);
    if (cp == CP_UTF8) return kernel::Utf16ToUtf8(text, kernel::BadText::Replace);
    const kernel::CodePage* page = kernel::CodePageOf(cp);
    if (!page) return std::nullopt;
    return NarrowBytes(*page, text, '?', nullptr);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstLen) {
    const auto in = SourceText(src, srcLen, dst, dstLen);
    if (!in) return Fail(ERROR_INVALID_PARAMETER);
    const UINT cp = Resolve(codePage);
    if (cp == CP_UTF8) {
        // The flag matters only for UTF-8; a single-byte page maps every byte.
        const auto bad = (flags & MB_ERR_INVALID_CHARS) != 0 ? kernel::BadText::Refuse : kernel::BadText::Replace;
        const auto wide = kernel::Utf8ToUtf16(*in, bad);
        return wide ? Deliver(*wide, dst, dstLen) : Fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    const auto wide = ToWide(cp, *in);
    // The only failure left is a page with no table, reported as ERROR_INVALID_PARAMETER.
    return wide ? Deliver(*wide, dst, dstLen) : Fail(ERROR_INVALID_PARAMETER);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefault) {
    const auto in = SourceText(src, srcLen, dst, dstLen);
    if (!in) return Fail(ERROR_INVALID_PARAMETER);
    const UINT cp = Resolve(codePage);
    // Cleared before anything can fail, so it reads FALSE on every failure path.
    if (usedDefault) *usedDefault = FALSE;
    if (cp == CP_UTF8) {
        if (defaultChar || usedDefault) return Fail(ERROR_INVALID_PARAMETER);
        const auto bad = (flags & WC_ERR_INVALID_CHARS) != 0 ? kernel::BadText::Refuse : kernel::BadText::Replace;
        const auto narrow = kernel::Utf16ToUtf8(*in, bad);
        return narrow ? Deliver(*narrow, dst, dstLen) : Fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    const kernel::CodePage* page = kernel::CodePageOf(cp);
    if (!page) return Fail(ERROR_INVALID_PARAMETER);
    // Only the first byte that defaultChar points to is used.
    return Deliver(NarrowBytes(*page, *in, defaultChar ? *defaultChar : '?', usedDefault), dst, dstLen);
}

}  // namespace platform
