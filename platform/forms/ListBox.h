#pragma once
// A list box of text lines with at most one selected line.

#include "platform/PlatformApi.h"
#include "platform/forms/Control.h"

PLATFORM_API_BEGIN
namespace platform::forms {

class ListBox : public Control {
public:
    explicit ListBox(std::string name) : Control(std::move(name), "ListBox") {}

    int ListCount() const { return static_cast<int>(items_.size()); }
    // The line at `index`; empty outside 0 .. ListCount-1.
    std::optional<std::string> List(int index) const;
    const std::vector<std::string>& Items() const { return items_; }
    // -1 when no line is selected.
    int ListIndex() const { return listIndex_; }
    // Fails (false) outside -1 .. ListCount-1. Does not raise the click
    // event: the caller decides whether a selection in code counts as one.
    bool SetListIndex(int index);
    // The selected line's text, "" with none selected.
    std::string Text() const;

    // Appends, or inserts before `index`; false when the index is out of range.
    bool AddItem(std::string text, int index = -1);
    // Appends every line, announcing the change once, so that a front end
    // redraws a long list once rather than line by line.
    void AddItems(std::vector<std::string> lines);
    bool RemoveItem(int index);
    void Clear();

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    // Setting ListIndex raises the click event, as selecting a line does.
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    std::vector<std::string> items_;
    int listIndex_ = -1;
};

}  // namespace platform::forms
PLATFORM_API_END
