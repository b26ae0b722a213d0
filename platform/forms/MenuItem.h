#pragma once
// A menu, or an item of one. Menus of the bar are items without a parent;
// a submenu is an item with children. A caption of "-" makes a separator.

#include "platform/PlatformApi.h"
#include "platform/forms/Control.h"

PLATFORM_API_BEGIN
namespace platform::forms {

class MenuItem : public Control {
public:
    MenuItem(std::string name, std::string caption, std::string shortcut = {});

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { Assign(caption_, caption, Property::Caption); }
    // As the menu shows it: "Ctrl+N", "Shift+Del", "F12", "" for none.
    const std::string& Shortcut() const { return shortcut_; }
    // Set while the window is built, before a front end binds it.
    void SetShortcut(std::string shortcut) { shortcut_ = std::move(shortcut); }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked) { Assign(checked_, checked, Property::Checked); }
    bool IsSeparator() const { return caption_ == "-"; }

    MenuItem* Parent() const { return parent_; }
    const std::vector<MenuItem*>& Items() const { return items_; }
    // Adds a child (owned by the window, not by the menu); returns it.
    MenuItem& Add(MenuItem& child);

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    std::string caption_;
    std::string shortcut_;
    bool checked_ = false;
    MenuItem* parent_ = nullptr;
    std::vector<MenuItem*> items_;
};

}  // namespace platform::forms
PLATFORM_API_END
