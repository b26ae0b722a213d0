#pragma once
// The properties a control announces when they change, by identifier, so
// that an observer names them in code a compiler checks. Scripts and dumps
// read the same properties by their text names.

#include "platform/PlatformApi.h"

#include <string_view>

PLATFORM_API_BEGIN
namespace platform::forms {

#define FORMS_PROPERTY_TABLE(X) \
    X(Visible) X(Enabled) X(Left) X(Top) X(Width) X(Height) X(Caption) X(Text) X(List) X(ListIndex) \
    X(Picture) X(Stretch) X(AutoSize) X(Interval) X(Path) X(Pattern) X(Drive) X(Hidden) X(System) \
    X(Checked) X(Items) X(Loaded) X(PopupMenu) X(Refresh) X(WindowState)

enum class Property {
#define FORMS_PROPERTY_ID(name) name,
    FORMS_PROPERTY_TABLE(FORMS_PROPERTY_ID)
#undef FORMS_PROPERTY_ID
};

// The property's text name ("ListIndex").
constexpr std::string_view NameOf(Property property) {
    switch (property) {
#define FORMS_PROPERTY_NAME(name) \
    case Property::name: return #name;
        FORMS_PROPERTY_TABLE(FORMS_PROPERTY_NAME)
#undef FORMS_PROPERTY_NAME
    }
    return {};
}

}  // namespace platform::forms
PLATFORM_API_END
