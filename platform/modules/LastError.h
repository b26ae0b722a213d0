#pragma once
// The calling thread's last system error code.

#include "platform/PlatformApi.h"
#include "platform/com/WinTypes.h"

namespace platform PLATFORM_API {

DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace platform
