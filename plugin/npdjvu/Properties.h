#pragma once
// The property vocabulary: the names the control forwards (in any letter
// case) and the natural words and numbers they take, read into the view's
// settings and answered back from them. One table holds every property.
// Anything unknown, and any value that means nothing, is ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/npdjvu/ViewSettings.h"

namespace npdjvu {

// The argument slots of a property put: a text, or a number in the slot of
// the property's type. A text, when given, wins over the slots.
struct PropertyValue {
    const char* text = nullptr;
    double real = 0;
    std::int32_t i32 = 0;
    std::int16_t i16 = 0;
    std::uint32_t flag = 0;   // the low byte counts
};

// What a query answers: the text form always, the number for the slot of the
// property's type.
struct PropertyAnswer {
    std::string text;
    double real = 0;
    std::int32_t i32 = 0;
    std::int16_t i16 = 0;
    std::uint8_t flag = 0;
};

// Applies a put; false when the name is unknown or the value was ignored.
bool ApplyProperty(ViewSettings& settings, std::string_view name, const PropertyValue& value);
// A put by text alone, as creation parameters and the Flags list carry them.
bool ApplyPropertyText(ViewSettings& settings, std::string_view name, std::string_view text);
// The answer to a query; nothing for an unknown name.
std::optional<PropertyAnswer> QueryProperty(const ViewSettings& settings, std::string_view name);

// The words of the vocabulary that other parts read too.
std::optional<bool> ParseTruthWord(std::string_view text);
std::string ZoomText(const Zoom& zoom);
std::string ModeText(djvu::DisplayMode mode);
std::string LayoutText(Layout layout);

}  // namespace npdjvu
