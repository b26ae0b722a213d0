#pragma once
// Menus as far as a window procedure touches them: pop-up menus with
// command items whose enabled and greyed states can be changed and read.

#include "platform/PlatformApi.h"
#include "platform/window/Window.h"

PLATFORM_API_BEGIN
namespace platform {

struct MenuRecord;
using HMENU = MenuRecord*;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BYPOSITION = 0x0400;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* text);
// Sets an item's enabled, greyed and disabled state; the previous state,
// or -1 (as a UINT) when the menu has no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The item's state flags, or -1 (as a UINT) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

}  // namespace platform
PLATFORM_API_END
