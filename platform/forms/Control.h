#pragma once
// A control of the form model: a plain object with the properties a Windows
// form control has, whose every change is announced to observers by property
// name, so that a front end can mirror it in a real widget and a script can
// watch it.
//
// Events (click, change, mouse, key) are raised by whoever plays the user:
// the front end, a script, a test. Each event has one handler, set by the
// window that owns the control (`File1.OnClick = [this] { File1_Click(); }`).

#include "platform/forms/Property.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform::forms {

// A property as scripts and dumps see it.
using PropertyValue = std::variant<bool, std::int64_t, std::string>;

// "true"/"false", decimal numbers, text as is.
std::string PropertyText(const PropertyValue& value);

enum class SetResult {
    Ok,
    UnknownProperty,
    ReadOnly,
    BadValue,  // the text does not convert to the property's type
    Refused,   // the control refused the value (missing folder, index out of range)
};

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

struct Font {
    std::string name = "MS Sans Serif";
    double size = 8.25;
    bool bold = false;
    bool italic = false;
    bool cyrillic = false;  // the Cyrillic character set
};

// Colours as 0xRRGGBB; system colours as negative numbers of their own.
enum : std::int64_t {
    kColorBlack = 0x000000,
    kColorRed = 0xFF0000,
    kColorGreen = 0x00FF00,
    kColorWhite = 0xFFFFFF,
    kSystemWindowFrame = -6,
    kSystemInactiveBorder = -11,
};

class Control {
public:
    using Observer = std::function<void(Control& control, Property property)>;

    Control(std::string name, std::string typeName);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    // "Label", "CommandButton", "FileListBox", ... as the control's class is called.
    const std::string& TypeName() const { return typeName_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { Assign(visible_, visible, Property::Visible); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { Assign(enabled_, enabled, Property::Enabled); }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { Assign(left_, v, Property::Left); }
    void SetTop(int v) { Assign(top_, v, Property::Top); }
    void SetWidth(int v) { Assign(width_, v < 0 ? 0 : v, Property::Width); }
    void SetHeight(int v) { Assign(height_, v < 0 ? 0 : v, Property::Height); }
    void Move(int left, int top, int width, int height);

    // Design data the front end draws with; set once when the window is built.
    Font font;
    std::int64_t foreColor = kColorBlack;
    std::int64_t backColor = 0xFFFFFF;
    bool transparent = false;

    // Observers are told which property changed, after it changed.
    int Subscribe(Observer observer);
    void Unsubscribe(int id);

    // Event handlers, one each.
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(MouseButton, int shift, int x, int y)> OnMouseDown;
    std::function<void(MouseButton, int shift, int x, int y)> OnMouseUp;
    std::function<void(MouseButton, int shift, int x, int y)> OnMouseMove;
    std::function<void(int keyCode, int shift)> OnKeyDown;
    std::function<void(int keyCode, int shift)> OnKeyUp;

    // Raising an event of a disabled or hidden control is the caller's
    // choice; the model does not filter.
    virtual void RaiseClick();
    void RaiseDblClick();
    void RaiseMouseDown(MouseButton b, int shift = 0, int x = 0, int y = 0);
    void RaiseMouseUp(MouseButton b, int shift = 0, int x = 0, int y = 0);
    void RaiseMouseMove(MouseButton b, int shift = 0, int x = 0, int y = 0);
    void RaiseKeyDown(int keyCode, int shift = 0);
    void RaiseKeyUp(int keyCode, int shift = 0);

    // Reflection for scripts, dumps and generic binding: every property by
    // its usual name (Caption, Text, Visible, Left, List(3), ...).
    virtual std::vector<std::string> PropertyNames() const;
    virtual std::optional<PropertyValue> GetProperty(std::string_view name) const;
    // Sets a property from its text as the platform would, raising the
    // control's change events.
    virtual SetResult SetProperty(std::string_view name, std::string_view text);

protected:
    void Notify(Property property);
    template <class T>
    bool Assign(T& field, const T& value, Property property) {
        if (field == value) return false;
        field = value;
        Notify(property);
        return true;
    }

private:
    std::string name_;
    std::string typeName_;
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int nextObserverId_ = 1;
    std::vector<std::pair<int, Observer>> observers_;
};

// Text conversions shared by the controls' SetProperty.
std::optional<bool> ParseBool(std::string_view text);
std::optional<std::int64_t> ParseInt(std::string_view text);
// "List(3)" -> 3; empty when the name is not of that form.
std::optional<std::int64_t> ParseIndexedName(std::string_view name, std::string_view base);

}  // namespace platform::forms
PLATFORM_API_END
