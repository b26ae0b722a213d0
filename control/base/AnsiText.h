#pragma once
// Texts are held in UTF-8; the system's ANSI code page is what Windows
// interfaces such as the registry hand over. These convert between the two.

#include <string>
#include <string_view>

#include "platform/text/CodePages.h"

namespace control::base {

inline constexpr unsigned kCodePageUtf8 = platform::CP_UTF8;

// The system's ANSI code page for this process: the platform's one
// (platform::GetACP), so that texts the registry and the rest of the
// program hand over are read in the code page they were written in.
unsigned AnsiCodePage();
void SetAnsiCodePage(unsigned codePage);

// Bytes in the code page to UTF-8. A byte the code page does not define
// becomes U+FFFD. An unknown code page leaves bytes 0..127 and turns every
// other byte into U+FFFD.
std::string AnsiToUtf8(std::string_view text, unsigned codePage);
inline std::string AnsiToUtf8(std::string_view text) { return AnsiToUtf8(text, AnsiCodePage()); }

// UTF-8 to bytes in the code page. A character the code page cannot hold,
// and a malformed UTF-8 sequence, become '?', as Windows does.
std::string Utf8ToAnsi(std::string_view text, unsigned codePage);
inline std::string Utf8ToAnsi(std::string_view text) { return Utf8ToAnsi(text, AnsiCodePage()); }

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace control::base
