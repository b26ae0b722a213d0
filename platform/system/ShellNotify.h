#pragma once
// Telling the shell that something it caches has changed. There is no shell
// cache to refresh here; the notifications are counted, so a program can
// tell that they were sent and with what.

#include "platform/PlatformApi.h"
#include "platform/types/WinTypes.h"

PLATFORM_API_BEGIN
namespace platform {

constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;
constexpr UINT SHCNF_IDLIST = 0x0000;
constexpr UINT SHCNF_FLUSH = 0x1000;

void SHChangeNotify(LONG eventId, UINT flags, const void* item1, const void* item2);

struct ShellNotification {
    LONG eventId = 0;
    UINT flags = 0;
};
// How many notifications this process sent, and the last one.
unsigned ShellNotificationCount();
ShellNotification LastShellNotification();

}  // namespace platform
PLATFORM_API_END
