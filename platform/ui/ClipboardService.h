#pragma once
// The process's clipboard: the front end installs its clipboard once, and
// every module of the process (a plug-in included) puts text on it through
// here.

#include "platform/PlatformApi.h"
#include "platform/ui/Clipboard.h"

PLATFORM_API_BEGIN
namespace platform::ui {

// The clipboard the front end installed, or null when there is none (a
// headless program).
IClipboard* SystemClipboard();

// Installs the process's clipboard (null removes it) and answers the one
// installed before. The clipboard must outlive its installation.
IClipboard* SetSystemClipboard(IClipboard* clipboard);

// Installs a clipboard for as long as the guard lives, then puts the
// previous one back.
class ScopedSystemClipboard {
public:
    explicit ScopedSystemClipboard(IClipboard* clipboard) : previous_(SetSystemClipboard(clipboard)) {}
    ~ScopedSystemClipboard() { SetSystemClipboard(previous_); }
    ScopedSystemClipboard(const ScopedSystemClipboard&) = delete;
    ScopedSystemClipboard& operator=(const ScopedSystemClipboard&) = delete;

private:
    IClipboard* previous_;
};

}  // namespace platform::ui
PLATFORM_API_END
