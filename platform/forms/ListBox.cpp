/*
 * Keeps the lines and the selected index together. Each edit shifts or clears the selection so
 * that it still names the same line, then announces the change. The property interface exposes
 * ListIndex, ListCount, Text and List(i) on top of Control's.
 */
#include "platform/forms/ListBox.h"

namespace platform::forms {

std::optional<std::string> ListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) return std::nullopt;
    return items_[static_cast<std::size_t>(index)];
}

// -1 is accepted and clears the selection.
bool ListBox::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) return false;
    Assign(listIndex_, index, Property::ListIndex);
    return true;
}

std::string ListBox::Text() const { return List(listIndex_).value_or(std::string()); }

// Index -1 appends, and ListCount is also valid. With selection 2, inserting at 1 moves it to 3;
// inserting at 2 moves it to 3 as well, because the old line now sits there.
bool ListBox::AddItem(std::string text, int index) {
    if (index == -1) index = ListCount();
    if (index < 0 || index > ListCount()) return false;
    items_.insert(items_.begin() + index, std::move(text));
    if (listIndex_ >= index) ++listIndex_;
    Notify(Property::List);
    return true;
}

// The selection needs no shift because every new line goes after the existing ones.
void ListBox::AddItems(std::vector<std::string> lines) {
    if (lines.empty()) return;
    items_.insert(items_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    Notify(Property::List);
}

// Removing the selected line clears the selection; removing one above it shifts it down, e.g.
// removing 0 with selection 3 gives 2. ListIndex is announced even when it did not change.
bool ListBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) return false;
    items_.erase(items_.begin() + index);
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
    Notify(Property::List);
    Notify(Property::ListIndex);
    return true;
}

void ListBox::Clear() {
    items_.clear();
    listIndex_ = -1;
    Notify(Property::List);
    Notify(Property::ListIndex);
}

std::vector<std::string> ListBox::PropertyNames() const {
    std::vector<std::string> names = Control::PropertyNames();
    names.insert(names.begin(), {"ListIndex", "ListCount", "Text"});
    // One name per line, so the name list grows with the list.
    for (int i = 0; i < ListCount(); ++i) names.push_back("List(" + std::to_string(i) + ")");
    return names;
}

std::optional<PropertyValue> ListBox::GetProperty(std::string_view name) const {
    if (name == "ListIndex") return std::int64_t{listIndex_};
    if (name == "ListCount") return std::int64_t{ListCount()};
    if (name == "Text") return Text();
    // "List(5)" on a three-line list yields no value rather than an error.
    if (auto index = ParseIndexedName(name, "List")) {
        if (*index < 0 || *index >= ListCount()) return std::nullopt;
        return *List(static_cast<int>(*index));
    }
    return Control::GetProperty(name);
}

SetResult ListBox::SetProperty(std::string_view name, std::string_view text) {
    if (name == "ListIndex") {
        auto value = ParseInt(text);
        if (!value) return SetResult::BadValue;
        // Out-of-range values are refused before anything changes, so the click below is raised
        // only after a successful selection, even when the index equals the current one.
        if (*value < -1 || *value >= ListCount() || !SetListIndex(static_cast<int>(*value)))
            return SetResult::Refused;
        RaiseClick();
        return SetResult::Ok;
    }
    if (name == "ListCount" || name == "Text" || ParseIndexedName(name, "List")) return SetResult::ReadOnly;
    return Control::SetProperty(name, text);
}

}  // namespace platform::forms
