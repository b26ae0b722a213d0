#pragma once
// Texts are held in UTF-8; the system's ANSI code page is what Windows
// interfaces such as the registry hand over. These convert between the two.

#include <string>
#include <string_view>

#include "kernel/CodePageTables.h"
#include "platform/text/CodePages.h"

namespace control::base {

inline constexpr unsigned kCodePageUtf8 = platform::CP_UTF8;

// The system's ANSI code page for this process: the platform's one
// (platform::GetACP), so that texts the registry and the rest of the
// program hand over are read in the code page they were written in.
unsigned AnsiCodePage();
void SetAnsiCodePage(unsigned codePage);

// Conversions in a given code page, by the kernel's tables; the forms
// without one use AnsiCodePage().
using kernel::AnsiToUtf8;
using kernel::Utf8ToAnsi;
inline std::string AnsiToUtf8(std::string_view text) { return AnsiToUtf8(text, AnsiCodePage()); }
inline std::string Utf8ToAnsi(std::string_view text) { return Utf8ToAnsi(text, AnsiCodePage()); }

}  // namespace control::base
