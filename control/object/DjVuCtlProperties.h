#pragma once
// The control's property table: every property of IDjVuCtl once, in the
// order of the interface's slots, with what the control does with it. The
// class's get and put slots, the dispatch table, the creation parameters of
// the plug-in instance and the persisted property map are all made from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "control/object/ControlSettings.h"
#include "control/object/IDjVuCtl.h"

// One row a property. Columns:
//   name       as IDjVuCtl's members (get_name, put_name) and IDispatch name it
//   dispid     fixed: containers bind by it
//   type       the value type of its slots
//   slots      GetPut; PutGet when the put slot comes first; GetOnly
//   kind       what its get and put do (PropertyKind below)
//   setting    the field of ControlSettings that holds its value
//   put, get   the plug-in's property names it is forwarded as and asked by
//   form       how a text goes to the plug-in and into a creation parameter
//   creation   its creation parameter: position in the list and name
//   persisted  whether it is saved and loaded by its name (and a second name)
// clang-format off
//  name                   dispid type    slots    kind                  setting                    put                      get                      form    creation                       persisted
#define VELLORA_DJVUCTL_PROPERTIES(X) \
  X(SRC,                   1,     BSTR,   GetPut,  Address,              &S::address,               nullptr,                 nullptr,                 NoText, NoParameter,                   SavedAlsoAs(u"imageURL")) \
  X(Flags,                 2,     BSTR,   GetPut,  StoredText,           &S::flags,                 "Flags",                 nullptr,                 Utf8,   Parameter(19, "FLAGS"),        Saved) \
  X(Align,                 3,     BSTR,   GetPut,  TextWithQuery,        &S::hAlign,                "HAlign",                "HAlign",                Ansi,   NoParameter,                   Saved) \
  X(Cache,                 4,     BSTR,   GetPut,  FlagWithQuery,        &S::cacheFlag,             "Cache",                 "Cache",                 Ansi,   Parameter(2, "CACHE"),         Saved) \
  X(Frame,                 5,     BSTR,   GetPut,  FlagWithQuery,        &S::frameFlag,             "Frame",                 "Frame",                 Ansi,   Parameter(3, "FRAME"),         Saved) \
  X(Highlight,             6,     BSTR,   GetPut,  StoredText,           &S::highlight,             "HIGHLIGHT",             nullptr,                 Ansi,   Parameter(10, "HIGHLIGHT"),    Saved) \
  X(Keyboard,              8,     BSTR,   GetPut,  FlagWithQuery,        &S::keyboardFlag,          "Keyboard",              "Keyboard",              Ansi,   Parameter(4, "KEYBOARD"),      Saved) \
  X(Links,                 9,     BSTR,   GetPut,  FlagWithQuery,        &S::linksFlag,             "Links",                 "Links",                 Utf8,   Parameter(5, "LINKS"),         Saved) \
  X(Logo,                  10,    BSTR,   GetPut,  FlagWithQuery,        &S::logoFlag,              "Logo",                  "Logo",                  Utf8,   Parameter(6, "LOGO"),          Saved) \
  X(Menu,                  11,    BSTR,   GetPut,  MenuText,             &S::menu,                  "Menu",                  "Menu",                  Ansi,   Parameter(14, "MENU"),         Saved) \
  X(Mode,                  12,    BSTR,   GetPut,  TextWithQuery,        &S::mode,                  "Mode",                  "Mode",                  Ansi,   Parameter(8, "MODE"),          Saved) \
  X(Page,                  13,    BSTR,   GetPut,  TextWithQuery,        &S::page,                  "Page",                  "PAGE",                  Utf8,   Parameter(9, "PAGE"),          Saved) \
  X(Passive,               14,    BSTR,   GetPut,  KeptText,             &S::passive,               nullptr,                 nullptr,                 Ansi,   Parameter(18, "PASSIVE"),      Saved) \
  X(ScrollBars,            15,    BSTR,   GetPut,  FlagWithQuery,        &S::scrollBarsFlag,        "ScrollBars",            "ScrollBars",            Ansi,   Parameter(1, "SCROLLBARS"),    Saved) \
  X(Rotate,                16,    BSTR,   GetPut,  TextWithQuery,        &S::rotate,                "Rotate",                "ROTATE",                Ansi,   Parameter(12, "ROTATE"),       Saved) \
  X(Thumbnails,            17,    BSTR,   GetPut,  ThumbnailsText,       &S::thumbnails,            "NavPane",               nullptr,                 Ansi,   Parameter(13, "THUMBNAILS"),   Saved) \
  X(Toolbar,               18,    BSTR,   GetPut,  StoredText,           &S::toolbar,               "Toolbar",               nullptr,                 Ansi,   Parameter(15, "TOOLBAR"),      Saved) \
  X(VAlign,                19,    BSTR,   GetPut,  TextWithQuery,        &S::vAlign,                "VAlign",                "VAlign",                Ansi,   Parameter(17, "VALIGN"),       Saved) \
  X(Zoom,                  20,    BSTR,   GetPut,  TextWithQuery,        &S::zoom,                  "Zoom",                  "ZOOM",                  Ansi,   Parameter(11, "ZOOM"),         Saved) \
  X(noMenu,                21,    BSTR,   GetPut,  InverseMenu,          &S::menuFlag,              nullptr,                 nullptr,                 NoText, NoParameter,                   Saved) \
  X(noScrollBars,          22,    BSTR,   GetPut,  InverseFlag,          &S::scrollBarsFlag,        nullptr,                 nullptr,                 NoText, NoParameter,                   Saved) \
  X(noToolbar,             23,    BSTR,   GetPut,  InverseText,          &S::toolbar,               nullptr,                 nullptr,                 NoText, NoParameter,                   Saved) \
  X(NavPane,               24,    BSTR,   GetPut,  TextWithQuery,        &S::navPane,               "NavPane",               "NavPane",               Ansi,   Parameter(20, "NAVPANE"),      Saved) \
  X(MouseMode,             25,    BSTR,   GetPut,  TextWithQuery,        &S::mouseMode,             "MouseMode",             "MouseMode",             Ansi,   Parameter(21, "MOUSEMODE"),    Saved) \
  X(HAlign,                34,    BSTR,   GetPut,  TextWithQuery,        &S::hAlign,                "HAlign",                "HAlign",                Ansi,   Parameter(16, "HALIGN"),       Saved) \
  X(DisplayGamma,          35,    double, GetPut,  Number,               &S::displayGamma,          "DisplayGamma",          "DisplayGamma",          NoText, NoParameter,                   NotSaved) \
  X(PrintGamma,            36,    double, GetPut,  Number,               &S::printGamma,            "PrintGamma",            "PrintGamma",            NoText, NoParameter,                   NotSaved) \
  X(PrintMatchScreen,      37,    LONG,   GetPut,  FlagNumberNonZero,    &S::printMatchScreen,      "PrintMatchScreen",      "PrintMatchScreen",      NoText, NoParameter,                   NotSaved) \
  X(PrintHighQuality,      38,    LONG,   GetPut,  FlagNumberExactlyOne, &S::printHighQuality,      "PrintHighQuality",      "PrintHighQuality",      NoText, NoParameter,                   NotSaved) \
  X(MagSize,               39,    SHORT,  GetPut,  Number,               &S::magSize,               "MagSize",               "MagSize",               NoText, Parameter(22, "MAGSIZE"),      Saved) \
  X(MagZoom,               40,    SHORT,  GetPut,  Number,               &S::magZoom,               "MagZoom",               "MagZoom",               NoText, Parameter(23, "MAGZOOM"),      Saved) \
  X(ZoomFast,              41,    LONG,   GetPut,  FlagNumber,           &S::zoomFast,              "ZoomFast",              "ZoomFast",              NoText, NoParameter,                   NotSaved) \
  X(HyperlinkSimpleBorder, 42,    LONG,   GetPut,  FlagNumber,           &S::hyperlinkSimpleBorder, "HyperlinkSimpleBorder", "HyperlinkSimpleBorder", NoText, NoParameter,                   NotSaved) \
  X(HyperlinkShowAllKey,   43,    BSTR,   GetPut,  LiveText,             &S::hyperlinkShowAllKey,   "HyperlinkShowAllKey",   "HyperlinkShowAllKey",   Ansi,   NoParameter,                   NotSaved) \
  X(ThumbnailFast,         44,    LONG,   GetPut,  FlagNumber,           &S::thumbnailFast,         "ThumbnailFast",         "ThumbnailFast",         NoText, NoParameter,                   NotSaved) \
  X(ThumbnailSmart,        45,    LONG,   GetPut,  FlagNumber,           &S::thumbnailSmart,        "ThumbnailSmart",        "ThumbnailSmart",        NoText, NoParameter,                   NotSaved) \
  X(MaxCacheSize,          46,    LONG,   GetPut,  Number,               &S::maxCacheSize,          "MaxCacheSize",          "MaxCacheSize",          NoText, NoParameter,                   NotSaved) \
  X(HelpURL,               47,    BSTR,   GetPut,  LiveText,             &S::helpUrl,               "HelpURL",               "HelpURL",               Utf8,   NoParameter,                   NotSaved) \
  X(PostError,             48,    LONG,   GetPut,  StoredFlagNumber,     &S::postErrorFlag,         "PostError",             nullptr,                 NoText, Parameter(7, "POSTERROR"),     Saved) \
  X(LogoImage,             77,    BSTR,   GetPut,  TextWithQuery,        &S::logoImage,             "LogoImage",             "LogoImage",             Utf8,   Parameter(25, "LOGOIMAGE"),    Saved) \
  X(DisplayMode,           79,    BSTR,   GetPut,  TextWithQuery,        &S::mode,                  "DisplayMode",           "DisplayMode",           Ansi,   NoParameter,                   Saved) \
  X(ShowPosition,          81,    BSTR,   GetPut,  LiveText,             &S::showPosition,          "ShowPosition",          "ShowPosition",          Ansi,   Parameter(24, "SHOWPOSITION"), Saved) \
  X(PageText,              82,    BSTR,   GetOnly, PluginText,           NoSetting,                 nullptr,                 "PageText",              NoText, NoParameter,                   NotSaved) \
  X(SelectedText,          83,    BSTR,   GetOnly, PluginText,           NoSetting,                 nullptr,                 "SelectedText",          NoText, NoParameter,                   NotSaved) \
  X(Layout,                84,    BSTR,   GetPut,  LiveText,             &S::layout,                "Layout",                "Layout",                Ansi,   Parameter(26, "LAYOUT"),       Saved) \
  X(Prefetch,              85,    BSTR,   GetPut,  LiveText,             &S::prefetch,              "PREFETCH",              "PREFETCH",              Ansi,   Parameter(27, "PREFETCH"),     Saved) \
  X(UserId,                87,    BSTR,   PutGet,  Credential,           &S::userId,                "USERID",                nullptr,                 Ansi,   Parameter(28, "USERID"),       Saved) \
  X(Password,              88,    BSTR,   PutGet,  Credential,           &S::password,              "PASSWORD",              nullptr,                 Ansi,   Parameter(29, "PASSWORD"),     Saved)
// clang-format on

namespace vellora {

// The properties by typed identifier, in the table's order.
enum class DjVuProperty : std::uint8_t {
#define VELLORA_PROPERTY_ID(name, ...) name,
    VELLORA_DJVUCTL_PROPERTIES(VELLORA_PROPERTY_ID)
#undef VELLORA_PROPERTY_ID
};

enum class SlotOrder : std::uint8_t { GetPut, PutGet, GetOnly };

// What a property's get and put do. "Forward" means djvup_SetProperty with
// the put name, "ask" djvup_GetProperty with the get name.
enum class PropertyKind : std::uint8_t {
    Address,               // the document address: a put opens or replaces the document
    FlagWithQuery,         // put: the flag becomes the text's truth word, the text is forwarded; get: ask, "TRUE"/"FALSE"
    TextWithQuery,         // put: store and forward; get: ask, the answer becomes the stored text
    MenuText,              // a text with query whose put also sets the Menu flag to its truth word
    StoredText,            // put: store and forward; get: the stored text, the plug-in is not asked
    KeptText,              // stored, not forwarded; an empty or absent value keeps the previous text
    ThumbnailsText,        // stored, forwarded as a navigation-pane setting "Thumbnails,<text>"
    LiveText,              // put: store and forward; get: ask and return the answer, the stored text stays
    PluginText,            // read-only: ask and return the answer
    Credential,            // put: to a live instance at once, else kept for one instance creation; get: empty
    InverseMenu,           // obsolete inverse of Menu: the put becomes a Menu put of "NO" or "YES"
    InverseFlag,           // obsolete inverse of a flag: the put sets it to the opposite truth word, nothing forwarded
    InverseText,           // obsolete inverse of a yes/no text: a true put leaves a false word, a false put no text
    Number,                // the value goes in its slot of the plug-in call; get: ask with the mirror's address
    FlagNumber,            // flag slot: set only when the value is greater than zero; get: the flag byte
    FlagNumberNonZero,     // flag slot: set when the value is non-zero; get: the flag byte
    FlagNumberExactlyOne,  // flag slot: set only when greater than zero; get: 1 only when the byte is exactly 1
    StoredFlagNumber,      // flag slot: set when non-zero and forwarded; get: the stored flag, not asked
};

enum class TextForm : std::uint8_t { NoText, Ansi, Utf8 };

// Where a property keeps its value; empty when it keeps none.
using SettingField = std::variant<std::monostate, Text ControlSettings::*, std::uint8_t ControlSettings::*,
                                  std::int16_t ControlSettings::*, std::int32_t ControlSettings::*,
                                  double ControlSettings::*>;

// A flag is passed always as "TRUE" or "FALSE", a text when it is not empty
// (a credential is then emptied), a 16-bit number when greater than zero.
struct CreationParameter {
    int position = 0;   // 1 for the first; 0 for none
    const char* name = nullptr;
};

struct Persistence {
    bool saved = false;
    const char16_t* alsoAs = nullptr;   // a second name it is saved and loaded under
};

struct PropertyRow {
    DjVuProperty id;
    const char16_t* name;
    platform::DISPID dispid;
    platform::VARTYPE type;
    SlotOrder slots;
    PropertyKind kind;
    SettingField setting;
    const char* putName;   // null: never forwarded
    const char* getName;   // null: the plug-in is never asked
    TextForm form;
    CreationParameter creation;
    Persistence persisted;
};

namespace property_table {

using S = ControlSettings;
inline constexpr SettingField NoSetting{};
constexpr CreationParameter Parameter(int position, const char* name) { return {position, name}; }
inline constexpr CreationParameter NoParameter{};
inline constexpr Persistence Saved{true, nullptr};
inline constexpr Persistence NotSaved{};
constexpr Persistence SavedAlsoAs(const char16_t* name) { return {true, name}; }

#define VELLORA_PROPERTY_ROW(name, dispid, type, slots, kind, setting, put, get, form, creation, persisted) \
    PropertyRow{DjVuProperty::name, u"" #name, dispid, platform::kVarTypeOf<type>, SlotOrder::slots,        \
                PropertyKind::kind, SettingField(setting), put, get, TextForm::form, creation, persisted},
inline constexpr PropertyRow kRows[] = {VELLORA_DJVUCTL_PROPERTIES(VELLORA_PROPERTY_ROW)};
#undef VELLORA_PROPERTY_ROW

constexpr std::size_t CountCreationParameters() {
    std::size_t count = 0;
    for (const auto& row : kRows)
        if (row.creation.position > 0) ++count;
    return count;
}

// The creation parameters in their order. A position outside 1..count does
// not compile.
inline constexpr auto kCreationOrder = [] {
    std::array<DjVuProperty, CountCreationParameters()> order{};
    for (const auto& row : kRows)
        if (row.creation.position > 0) order.at(static_cast<std::size_t>(row.creation.position - 1)) = row.id;
    return order;
}();

}  // namespace property_table

constexpr std::span<const PropertyRow> DjVuCtlProperties() { return property_table::kRows; }
constexpr const PropertyRow& PropertyOf(DjVuProperty id) { return property_table::kRows[static_cast<std::size_t>(id)]; }
constexpr platform::DISPID DispidOf(DjVuProperty id) { return PropertyOf(id).dispid; }

// The properties that become creation parameters, in the order they are passed.
constexpr std::span<const DjVuProperty> CreationOrder() { return property_table::kCreationOrder; }

namespace property_table {
// Each position is taken by exactly one row, and only a flag, a text or a
// 16-bit number can be passed.
constexpr bool CreationParametersArePassable() {
    for (std::size_t i = 0; i < kCreationOrder.size(); ++i) {
        const PropertyRow& row = PropertyOf(kCreationOrder[i]);
        if (row.creation.position != static_cast<int>(i + 1) || !row.creation.name) return false;
        if (!std::holds_alternative<Text ControlSettings::*>(row.setting) &&
            !std::holds_alternative<std::uint8_t ControlSettings::*>(row.setting) &&
            !std::holds_alternative<std::int16_t ControlSettings::*>(row.setting))
            return false;
    }
    return true;
}
static_assert(CreationParametersArePassable());
}  // namespace property_table

// The property map: the names a control is saved and loaded under, in their
// order. The extent comes first; every other entry is a property, read by its
// get and written by its put through IDispatch.
enum class MapValue : std::uint8_t { ExtentWidth, ExtentHeight, Property };

struct PropertyMapEntry {
    const char16_t* name;
    MapValue value;
    const PropertyRow* property;   // null for the extent
    platform::VARTYPE type;        // how the value is stored
};

namespace property_table {

constexpr std::size_t CountMapEntries() {
    std::size_t count = 2;
    for (const auto& row : kRows) count += row.persisted.saved ? (row.persisted.alsoAs ? 2 : 1) : 0;
    return count;
}

inline constexpr auto kPropertyMap = [] {
    std::array<PropertyMapEntry, CountMapEntries()> map{};
    std::size_t next = 0;
    map[next++] = {u"_cx", MapValue::ExtentWidth, nullptr, platform::VT_UI4};
    map[next++] = {u"_cy", MapValue::ExtentHeight, nullptr, platform::VT_UI4};
    for (const auto& row : kRows) {
        if (!row.persisted.saved) continue;
        map[next++] = {row.name, MapValue::Property, &row, row.type};
        if (row.persisted.alsoAs) map[next++] = {row.persisted.alsoAs, MapValue::Property, &row, row.type};
    }
    return map;
}();

}  // namespace property_table

constexpr std::span<const PropertyMapEntry> DjVuCtlPropertyMap() { return property_table::kPropertyMap; }

}  // namespace vellora
