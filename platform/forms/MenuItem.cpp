/*
 * A menu item as a control. Add links a child both ways, through its parent pointer and this
 * item's child list, without owning it. The property interface handles only caption, shortcut,
 * checked, enabled and visible.
 */
#include "platform/forms/MenuItem.h"

namespace platform::forms {

MenuItem::MenuItem(std::string name, std::string caption, std::string shortcut)
    : Control(std::move(name), "Menu"), caption_(std::move(caption)), shortcut_(std::move(shortcut)) {}

MenuItem& MenuItem::Add(MenuItem& child) {
    child.parent_ = this;
    items_.push_back(&child);
    Notify(Property::Items);
    return child;
}

std::vector<std::string> MenuItem::PropertyNames() const {
    // Only these five, unlike other controls, which add Control's names.
    return {"Caption", "Shortcut", "Checked", "Enabled", "Visible"};
}

std::optional<PropertyValue> MenuItem::GetProperty(std::string_view name) const {
    if (name == "Caption") return caption_;
    if (name == "Shortcut") return shortcut_;
    if (name == "Checked") return checked_;
    // Other Control properties get no answer for a menu item.
    if (name == "Enabled" || name == "Visible") return Control::GetProperty(name);
    return std::nullopt;
}

SetResult MenuItem::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Caption") {
        SetCaption(std::string(text));
        return SetResult::Ok;
    }
    if (name == "Checked") {
        auto value = ParseBool(text);
        if (!value) return SetResult::BadValue;
        SetChecked(*value);
        return SetResult::Ok;
    }
    // The shortcut changes only through SetShortcut in code.
    if (name == "Shortcut") return SetResult::ReadOnly;
    if (name == "Enabled" || name == "Visible") return Control::SetProperty(name, text);
    return SetResult::UnknownProperty;
}

}  // namespace platform::forms
