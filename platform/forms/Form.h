#pragma once
// A top-level window of the form model: its title, its controls by design
// name, its menu bar, and the pop-up menus it asks the front end to show.

#include "platform/PlatformApi.h"
#include "platform/forms/Control.h"
#include "platform/forms/MenuItem.h"

#include <map>

PLATFORM_API_BEGIN
namespace platform::forms {

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

class Form : public Control {
public:
    explicit Form(std::string name);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { Assign(caption_, caption, Property::Caption); }
    WindowState State() const { return state_; }
    void SetState(WindowState state) { Assign(state_, state, Property::WindowState); }
    // Background picture: a Windows path, "" for none.
    const std::string& Picture() const { return picture_; }
    void SetPicture(std::string path) { Assign(picture_, path, Property::Picture); }
    bool borderless = false;
    bool showInTaskbar = true;
    // A fixed single border without minimize and maximize buttons.
    bool fixedDialog = false;
    // Opens centred on the screen.
    bool centered = false;
    // 3 pixels, 1 twips, as the window measures.
    int scaleMode = 3;

    // Controls and menu items in the order they were added; the window owns
    // them as members, the registry only points at them.
    void Add(Control& control);
    void AddMenu(MenuItem& menu);  // a menu of the bar, with its items
    Control* Find(std::string_view name) const;
    const std::vector<Control*>& Controls() const { return controls_; }
    const std::vector<MenuItem*>& MenuBar() const { return menuBar_; }

    // Load raises the load event once; Unload the unload event, and the
    // window is no longer loaded.
    bool Loaded() const { return loaded_; }
    void Load();
    void Unload();
    void Terminate();
    std::function<void()> OnLoad;
    std::function<void()> OnUnload;
    std::function<void()> OnTerminate;

    // Asks the front end to pop the menu up at the mouse. Remembered for
    // scripts and dumps; the property "PopupMenu" reads the last one.
    void PopupMenu(MenuItem& menu);
    std::function<void(MenuItem&)> OnPopupMenu;
    const std::vector<std::string>& PopupLog() const { return popupLog_; }

    // Asks the front end to repaint now.
    void Refresh();
    int RefreshCount() const { return refreshCount_; }

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    void AddMenuItemTree(MenuItem& item);

    std::string caption_;
    WindowState state_ = WindowState::Normal;
    std::string picture_;
    bool loaded_ = false;
    int refreshCount_ = 0;
    std::vector<Control*> controls_;
    std::map<std::string, Control*, std::less<>> byName_;
    std::vector<MenuItem*> menuBar_;
    std::vector<std::string> popupLog_;
};

}  // namespace platform::forms
PLATFORM_API_END
