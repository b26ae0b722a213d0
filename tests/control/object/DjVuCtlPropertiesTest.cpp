// The property table against what containers and the plug-in see: the
// interface's slots, the dispatch table, every property's forwarding and read
// back, the creation parameters and the persisted property map.
#include "control/object/DjVuCtlProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "control/object/CDjVuCtl.h"
#include "platform/text/CodePages.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/control/object/ResultText.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

// ---- the table and the interface ----

// The vtable slot that a pointer to a virtual member function names: on the
// Itanium C++ ABI it holds 1 + the slot's byte offset, and no adjustment for
// a single-inheritance interface. Anything else answers -1.
template <class M>
int SlotOf(M member) {
    struct Parts {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    } parts;
    // Stops compilation where a member pointer is not two words, so the memcpy never reads beyond
    // it.
    static_assert(sizeof(M) == sizeof(Parts));
    std::memcpy(&parts, &member, sizeof parts);
    // An even pointer word names a non-virtual function, and a nonzero adjustment names a base
    // other than the first; both give -1.
    if ((parts.pointer & 1) == 0 || parts.adjustment != 0) return -1;
    // Example with 8-byte pointers: slot 3 has byte offset 24, stored as 25, and (25 - 1) / 8 = 3.
    return static_cast<int>((parts.pointer - 1) / sizeof(void*));
}

// Where one row's get and put land in IDjVuCtl, as SlotOf finds them.
struct RowSlots {
    DjVuProperty property;
    int get;
    int put;   // -1: the property has no put
};

// The slots each row's name leads to, in the table's order.
#define ROW_SLOTS_GetPut(name) SlotOf(&IDjVuCtl::get_##name), SlotOf(&IDjVuCtl::put_##name)
// PutGet rows use the same members as GetPut; only the order of their slots differs, and the first
// test checks that against the row's slots column.
#define ROW_SLOTS_PutGet(name) ROW_SLOTS_GetPut(name)
#define ROW_SLOTS_GetOnly(name) SlotOf(&IDjVuCtl::get_##name), -1
// VELLORA_DJVUCTL_PROPERTIES calls this once per row. The fourth argument picks the helper by
// token pasting and any further arguments are ignored, so each row becomes one RowSlots entry.
#define ROW_SLOTS(name, dispid, type, slots, ...) RowSlots{DjVuProperty::name, ROW_SLOTS_##slots(name)},
const std::vector<RowSlots> kRowSlots = {VELLORA_DJVUCTL_PROPERTIES(ROW_SLOTS)};
#undef ROW_SLOTS
#undef ROW_SLOTS_GetOnly
#undef ROW_SLOTS_PutGet
#undef ROW_SLOTS_GetPut

// Every slot of IDjVuCtl that is not a property's.
const std::vector<int> kMethodSlots = {
    SlotOf(&IDjVuCtl::QueryInterface), SlotOf(&IDjVuCtl::AddRef), SlotOf(&IDjVuCtl::Release),
    SlotOf(&IDjVuCtl::GetTypeInfoCount), SlotOf(&IDjVuCtl::GetTypeInfo), SlotOf(&IDjVuCtl::GetIDsOfNames),
    SlotOf(&IDjVuCtl::Invoke), SlotOf(&IDjVuCtl::GetDocPagesCount), SlotOf(&IDjVuCtl::GetDocFormatVersion),
    SlotOf(&IDjVuCtl::GetPageResolution), SlotOf(&IDjVuCtl::GetPageLength), SlotOf(&IDjVuCtl::GetPageWidth),
    SlotOf(&IDjVuCtl::GetDocType), SlotOf(&IDjVuCtl::CmdHelp), SlotOf(&IDjVuCtl::CmdPageInfo),
    SlotOf(&IDjVuCtl::CmdDocInfo), SlotOf(&IDjVuCtl::CmdSavePageAs), SlotOf(&IDjVuCtl::CmdSaveDocAs),
    SlotOf(&IDjVuCtl::CmdFind), SlotOf(&IDjVuCtl::CmdExportToFile), SlotOf(&IDjVuCtl::CmdPrint),
    SlotOf(&IDjVuCtl::CmdPreferences), SlotOf(&IDjVuCtl::CmdAboutDjVu), SlotOf(&IDjVuCtl::ScrollImage),
    SlotOf(&IDjVuCtl::NavView), SlotOf(&IDjVuCtl::SaveAs), SlotOf(&IDjVuCtl::CopySelectedText),
    SlotOf(&IDjVuCtl::SelectAllText), SlotOf(&IDjVuCtl::UnSelectText), SlotOf(&IDjVuCtl::CopyImage),
    SlotOf(&IDjVuCtl::ExportImageAs), SlotOf(&IDjVuCtl::HighlightTerm), SlotOf(&IDjVuCtl::AddHighlightRect),
    SlotOf(&IDjVuCtl::RemoveAllHighlightRect), SlotOf(&IDjVuCtl::RestoreDefaults), SlotOf(&IDjVuCtl::ClearCache),
    SlotOf(&IDjVuCtl::PrintDocTo), SlotOf(&IDjVuCtl::ShowMagnifier), SlotOf(&IDjVuCtl::GetLastDjVuError),
    SlotOf(&IDjVuCtl::RotateBy),
};

// Narrows each UTF-16 unit to char for trace output; a unit above 0x7F keeps only its low byte.
std::string NameOf(const PropertyRow& row) {
    std::string name;
    for (const char16_t* c = row.name; *c; ++c) name += static_cast<char>(*c);
    return name;
}

TEST(PropertyTable, RowsFollowTheSlotsAndEachSlotHasOneRowOrMethod) {
    // One RowSlots per row of the table.
    ASSERT_EQ(kRowSlots.size(), DjVuCtlProperties().size());
    std::vector<int> all = kMethodSlots;
    int previous = -1;
    for (const auto& slots : kRowSlots) {
        const PropertyRow& row = PropertyOf(slots.property);
        SCOPED_TRACE(NameOf(row));
        // Every row has a get, so SlotOf must have found a virtual member at offset zero
        // adjustment.
        ASSERT_GE(slots.get, 0);
        // The slots column says which of the two comes first, and whether there is a put.
        if (row.slots == SlotOrder::GetOnly) {
            EXPECT_EQ(slots.put, -1);
        } else {
            ASSERT_GE(slots.put, 0);
            // Put lies before get exactly when the row says PutGet.
            EXPECT_EQ(row.slots == SlotOrder::PutGet, slots.put < slots.get);
        }
        // Rows must follow the interface: each row's lower slot lies above the previous row's
        // higher slot. For example, a row at slots 40 and 41 may follow one ending at 39. A
        // get-only row counts its get as both its lower and its higher slot.
        int first = slots.put < 0 ? slots.get : std::min(slots.get, slots.put);
        EXPECT_GT(first, previous) << "rows out of the interface's slot order";
        previous = std::max(slots.get, slots.put);
        all.push_back(slots.get);
        if (slots.put >= 0) all.push_back(slots.put);
    }
    // Slots 0 to the last, each taken exactly once: the seven of IUnknown
    // and IDispatch, then properties and methods up to the Password get.
    std::sort(all.begin(), all.end());
    // Any gap or duplicate among the collected slots makes the sorted list differ from 0, 1, ...,
    // 133.
    std::vector<int> expected(134);
    for (int i = 0; i < 134; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(all, expected);
    EXPECT_EQ(SlotOf(&IDjVuCtl::get_Password), 133);
}

TEST(PropertyTable, DispidsAndNamesAreUniqueAndTheDispatchTableAnswersEveryRow) {
    std::set<DISPID> ids;
    std::set<std::u16string> names;
    auto dispatch = DjVuCtlDispatchTable();
    // The properties, then the methods.
    ASSERT_GT(dispatch.size(), DjVuCtlProperties().size());
    for (size_t i = DjVuCtlProperties().size(); i < dispatch.size(); ++i) {
        EXPECT_NE(dispatch[i].call, nullptr);
        // Methods share these sets with the properties checked below, so a property clashing with
        // a method's DISPID or name is caught too.
        EXPECT_TRUE(ids.insert(dispatch[i].id).second) << "method DISPID twice";
        EXPECT_TRUE(names.insert(dispatch[i].name).second) << "method name twice";
    }
    size_t index = 0;
    for (const auto& row : DjVuCtlProperties()) {
        SCOPED_TRACE(NameOf(row));
        // Rows are in id order: the row at index i has id i.
        EXPECT_EQ(static_cast<size_t>(row.id), index++);
        EXPECT_TRUE(ids.insert(row.dispid).second) << "DISPID twice";
        EXPECT_TRUE(names.insert(row.name).second) << "name twice";
        std::u16string name = row.name;
        OLECHAR* names16[] = {name.data()};
        DISPID found = 0;
        // Name lookup through the dispatch table must yield the row's own DISPID.
        EXPECT_EQ(DispatchGetIDsOfNames(dispatch, names16, 1, &found), S_OK);
        EXPECT_EQ(found, row.dispid);
        auto member = std::find_if(dispatch.begin(), dispatch.end(), [&](auto& m) { return m.id == row.dispid; });
        ASSERT_NE(member, dispatch.end());
        EXPECT_EQ(member->type, row.type);
        EXPECT_NE(member->get, nullptr);
        // A dispatch put exists exactly for rows that have a put slot.
        EXPECT_EQ(member->put != nullptr, row.slots != SlotOrder::GetOnly);
    }
}

// ---- every property through its slots and through IDispatch ----

// The ways a container reaches a property: the interface's own get and put
// slots, or IDispatch::Invoke by DISPID.
enum class Path { Slots, Invoke };

// Instantiations of dispatch_detail::CallGet and CallPut for one row's members, held as plain
// function pointers that take the object as void*.
struct SlotCalls {
    HRESULT (*get)(void* object, VARIANT* result);
    HRESULT (*put)(void* object, const VARIANT& value);   // null: no put slot
};

#define SLOT_CALLS_GetPut(name) \
    {&dispatch_detail::CallGet<&IDjVuCtl::get_##name>, &dispatch_detail::CallPut<&IDjVuCtl::put_##name>}
#define SLOT_CALLS_PutGet(name) SLOT_CALLS_GetPut(name)
#define SLOT_CALLS_GetOnly(name) {&dispatch_detail::CallGet<&IDjVuCtl::get_##name>, nullptr}
#define SLOT_CALLS(name, dispid, type, slots, ...) SLOT_CALLS_##slots(name),
// Put and Get below index this array by the DjVuProperty value, so the macro's row order must
// match the enum's.
const SlotCalls kSlotCalls[] = {VELLORA_DJVUCTL_PROPERTIES(SLOT_CALLS)};
#undef SLOT_CALLS
#undef SLOT_CALLS_GetOnly
#undef SLOT_CALLS_PutGet
#undef SLOT_CALLS_GetPut

// The slot a get hands to the plug-in for the value besides the text object.
enum class Asked { Text, Real, I32, I16, Flag };

using Value = std::variant<std::monostate, const char16_t*, LONG, double>;

// One property's expected traffic: what is put, what reaches the plug-in, what the get asks and
// what it reads back.
struct RoundTrip {
    DjVuProperty property;
    DISPID dispid;             // as containers know it
    Value put;                 // nothing for a read-only property
    const char* forwardedAs;   // the plug-in name the put forwards, or null when nothing is forwarded
    std::string forwarded;     // the arguments it forwards
    const char* askedAs;       // the plug-in name the get asks by, or null when the plug-in is not asked
    Asked asked;
    const char* answer;        // what the plug-in answers, or null for no answer
    const char16_t* readBack;  // what the get returns, as text
};

// Ф in the ANSI code page 1251 and in UTF-8.
const char* kAnsi = "\xD4";
const char* kUtf8 = "\xD0\xA4";

// The recorder's argument text for a set: only one slot carries a value and the rest show null or
// 0, e.g. TextArg("yes") gives text="yes" real=0 i32=0 i16=0 flag=0.
std::string TextArg(const std::string& text) { return "text=\"" + text + "\" real=0 i32=0 i16=0 flag=0"; }
std::string RealArg(const char* real) { return std::string("text=null real=") + real + " i32=0 i16=0 flag=0"; }
std::string I32Arg(const char* i32) { return std::string("text=null real=0 i32=") + i32 + " i16=0 flag=0"; }
std::string I16Arg(const char* i16) { return std::string("text=null real=0 i32=0 i16=") + i16 + " flag=0"; }
std::string FlagArg(const char* flag) { return std::string("text=null real=0 i32=0 i16=0 flag=") + flag; }

using P = DjVuProperty;
using A = Asked;

// Text is forwarded as UTF-8 for some properties (Flags, Links, Page, HelpURL, LogoImage) and as
// ANSI for the rest. Rows with no askedAs read back the put value without asking the plug-in, and
// primed answers replace the put value. For example, PrintHighQuality put 5 forwards flag=1, but
// with the answer 2 it reads back 0. Cache put "yes" forwards "yes", asks the flag slot and reads
// TRUE. noMenu forwards Menu "NO", and Thumbnails forwards NavPane "Thumbnails," followed by its
// text.
const std::vector<RoundTrip> kRoundTrips = {
    {P::SRC, 1, u"file:///C:/a.djvu", nullptr, "", nullptr, A::Text, nullptr, u"file:///C:/a.djvu"},
    {P::Flags, 2, u"Ф", "Flags", TextArg(kUtf8), nullptr, A::Text, nullptr, u"Ф"},
    {P::Align, 3, u"Ф", "HAlign", TextArg(kAnsi), "HAlign", A::Text, kAnsi, u"Ф"},
    {P::Cache, 4, u"yes", "Cache", TextArg("yes"), "Cache", A::Flag, nullptr, u"TRUE"},
    {P::Frame, 5, u"no", "Frame", TextArg("no"), "Frame", A::Flag, nullptr, u"FALSE"},
    {P::Highlight, 6, u"Ф", "HIGHLIGHT", TextArg(kAnsi), nullptr, A::Text, nullptr, u"Ф"},
    {P::Keyboard, 8, u"NO", "Keyboard", TextArg("NO"), "Keyboard", A::Flag, nullptr, u"FALSE"},
    {P::Links, 9, u"Ф", "Links", TextArg(kUtf8), "Links", A::Flag, "0", u"FALSE"},
    {P::Logo, 10, u"false", "Logo", TextArg("false"), "Logo", A::Flag, nullptr, u"FALSE"},
    {P::Menu, 11, u"Ф", "Menu", TextArg(kAnsi), "Menu", A::Text, kAnsi, u"Ф"},
    {P::Mode, 12, u"Ф", "Mode", TextArg(kAnsi), "Mode", A::Text, kAnsi, u"Ф"},
    {P::Page, 13, u"Ф", "Page", TextArg(kUtf8), "PAGE", A::Text, kAnsi, u"Ф"},
    {P::Passive, 14, u"Ф", nullptr, "", nullptr, A::Text, nullptr, u"Ф"},
    {P::ScrollBars, 15, u"no", "ScrollBars", TextArg("no"), "ScrollBars", A::Flag, nullptr, u"FALSE"},
    {P::Rotate, 16, u"90", "Rotate", TextArg("90"), "ROTATE", A::Text, "90", u"90"},
    {P::Thumbnails, 17, u"Ф", "NavPane", TextArg(std::string("Thumbnails,") + kAnsi), nullptr, A::Text, nullptr, u"Ф"},
    {P::Toolbar, 18, u"Ф", "Toolbar", TextArg(kAnsi), nullptr, A::Text, nullptr, u"Ф"},
    {P::VAlign, 19, u"Ф", "VAlign", TextArg(kAnsi), "VAlign", A::Text, kAnsi, u"Ф"},
    {P::Zoom, 20, u"Ф", "Zoom", TextArg(kAnsi), "ZOOM", A::Text, kAnsi, u"Ф"},
    {P::noMenu, 21, u"TRUE", "Menu", TextArg("NO"), nullptr, A::Text, nullptr, u"TRUE"},
    {P::noScrollBars, 22, u"TRUE", nullptr, "", nullptr, A::Text, nullptr, u"TRUE"},
    {P::noToolbar, 23, u"TRUE", nullptr, "", nullptr, A::Text, nullptr, u"TRUE"},
    {P::NavPane, 24, u"Ф", "NavPane", TextArg(kAnsi), "NavPane", A::Text, kAnsi, u"Ф"},
    {P::MouseMode, 25, u"Ф", "MouseMode", TextArg(kAnsi), "MouseMode", A::Text, kAnsi, u"Ф"},
    {P::HAlign, 34, u"Ф", "HAlign", TextArg(kAnsi), "HAlign", A::Text, kAnsi, u"Ф"},
    {P::DisplayGamma, 35, 2.5, "DisplayGamma", RealArg("2.5"), "DisplayGamma", A::Real, nullptr, u"2.5"},
    {P::PrintGamma, 36, 1.8, "PrintGamma", RealArg("1.8"), "PrintGamma", A::Real, "2.2", u"2.2"},
    {P::PrintMatchScreen, 37, LONG{-1}, "PrintMatchScreen", FlagArg("1"), "PrintMatchScreen", A::Flag, nullptr, u"1"},
    {P::PrintHighQuality, 38, LONG{5}, "PrintHighQuality", FlagArg("1"), "PrintHighQuality", A::Flag, "2", u"0"},
    {P::MagSize, 39, LONG{7}, "MagSize", I16Arg("7"), "MagSize", A::I16, nullptr, u"7"},
    {P::MagZoom, 40, LONG{-3}, "MagZoom", I16Arg("-3"), "MagZoom", A::I16, "12", u"12"},
    {P::ZoomFast, 41, LONG{-1}, "ZoomFast", FlagArg("0"), "ZoomFast", A::Flag, nullptr, u"0"},
    {P::HyperlinkSimpleBorder, 42, LONG{2}, "HyperlinkSimpleBorder", FlagArg("1"), "HyperlinkSimpleBorder", A::Flag,
     nullptr, u"1"},
    {P::HyperlinkShowAllKey, 43, u"Ф", "HyperlinkShowAllKey", TextArg(kAnsi), "HyperlinkShowAllKey", A::Text, "k",
     u"k"},
    {P::ThumbnailFast, 44, LONG{1}, "ThumbnailFast", FlagArg("1"), "ThumbnailFast", A::Flag, nullptr, u"1"},
    {P::ThumbnailSmart, 45, LONG{0}, "ThumbnailSmart", FlagArg("0"), "ThumbnailSmart", A::Flag, "1", u"1"},
    {P::MaxCacheSize, 46, LONG{70000}, "MaxCacheSize", I32Arg("70000"), "MaxCacheSize", A::I32, nullptr, u"70000"},
    {P::HelpURL, 47, u"Ф", "HelpURL", TextArg(kUtf8), "HelpURL", A::Text, kAnsi, u"Ф"},
    {P::PostError, 48, LONG{0}, "PostError", FlagArg("0"), nullptr, A::Flag, nullptr, u"0"},
    {P::LogoImage, 77, u"Ф", "LogoImage", TextArg(kUtf8), "LogoImage", A::Text, kAnsi, u"Ф"},
    {P::DisplayMode, 79, u"Ф", "DisplayMode", TextArg(kAnsi), "DisplayMode", A::Text, kAnsi, u"Ф"},
    {P::ShowPosition, 81, u"Ф", "ShowPosition", TextArg(kAnsi), "ShowPosition", A::Text, "p", u"p"},
    {P::PageText, 82, {}, nullptr, "", "PageText", A::Text, kAnsi, u"Ф"},
    {P::SelectedText, 83, {}, nullptr, "", "SelectedText", A::Text, kAnsi, u"Ф"},
    {P::Layout, 84, u"Ф", "Layout", TextArg(kAnsi), "Layout", A::Text, "single", u"single"},
    {P::Prefetch, 85, u"Ф", "PREFETCH", TextArg(kAnsi), "PREFETCH", A::Text, kAnsi, u"Ф"},
    // Before the instance exists a credential waits for the creation parameters.
    {P::UserId, 87, u"Ф", nullptr, "", nullptr, A::Text, nullptr, u""},
    {P::Password, 88, u"Ф", nullptr, "", nullptr, A::Text, nullptr, u""},
};

// The recorder's line for a get. The text object is passed every time, and only the slot named by
// asked is a pointer. For example, Flag for "Cache" gives text=obj real=null i32=null i16=null
// flag=ptr.
std::string AskedLine(const char* name, Asked asked) {
    auto slot = [&](Asked which) { return asked == which ? "ptr" : "null"; };
    return std::string("djvup_GetProperty \"") + name + "\" instance=bare text=obj real=" + slot(A::Real) +
           " i32=" + slot(A::I32) + " i16=" + slot(A::I16) + " flag=" + slot(A::Flag);
}

// The key the recording plug-in is primed under: the slot kind, then the asked name. For example,
// Flag and "Links" give "flag:Links". kKeys must follow Asked's order. This is called only for
// rows with an answer, and each of those has an askedAs.
std::string AnswerKey(const RoundTrip& c) {
    static const char* const kKeys[] = {"text:", "real:", "i32:", "i16:", "flag:"};
    return kKeys[static_cast<int>(c.asked)] + std::string(c.askedAs);
}

// A control on the recording plug-in.
class ControlOnRecordingPlugin : public TempRegistry {
protected:
    // No control here: each test creates its own, so the recorder is cleared again after creation
    // where it matters.
    void SetUp() override {
        TempRegistry::SetUp();
        SetThreadAnsiCodePage(1251);
        recorder_.Clear();
    }
    void TearDown() override {
        SetThreadAnsiCodePage(0);
        TempRegistry::TearDown();
    }

    // A monostate gives the VT_EMPTY that VariantInit left.
    static VARIANT ToVariant(const Value& value) {
        VARIANT v;
        VariantInit(&v);
        if (auto text = std::get_if<const char16_t*>(&value)) {
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(*text);
        } else if (auto number = std::get_if<LONG>(&value)) {
            v.vt = VT_I4;
            v.lVal = *number;
        } else if (auto real = std::get_if<double>(&value)) {
            v.vt = VT_R8;
            v.dblVal = *real;
        }
        return v;
    }

    // Invoke sends the put by DISPID as a container would. The slot path first converts the value
    // to the row's declared type, e.g. LONG 7 to VT_I2 for MagSize, and then calls the put slot
    // directly. A failed conversion is returned without calling the slot, and a row with no put
    // slot gives E_NOTIMPL.
    static HRESULT Put(CDjVuCtl* control, Path path, DjVuProperty property, DISPID id, const Value& value) {
        VARIANT v = ToVariant(value);
        HRESULT hr;
        if (path == Path::Invoke) {
            DISPID named = DISPID_PROPERTYPUT;
            DISPPARAMS params{&v, &named, 1, 1};
            hr = control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
        } else {
            const SlotCalls& calls = kSlotCalls[static_cast<size_t>(property)];
            VARIANT typed;
            VariantInit(&typed);
            hr = VariantChangeType(&typed, &v, 0, PropertyOf(property).type);
            if (SUCCEEDED(hr)) hr = calls.put ? calls.put(static_cast<IDjVuCtl*>(control), typed) : E_NOTIMPL;
            VariantClear(&typed);
        }
        // v is cleared on both paths; typed was cleared on its own because the conversion made a
        // separate value.
        VariantClear(&v);
        return hr;
    }

    // The result of a get, as text; "(failed)" when it fails.
    static std::u16string Get(CDjVuCtl* control, Path path, DjVuProperty property, DISPID id) {
        VARIANT result;
        VariantInit(&result);
        HRESULT hr;
        if (path == Path::Invoke) {
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            hr = control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        } else {
            // The slot path calls the row's get directly, with result as its out value.
            hr = kSlotCalls[static_cast<size_t>(property)].get(static_cast<IDjVuCtl*>(control), &result);
        }
        return ResultText(hr, result);
    }

    // Built in declaration order; library_ needs environment_.
    Recorder recorder_{"full"};
    TestPluginEnvironment environment_{BesidePlugin("full")};
    PluginLibrary library_{environment_};
};

// A property added to the table fails here until it has exactly one RoundTrip. Each case's literal
// DISPID must also match the table's.
TEST_F(ControlOnRecordingPlugin, EveryRowHasOneRoundTripUnderItsFixedDispid) {
    for (const auto& row : DjVuCtlProperties()) {
        auto cases = std::count_if(kRoundTrips.begin(), kRoundTrips.end(),
                                   [&](const RoundTrip& c) { return c.property == row.id; });
        EXPECT_EQ(cases, 1) << NameOf(row);
    }
    for (const auto& c : kRoundTrips) EXPECT_EQ(DispidOf(c.property), c.dispid) << NameOf(PropertyOf(c.property));
}

TEST_F(ControlOnRecordingPlugin, EveryPropertyRoundTripsThroughSlotsAndInvoke) {
    ASSERT_TRUE(recorder_.Loaded());
    for (Path path : {Path::Slots, Path::Invoke}) {
        for (const auto& c : kRoundTrips) {
            SCOPED_TRACE(NameOf(PropertyOf(c.property)) + (path == Path::Slots ? " through its slots" : " through Invoke"));
            // A fresh control per case keeps earlier puts out of later reads. Clearing after
            // construction limits the compared lines to this case.
            auto* control = new CDjVuCtl(library_);
            recorder_.Clear();
            if (std::holds_alternative<std::monostate>(c.put)) {
                // A read-only property has no put, and Invoke says so.
                EXPECT_EQ(Put(control, Path::Invoke, c.property, c.dispid, Value(u"x")), DISP_E_MEMBERNOTFOUND);
            } else {
                EXPECT_EQ(Put(control, path, c.property, c.dispid, c.put), S_OK);
            }
            std::vector<std::string> forwarded;
            if (c.forwardedAs)
                forwarded.push_back(std::string("djvup_SetProperty \"") + c.forwardedAs + "\" instance=bare " + c.forwarded);
            // An empty expected list checks that the put forwarded nothing.
            EXPECT_EQ(recorder_.Lines("djvup_SetProperty"), forwarded);

            // Primed before the get; rows without an answer leave the plug-in unprimed.
            if (c.answer) recorder_.Answer(AnswerKey(c), c.answer);
            EXPECT_EQ(Get(control, path, c.property, c.dispid), c.readBack);
            std::vector<std::string> asked;
            if (c.askedAs) asked.push_back(AskedLine(c.askedAs, c.asked));
            // An empty list checks that the get did not ask the plug-in.
            EXPECT_EQ(recorder_.Lines("djvup_GetProperty"), asked);
            control->Release();
        }
    }
}

// ---- creation parameters ----

std::string Ansi(const char* rest) { return std::string(kAnsi) + rest; }
std::string Utf8(const char* rest) { return std::string(kUtf8) + rest; }

TEST_F(ControlOnRecordingPlugin, CreationParametersInTheirOrderAndForm) {
    auto* control = new CDjVuCtl(library_);
    // Before any put the control already supplies seven defaults, in this order.
    EXPECT_EQ(control->TakeCreationParameters(),
              (CreationParameters{{"SCROLLBARS", "TRUE"}, {"CACHE", "FALSE"}, {"FRAME", "TRUE"}, {"KEYBOARD", "TRUE"},
                                  {"LINKS", "TRUE"}, {"LOGO", "TRUE"}, {"POSTERROR", "TRUE"}}));

    // Each setting a value of its own, so that no parameter can carry another's.
    const std::pair<DjVuProperty, Value> puts[] = {
        {P::ScrollBars, u"no"},    {P::Cache, u"yes"},        {P::Frame, u"FALSE"},     {P::Keyboard, u"0"},
        {P::Links, u"No"},         {P::Logo, u"false"},       {P::PostError, LONG{0}},  {P::Mode, u"Ф8"},
        {P::Page, u"Ф9"},          {P::Highlight, u"Ф10"},    {P::Zoom, u"Ф11"},        {P::Rotate, u"Ф12"},
        {P::Thumbnails, u"Ф13"},   {P::Menu, u"Ф14"},         {P::Toolbar, u"Ф15"},     {P::HAlign, u"Ф16"},
        {P::VAlign, u"Ф17"},       {P::Passive, u"Ф18"},      {P::Flags, u"Ф19"},       {P::NavPane, u"Ф20"},
        {P::MouseMode, u"Ф21"},    {P::MagSize, LONG{22}},    {P::MagZoom, LONG{23}},   {P::ShowPosition, u"Ф24"},
        {P::LogoImage, u"Ф25"},    {P::Layout, u"Ф26"},       {P::Prefetch, u"Ф27"},    {P::UserId, u"Ф28"},
        {P::Password, u"Ф29"},
    };
    // Every put must succeed through Invoke before the parameters are taken.
    for (const auto& [property, value] : puts)
        ASSERT_EQ(Put(control, Path::Invoke, property, DispidOf(property), value), S_OK) << NameOf(PropertyOf(property));
    const CreationParameters every = {
        {"SCROLLBARS", "FALSE"}, {"CACHE", "TRUE"},          {"FRAME", "FALSE"},        {"KEYBOARD", "TRUE"},
        {"LINKS", "FALSE"},      {"LOGO", "FALSE"},          {"POSTERROR", "FALSE"},    {"MODE", Ansi("8")},
        {"PAGE", Utf8("9")},     {"HIGHLIGHT", Ansi("10")},  {"ZOOM", Ansi("11")},      {"ROTATE", Ansi("12")},
        {"THUMBNAILS", Ansi("13")}, {"MENU", Ansi("14")},    {"TOOLBAR", Ansi("15")},   {"HALIGN", Ansi("16")},
        {"VALIGN", Ansi("17")},  {"PASSIVE", Ansi("18")},    {"FLAGS", Utf8("19")},     {"NAVPANE", Ansi("20")},
        {"MOUSEMODE", Ansi("21")}, {"MAGSIZE", "22"},        {"MAGZOOM", "23"},         {"SHOWPOSITION", Ansi("24")},
        {"LOGOIMAGE", Utf8("25")}, {"LAYOUT", Ansi("26")},   {"PREFETCH", Ansi("27")},  {"USERID", Ansi("28")},
        {"PASSWORD", Ansi("29")},
    };
    // The result has upper-case names in the control's own order, not the order of the puts. Text
    // is ANSI or UTF-8 depending on the parameter, as PAGE, FLAGS and LOGOIMAGE show. Flag words
    // become TRUE or FALSE, and Keyboard "0" still gives TRUE.
    EXPECT_EQ(control->TakeCreationParameters(), every);
    // The credentials are passed once.
    EXPECT_EQ(control->TakeCreationParameters(), CreationParameters(every.begin(), every.end() - 2));
    // Numbers not greater than zero are left out.
    ASSERT_EQ(Put(control, Path::Invoke, P::MagSize, 39, LONG{0}), S_OK);
    ASSERT_EQ(Put(control, Path::Invoke, P::MagZoom, 40, LONG{-1}), S_OK);
    auto parameters = control->TakeCreationParameters();
    // MagSize 0 and MagZoom -1 both drop their entries.
    EXPECT_EQ(std::count_if(parameters.begin(), parameters.end(),
                            [](auto& p) { return p.first == "MAGSIZE" || p.first == "MAGZOOM"; }),
              0);
    control->Release();
}

// ---- the persisted property map ----

TEST(PropertyMap, TheExtentThenEverySavedPropertyInItsOrderWithItsStoredType) {
    struct Entry {
        const char16_t* name;
        DISPID id;   // -1 for the extent
        VARTYPE type;
    };
    // Two extent entries come first, then the saved properties. SRC and imageURL both map to
    // DISPID 1. MagSize and MagZoom are stored as VT_I2, PostError as VT_I4, and the rest as text.
    const Entry expected[] = {
        {u"_cx", -1, VT_UI4},          {u"_cy", -1, VT_UI4},         {u"SRC", 1, VT_BSTR},
        {u"imageURL", 1, VT_BSTR},     {u"Flags", 2, VT_BSTR},       {u"Align", 3, VT_BSTR},
        {u"Cache", 4, VT_BSTR},        {u"Frame", 5, VT_BSTR},       {u"Highlight", 6, VT_BSTR},
        {u"Keyboard", 8, VT_BSTR},     {u"Links", 9, VT_BSTR},       {u"Logo", 10, VT_BSTR},
        {u"Menu", 11, VT_BSTR},        {u"Mode", 12, VT_BSTR},       {u"Page", 13, VT_BSTR},
        {u"Passive", 14, VT_BSTR},     {u"ScrollBars", 15, VT_BSTR}, {u"Rotate", 16, VT_BSTR},
        {u"Thumbnails", 17, VT_BSTR},  {u"Toolbar", 18, VT_BSTR},    {u"VAlign", 19, VT_BSTR},
        {u"Zoom", 20, VT_BSTR},        {u"noMenu", 21, VT_BSTR},     {u"noScrollBars", 22, VT_BSTR},
        {u"noToolbar", 23, VT_BSTR},   {u"NavPane", 24, VT_BSTR},    {u"MouseMode", 25, VT_BSTR},
        {u"HAlign", 34, VT_BSTR},      {u"MagSize", 39, VT_I2},      {u"MagZoom", 40, VT_I2},
        {u"PostError", 48, VT_I4},     {u"LogoImage", 77, VT_BSTR},  {u"DisplayMode", 79, VT_BSTR},
        {u"ShowPosition", 81, VT_BSTR}, {u"Layout", 84, VT_BSTR},    {u"Prefetch", 85, VT_BSTR},
        {u"UserId", 87, VT_BSTR},      {u"Password", 88, VT_BSTR},
    };
    auto map = DjVuCtlPropertyMap();
    ASSERT_EQ(map.size(), std::size(expected));
    for (size_t i = 0; i < map.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(map[i].name), expected[i].name);
        // Extent entries carry no property and are compared as -1.
        EXPECT_EQ(map[i].property ? map[i].property->dispid : -1, expected[i].id);
        EXPECT_EQ(map[i].type, expected[i].type);
    }
    EXPECT_EQ(map[0].value, MapValue::ExtentWidth);
    EXPECT_EQ(map[1].value, MapValue::ExtentHeight);
    // Every entry after the extent holds a property's value.
    EXPECT_TRUE(std::all_of(map.begin() + 2, map.end(), [](auto& e) { return e.value == MapValue::Property; }));
}

}  // namespace
