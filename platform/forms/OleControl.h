#pragma once
// An embedded component (media player, web browser, ...) as the window sees
// it: a control with a place and a visibility, holding the component's own
// interface. The component's members are reached through `Object()`.

#include "platform/PlatformApi.h"
#include "platform/forms/Control.h"

PLATFORM_API_BEGIN
namespace platform::forms {

class OleControlBase : public Control {
public:
    OleControlBase(std::string name, std::string progId) : Control(std::move(name), std::move(progId)) {}

    // Lets a script or a dump read the component's own members by name
    // ("URL", "SRC"); set by whoever supplies the component.
    std::function<std::optional<PropertyValue>(std::string_view member)> memberReader;
    std::function<std::vector<std::string>()> memberNames;

    std::vector<std::string> PropertyNames() const override {
        std::vector<std::string> names = Control::PropertyNames();
        if (memberNames) {
            for (std::string& n : memberNames()) names.push_back(std::move(n));
        }
        return names;
    }
    std::optional<PropertyValue> GetProperty(std::string_view name) const override {
        if (auto value = Control::GetProperty(name)) return value;
        if (memberReader) return memberReader(name);
        return std::nullopt;
    }
};

template <class Interface>
class OleControl : public OleControlBase {
public:
    OleControl(std::string name, std::string progId) : OleControlBase(std::move(name), std::move(progId)) {}

    // The component, or null when it could not be created.
    Interface* Object() const { return object_; }
    void SetObject(Interface* object) { object_ = object; }

private:
    Interface* object_ = nullptr;
};

}  // namespace platform::forms
PLATFORM_API_END
