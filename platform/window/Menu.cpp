/*
 * Keeps pop-up menus in process: each menu is a heap record whose pointer is its handle. A
 * registry of live records lets every call reject unknown or destroyed handles before touching
 * them. One mutex guards the registry and all item lists. Items keep their id, text and only the
 * greyed and disabled bits.
 */
#include "platform/window/Menu.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform {

struct MenuRecord {
    struct Item {
        UINT_PTR id;
        UINT state;
        std::string text;
    };
    std::vector<Item> items;
};

namespace {

std::mutex g_mutex;
std::set<MenuRecord*> g_menus;

// Of all the flags passed in, only these are stored as an item's state.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED;
constexpr UINT kNoItem = static_cast<UINT>(-1);

// The caller holds g_mutex. The handle is looked up before it is dereferenced. By command, the
// first item with a matching id wins.
MenuRecord::Item* Find(HMENU menu, UINT item, UINT flags) {
    if (!g_menus.count(menu)) return nullptr;
    if (flags & MF_BYPOSITION) return item < menu->items.size() ? &menu->items[item] : nullptr;
    auto it = std::find_if(menu->items.begin(), menu->items.end(), [&](const auto& i) { return i.id == item; });
    return it == menu->items.end() ? nullptr : &*it;
}

}  // namespace

HMENU CreatePopupMenu() {
    std::lock_guard lock(g_mutex);
    auto* menu = new MenuRecord;
    g_menus.insert(menu);
    return menu;
}

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard lock(g_mutex);
    // A handle that is not registered, such as one already destroyed, returns FALSE and is not
    // deleted.
    if (!g_menus.erase(menu)) return FALSE;
    delete menu;
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
    std::lock_guard lock(g_mutex);
    if (!g_menus.count(menu)) return FALSE;
    // A null text becomes an empty string; string and other flags are dropped.
    menu->items.push_back({id, flags & kStateBits, text ? text : ""});
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    std::lock_guard lock(g_mutex);
    // The same flags word chooses the item, so MF_BYPOSITION in it selects by index.
    MenuRecord::Item* found = Find(menu, item, enable);
    if (!found) return kNoItem;
    UINT previous = found->state;
    // Only the state bits are kept, so MF_BYPOSITION never appears in the returned state.
    found->state = enable & kStateBits;
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(g_mutex);
    MenuRecord::Item* found = Find(menu, item, flags);
    return found ? found->state : kNoItem;
}

}  // namespace platform
