#include "platform/text/CodePages.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <algorithm>

#include "platform/modules/LastError.h"

namespace platform {

namespace {

std::atomic<UINT> g_processAcp{1251};
thread_local UINT t_threadAcp = 0;

// A single-byte code page as two tables, built once through iconv.
struct SingleByteTable {
    std::array<char16_t, 256> toWide{};
    std::unordered_map<char16_t, unsigned char> toByte;
};

std::optional<char16_t> DecodeByte(iconv_t cd, unsigned char byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outLeft != sizeof out - 2)
        return std::nullopt;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
}

std::unique_ptr<SingleByteTable> BuildTable(UINT codePage) {
    std::vector<std::string> names;
    char buf[32];
    if (codePage >= 28591 && codePage <= 28605) {
        std::snprintf(buf, sizeof buf, "ISO-8859-%u", codePage - 28590);
        names.push_back(buf);
    }
    std::snprintf(buf, sizeof buf, "CP%u", codePage);
    names.push_back(buf);
    std::snprintf(buf, sizeof buf, "WINDOWS-%u", codePage);
    names.push_back(buf);
    for (const auto& name : names) {
        iconv_t cd = iconv_open("UTF-16LE", name.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1))
            continue;
        auto table = std::make_unique<SingleByteTable>();
        bool singleByte = true;
        for (int b = 0; b < 256; ++b) {
            auto wide = DecodeByte(cd, static_cast<unsigned char>(b));
            if (!wide) {
                // A multi-byte code page leaves lead bytes undecoded alone;
                // treat only code pages without any such byte below 0x80 as
                // single-byte. Undefined bytes stand for themselves, as the
                // system's tables do.
                if (b < 0x80) {
                    singleByte = false;
                    break;
                }
                table->toWide[b] = static_cast<char16_t>(b);
                continue;
            }
            table->toWide[b] = *wide;
        }
        iconv_close(cd);
        if (!singleByte)
            continue;
        for (int b = 255; b >= 0; --b)
            table->toByte[table->toWide[b]] = static_cast<unsigned char>(b);
        return table;
    }
    return nullptr;
}

const SingleByteTable* TableFor(UINT codePage) {
    static std::mutex mutex;
    static std::map<UINT, std::unique_ptr<SingleByteTable>> tables;
    std::lock_guard lock(mutex);
    auto it = tables.find(codePage);
    if (it == tables.end())
        it = tables.emplace(codePage, BuildTable(codePage)).first;
    return it->second.get();
}

UINT Resolve(UINT codePage) {
    switch (codePage) {
    case CP_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    case CP_THREAD_ACP: return GetThreadAnsiCodePage();
    default: return codePage;
    }
}

// Decodes UTF-8 into UTF-16; false when an invalid sequence is met and
// strict is set.
bool DecodeUtf8(std::string_view in, std::u16string& out, bool strict) {
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        bool ok = len != 0 && i + len <= in.size();
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok) {
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            if (strict) return false;
            out.push_back(u'\xFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return true;
}

bool EncodeUtf8(std::u16string_view in, std::string& out, bool strict) {
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (strict) return false;
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

}  // namespace

UINT GetACP() { return g_processAcp.load(); }
void SetProcessAnsiCodePage(UINT codePage) { g_processAcp.store(codePage ? codePage : 1251); }
UINT GetOEMCP() { return GetACP() == 1251 ? 866 : 437; }
UINT GetThreadAnsiCodePage() { return t_threadAcp ? t_threadAcp : GetACP(); }
void SetThreadAnsiCodePage(UINT codePage) { t_threadAcp = codePage; }

bool IsValidCodePage(UINT codePage) {
    return codePage == CP_UTF8 || (codePage > CP_THREAD_ACP && TableFor(codePage) != nullptr);
}

std::optional<std::u16string> ToWide(UINT codePage, std::string_view text) {
    UINT cp = Resolve(codePage);
    std::u16string out;
    if (cp == CP_UTF8) {
        DecodeUtf8(text, out, false);
        return out;
    }
    const SingleByteTable* table = TableFor(cp);
    if (!table) return std::nullopt;
    out.reserve(text.size());
    for (char c : text) out.push_back(table->toWide[static_cast<unsigned char>(c)]);
    return out;
}

std::optional<std::string> ToNarrow(UINT codePage, std::u16string_view text) {
    UINT cp = Resolve(codePage);
    std::string out;
    if (cp == CP_UTF8) {
        EncodeUtf8(text, out, false);
        return out;
    }
    const SingleByteTable* table = TableFor(cp);
    if (!table) return std::nullopt;
    out.reserve(text.size());
    for (char16_t c : text) {
        auto it = table->toByte.find(c);
        out.push_back(it == table->toByte.end() ? '?' : static_cast<char>(it->second));
    }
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
        if (!DecodeUtf8(in, out, (flags & MB_ERR_INVALID_CHARS) != 0)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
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
        if (!EncodeUtf8(in, out, (flags & WC_ERR_INVALID_CHARS) != 0)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        const SingleByteTable* table = TableFor(cp);
        if (!table) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        char fallback = defaultChar ? *defaultChar : '?';
        for (char16_t c : in) {
            auto it = table->toByte.find(c);
            if (it == table->toByte.end()) {
                out.push_back(fallback);
                if (usedDefault) *usedDefault = TRUE;
            } else {
                out.push_back(static_cast<char>(it->second));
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
