/*
 * Hands reading and setting the ANSI code page to the platform.
 */
#include "control/base/AnsiText.h"

namespace control::base {

unsigned AnsiCodePage() { return platform::GetACP(); }
void SetAnsiCodePage(unsigned codePage) { platform::SetProcessAnsiCodePage(codePage); }

}  // namespace control::base
