/*
 * SHChangeNotify only records, under one mutex, a count and the latest event and flags; the item
 * pointers are ignored. Each reader takes the same mutex and returns one value.
 */
#include "platform/system/ShellNotify.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
unsigned g_count = 0;
ShellNotification g_last;
}  // namespace

void SHChangeNotify(LONG eventId, UINT flags, const void*, const void*) {
    std::lock_guard lock(g_mutex);
    ++g_count;
    g_last = ShellNotification{eventId, flags};
}

unsigned ShellNotificationCount() {
    std::lock_guard lock(g_mutex);
    return g_count;
}

ShellNotification LastShellNotification() {
    std::lock_guard lock(g_mutex);
    return g_last;
}

}  // namespace platform
