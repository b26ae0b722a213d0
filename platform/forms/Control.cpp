/*
 * Implements the base control's property reflection, its observer list and its event dispatch,
 * along with the text parsers its subclasses share. Setters funnel through Assign, which calls
 * Notify only when a value really changes. SetProperty parses text and then goes through those
 * same setters, so a script write notifies observers just as a front-end write does.
 */
#include "platform/forms/Control.h"

#include <charconv>

namespace platform::forms {

// The three alternatives are all handled, so std::get never meets a wrong type. For example, int64
// 42 gives "42" and false gives "false".
std::string PropertyText(const PropertyValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const std::int64_t* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    return std::get<std::string>(value);
}

std::optional<bool> ParseBool(std::string_view text) {
    // Only these six spellings are accepted. "TRUE" or "yes" yields nullopt, which SetProperty
    // reports as BadValue.
    if (text == "true" || text == "True" || text == "1") return true;
    if (text == "false" || text == "False" || text == "0") return false;
    return std::nullopt;
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
    // std::from_chars rejects a leading plus sign, so one is stripped here: "+42" parses as 42.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects a parse error, out-of-range values and trailing text. "12px" stops at 'p', so end
    // falls short and the result is empty. The empty check catches a lone "+".
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseIndexedName(std::string_view name, std::string_view base) {
    // The shortest acceptable name is base plus "(", one digit and ")", hence the + 3. "List()" is
    // refused and "List(3)" passes. The base comparison is case-sensitive.
    if (name.size() < base.size() + 3 || name.substr(0, base.size()) != base) return std::nullopt;
    name.remove_prefix(base.size());
    if (name.front() != '(' || name.back() != ')') return std::nullopt;
    // The inner text goes through ParseInt, so "List(-2)" yields -2. Range checks are left to the
    // caller.
    return ParseInt(name.substr(1, name.size() - 2));
}

Control::Control(std::string name, std::string typeName)
    : name_(std::move(name)), typeName_(std::move(typeName)) {}

Control::~Control() = default;

// Each setter notifies on its own, so an observer may see the new left with the old top. The move
// raises up to four notifications, or none if nothing changed.
void Control::Move(int left, int top, int width, int height) {
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

// Ids start at 1 and only ever increase, so an id from Unsubscribe cannot match a later observer.
int Control::Subscribe(Observer observer) {
    int id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void Control::Unsubscribe(int id) {
    // An unknown or already removed id matches nothing and is ignored.
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Control::Notify(Property property) {
    // A copy, so that an observer may subscribe or unsubscribe while told.
    auto observers = observers_;
    // An observer removed during this loop still receives the current call, because it is still in
    // the copy.
    for (auto& [id, observer] : observers) observer(*this, property);
}

// When no handler is set, the event is dropped silently. The method is virtual, so list boxes
// reach subclass behaviour when they raise a click.
void Control::RaiseClick() {
    if (OnClick) OnClick();
}
void Control::RaiseDblClick() {
    if (OnDblClick) OnDblClick();
}
void Control::RaiseMouseDown(MouseButton b, int shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(b, shift, x, y);
}
void Control::RaiseMouseUp(MouseButton b, int shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(b, shift, x, y);
}
void Control::RaiseMouseMove(MouseButton b, int shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(b, shift, x, y);
}
void Control::RaiseKeyDown(int keyCode, int shift) {
    if (OnKeyDown) OnKeyDown(keyCode, shift);
}
void Control::RaiseKeyUp(int keyCode, int shift) {
    if (OnKeyUp) OnKeyUp(keyCode, shift);
}

std::vector<std::string> Control::PropertyNames() const {
    return {"Visible", "Enabled", "Left", "Top", "Width", "Height"};
}

// The int fields are widened to int64_t, the only integer alternative PropertyValue holds.
std::optional<PropertyValue> Control::GetProperty(std::string_view name) const {
    if (name == "Visible") return visible_;
    if (name == "Enabled") return enabled_;
    if (name == "Left") return std::int64_t{left_};
    if (name == "Top") return std::int64_t{top_};
    if (name == "Width") return std::int64_t{width_};
    if (name == "Height") return std::int64_t{height_};
    return std::nullopt;
}

SetResult Control::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Visible" || name == "Enabled") {
        std::optional<bool> value = ParseBool(text);
        if (!value) return SetResult::BadValue;
        // The conditional is used only to pick which setter runs; its result is discarded.
        name == "Visible" ? SetVisible(*value) : SetEnabled(*value);
        return SetResult::Ok;
    }
    if (name == "Left" || name == "Top" || name == "Width" || name == "Height") {
        std::optional<std::int64_t> value = ParseInt(text);
        // The range is checked before narrowing, so "3000000000" is BadValue rather than a wrapped
        // number. Negative sizes still pass here; SetWidth and SetHeight turn them into 0.
        if (!value || *value < INT32_MIN || *value > INT32_MAX) return SetResult::BadValue;
        int v = static_cast<int>(*value);
        if (name == "Left") SetLeft(v);
        else if (name == "Top") SetTop(v);
        else if (name == "Width") SetWidth(v);
        else SetHeight(v);
        return SetResult::Ok;
    }
    // Subclasses call this last, so a name no layer knows ends here.
    return SetResult::UnknownProperty;
}

}  // namespace platform::forms
