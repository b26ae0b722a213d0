/*
 * Registers controls and whole menu trees by name, drives the load and unload events, and answers
 * the form's own properties before passing the rest to Control.
 */
#include "platform/forms/Form.h"

namespace platform::forms {

// A form starts hidden; Load does not show it.
Form::Form(std::string name) : Control(std::move(name), "Form") { SetVisible(false); }

// A later control with the same name replaces the earlier one in the name lookup, while both stay
// in controls_.
void Form::Add(Control& control) {
    controls_.push_back(&control);
    byName_[control.Name()] = &control;
}

void Form::AddMenu(MenuItem& menu) {
    menuBar_.push_back(&menu);
    AddMenuItemTree(menu);
}

// Registers depth-first, parent before children, so Find reaches every item of a menu by name.
void Form::AddMenuItemTree(MenuItem& item) {
    Add(item);
    for (MenuItem* child : item.Items()) AddMenuItemTree(*child);
}

Control* Form::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// The flag is set before the event, so a Load called from OnLoad returns at once.
void Form::Load() {
    if (loaded_) return;
    loaded_ = true;
    Notify(Property::Loaded);
    if (OnLoad) OnLoad();
}

// OnUnload runs while the form still reports loaded; only afterwards is it hidden and the Loaded
// change announced.
void Form::Unload() {
    if (!loaded_) return;
    if (OnUnload) OnUnload();
    loaded_ = false;
    SetVisible(false);
    Notify(Property::Loaded);
}

void Form::Terminate() {
    if (OnTerminate) OnTerminate();
}

// The name is logged before the notification, so an observer reading the "PopupMenu" property sees
// this menu.
void Form::PopupMenu(MenuItem& menu) {
    popupLog_.push_back(menu.Name());
    Notify(Property::PopupMenu);
    if (OnPopupMenu) OnPopupMenu(menu);
}

void Form::Refresh() {
    ++refreshCount_;
    Notify(Property::Refresh);
}

std::vector<std::string> Form::PropertyNames() const {
    std::vector<std::string> names = Control::PropertyNames();
    // The form's own names come first, ahead of Control's.
    names.insert(names.begin(), {"Caption", "WindowState", "Picture", "Loaded", "PopupMenu"});
    return names;
}

std::optional<PropertyValue> Form::GetProperty(std::string_view name) const {
    if (name == "Caption") return caption_;
    if (name == "WindowState") return std::int64_t{static_cast<int>(state_)};
    if (name == "Picture") return picture_;
    if (name == "Loaded") return loaded_;
    if (name == "PopupMenu") return popupLog_.empty() ? std::string() : popupLog_.back();
    return Control::GetProperty(name);
}

SetResult Form::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Caption") {
        SetCaption(std::string(text));
        return SetResult::Ok;
    }
    if (name == "WindowState") {
        auto value = ParseInt(text);
        // Only 0, 1 and 2 map to WindowState values; "3", "-1" or non-numbers give BadValue.
        if (!value || *value < 0 || *value > 2) return SetResult::BadValue;
        SetState(static_cast<WindowState>(*value));
        return SetResult::Ok;
    }
    // These are changed only through code, never through the property interface.
    if (name == "Picture" || name == "Loaded" || name == "PopupMenu") return SetResult::ReadOnly;
    return Control::SetProperty(name, text);
}

}  // namespace platform::forms
