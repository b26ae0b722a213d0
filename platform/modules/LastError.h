#pragma once
// The calling thread's last system error code.

#include "platform/types/WinTypes.h"

namespace platform {

DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace platform
