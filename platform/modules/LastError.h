#pragma once
// The calling thread's last system error code.

#include "platform/types/WinTypes.h"
#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace platform
PLATFORM_API_END
