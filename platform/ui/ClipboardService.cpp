/*
 * Keeps the installed clipboard in one atomic pointer; installing swaps it and returns the
 * previous one.
 */
#include "platform/ui/ClipboardService.h"

#include <atomic>

namespace platform::ui {

namespace {

std::atomic<IClipboard*> g_clipboard{nullptr};

}  // namespace

IClipboard* SystemClipboard() { return g_clipboard.load(); }

IClipboard* SetSystemClipboard(IClipboard* clipboard) { return g_clipboard.exchange(clipboard); }

}  // namespace platform::ui
