#pragma once
// Code pages: conversion between 8-bit texts and UTF-16 the way
// MultiByteToWideChar and WideCharToMultiByte do it, for UTF-8 (65001) and
// the single-byte ANSI and OEM code pages. Each thread has an ANSI code page
// (CP_THREAD_ACP); it follows the process's unless the thread sets its own.

#include <optional>
#include <string>
#include <string_view>

#include "platform/types/WinTypes.h"
#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// The process's ANSI code page; 1251 unless set otherwise.
UINT GetACP();
void SetProcessAnsiCodePage(UINT codePage);
// The OEM code page that goes with the ANSI one (866 for 1251, 437 else).
UINT GetOEMCP();
// The calling thread's ANSI code page. Setting 0 makes the thread follow
// the process again.
UINT GetThreadAnsiCodePage();
void SetThreadAnsiCodePage(UINT codePage);

// Whether texts of this code page can be converted here.
bool IsValidCodePage(UINT codePage);

// srcLen -1: the source ends with a zero unit, which is converted too and
// counted. dstLen 0: only the needed length is returned. 0 on failure with
// the last error set (ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER,
// ERROR_NO_UNICODE_TRANSLATION). Bytes that do not decode become U+FFFD
// unless MB_ERR_INVALID_CHARS is given.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstLen);
// Characters the code page cannot hold become defaultChar ('?' when null)
// and set *usedDefault. For UTF-8, defaultChar and usedDefault must be null.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefault);

// Whole-text forms; empty optional on failure (invalid code page).
std::optional<std::u16string> ToWide(UINT codePage, std::string_view text);
std::optional<std::string> ToNarrow(UINT codePage, std::u16string_view text);

}  // namespace platform
PLATFORM_API_END
