/*
 * Backs each CRITICAL_SECTION with a recursive mutex on the heap: Initialize creates it, Enter and
 * Leave lock and unlock it, and Delete frees it.
 */
#include "platform/sync/CriticalSection.h"

namespace platform {

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    // A second Initialize keeps the existing mutex. Enter and Leave do nothing on a section that
    // was never initialized or has already been deleted.
    if (section && !section->mutex) section->mutex = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    if (!section) return;
    delete section->mutex;
    section->mutex = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    if (section && section->mutex) section->mutex->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    if (section && section->mutex) section->mutex->unlock();
}

}  // namespace platform
