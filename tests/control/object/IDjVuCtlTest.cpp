// IDjVuCtl as a container written in C meets it: an interface pointer is a
// pointer to a table of functions, each taking the interface pointer first,
// and every member sits in its fixed slot.
#include <gtest/gtest.h>

#include <string>

#include "control/object/CDjVuCtl.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/control/object/ResultText.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

using InvokeSlot = HRESULT (*)(IDjVuCtl*, DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);

// Reads the object's first pointer-sized field as a pointer to its table of function pointers and
// casts entry index to the signature F, so a call goes exactly where a C caller's would. A wrong F
// or index is not caught by the compiler.
template <class F>
F Slot(IDjVuCtl* object, int index) {
    return reinterpret_cast<F>((*reinterpret_cast<void***>(object))[index]);
}

// The control's plug-in cannot be loaded, so every get answers from what the
// puts stored and each slot's effect can be seen.
class IDjVuCtlSlots : public TempRegistry {
protected:
    // The base fixture's SetUp runs before the control is made, and its TearDown after the
    // control's reference is dropped, so the control's whole life falls inside it.
    void SetUp() override {
        TempRegistry::SetUp();
        // The new control starts with one reference, which TearDown's Release gives back; the
        // first test relies on this, seeing AddRef answer 2.
        control_ = new CDjVuCtl(library_);
        // Converting to IDjVuCtl* may move the pointer to that base's subobject, so every slot is
        // read and called through object_ rather than control_.
        object_ = control_;
    }
    void TearDown() override {
        control_->Release();
        TempRegistry::TearDown();
    }
    // A property get by DISPID through the Invoke slot, as text.
    std::u16string GetThroughInvoke(DISPID id) {
        // VariantInit leaves the result empty, so ResultText can clear it whatever Invoke did.
        VARIANT result;
        VariantInit(&result);
        // A property get takes no arguments: no argument array and zero counts.
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // Slot 6 is Invoke, after the three IUnknown slots and GetTypeInfoCount, GetTypeInfo and
        // GetIDsOfNames. It is called with GUID_NULL, locale 0, and no exception info or argument
        // error index.
        HRESULT hr = Slot<InvokeSlot>(object_, 6)(object_, id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                                  nullptr, nullptr);
        return ResultText(hr, result);
    }

    // Declared before library_, so it is constructed first and is ready when library_ is built
    // from it.
    TestPluginEnvironment environment_{BesidePlugin("missing_variant")};
    PluginLibrary library_{environment_};
    // control_ is the owning pointer used for Release and Settings; object_ is the interface view
    // the slots are read from.
    CDjVuCtl* control_ = nullptr;
    IDjVuCtl* object_ = nullptr;
};

// Slots 0 to 2 are the IUnknown members and slots 3 and 5 the IDispatch ones; slot 4 is not
// called.
TEST_F(IDjVuCtlSlots, UnknownAndDispatchComeFirst) {
    // The counts are checked exactly: SetUp left one reference, so AddRef answers 2 and the
    // matching Release answers 1.
    EXPECT_EQ(Slot<ULONG (*)(IDjVuCtl*)>(object_, 1)(object_), 2u);   // AddRef
    EXPECT_EQ(Slot<ULONG (*)(IDjVuCtl*)>(object_, 2)(object_), 1u);   // Release
    void* found = nullptr;
    // Asking for IID_IDjVuCtl must hand back the very same interface pointer.
    EXPECT_EQ(Slot<HRESULT (*)(IDjVuCtl*, const IID&, void**)>(object_, 0)(object_, IID_IDjVuCtl, &found), S_OK);
    EXPECT_EQ(found, object_);
    // Gives back the reference QueryInterface added, so TearDown's Release stays the last one.
    object_->Release();
    // Starts at 7 so the test sees the slot actually write 1.
    UINT count = 7;
    EXPECT_EQ(Slot<HRESULT (*)(IDjVuCtl*, UINT*)>(object_, 3)(object_, &count), S_OK);   // GetTypeInfoCount
    EXPECT_EQ(count, 1u);
    OLECHAR name[] = u"Zoom";
    OLECHAR* names[] = {name};
    DISPID id = 0;
    using GetIDsOfNamesSlot = HRESULT (*)(IDjVuCtl*, const IID&, OLECHAR**, UINT, LCID, DISPID*);
    // The name maps to DISPID 20, the same id the text cases below use for the zoom property.
    EXPECT_EQ(Slot<GetIDsOfNamesSlot>(object_, 5)(object_, GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 20);
}

// Each row writes through the put slot, then reads back both through Invoke by DISPID and through
// the get slot.
TEST_F(IDjVuCtlSlots, TextPropertiesSitInTheirSlots) {
    struct Case {
        int get;   // the put follows it, except for the credentials
        // Always get + 1 in these rows.
        int put;
        DISPID id;
        const char16_t* value;
        // What both reads must answer: yes and no come back as "TRUE" and "FALSE", and other text
        // comes back unchanged.
        const char16_t* readBack;
    };
    const Case cases[] = {
        {7, 8, 1, u"file:///C:/a.djvu", u"file:///C:/a.djvu"},   // SRC
        {9, 10, 2, u"flags", u"flags"},
        {11, 12, 3, u"align", u"align"},
        {13, 14, 4, u"yes", u"TRUE"},                           // Cache, clear at first
        {15, 16, 5, u"no", u"FALSE"},                           // Frame
        {17, 18, 6, u"highlight", u"highlight"},
        {19, 20, 8, u"no", u"FALSE"},                           // Keyboard
        {21, 22, 9, u"no", u"FALSE"},                           // Links
        {23, 24, 10, u"no", u"FALSE"},                          // Logo
        {25, 26, 11, u"menu", u"menu"},
        {27, 28, 12, u"mode", u"mode"},
        {29, 30, 13, u"page", u"page"},
        {31, 32, 14, u"passive", u"passive"},
        {33, 34, 15, u"no", u"FALSE"},                          // ScrollBars
        {35, 36, 16, u"rotate", u"rotate"},
        {37, 38, 17, u"thumbnails", u"thumbnails"},
        {39, 40, 18, u"toolbar", u"toolbar"},
        {41, 42, 19, u"valign", u"valign"},
        {43, 44, 20, u"zoom", u"zoom"},
        {45, 46, 21, u"yes", u"TRUE"},                          // noMenu
        {47, 48, 22, u"no", u"FALSE"},                          // noScrollBars
        {49, 50, 23, u"yes", u"TRUE"},                          // noToolbar
        {51, 52, 24, u"navpane", u"navpane"},
        {53, 54, 25, u"mousemode", u"mousemode"},
        {61, 62, 34, u"halign", u"halign"},
        {79, 80, 43, u"showallkey", u"showallkey"},
        {87, 88, 47, u"help", u"help"},
        {117, 118, 77, u"logo", u"logo"},
        {120, 121, 79, u"displaymode", u"displaymode"},
        {122, 123, 81, u"position", u"position"},
        {126, 127, 84, u"layout", u"layout"},
        {128, 129, 85, u"prefetch", u"prefetch"},
    };
    // The rows run in order on one control, so each row sees the values that earlier rows stored.
    for (const auto& c : cases) {
        Bstr value(c.value);
        // Streaming the slot number names the failing row in the message.
        ASSERT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR)>(object_, c.put)(object_, value.get()), S_OK) << c.put;
        // Confirms the put reached the same property Invoke reaches by DISPID.
        EXPECT_EQ(GetThroughInvoke(c.id), c.readBack) << c.put;
        Bstr got;
        // Out() gives the slot a place for a fresh string, and view() then compares its text.
        ASSERT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR*)>(object_, c.get)(object_, got.Out()), S_OK) << c.get;
        EXPECT_EQ(got.view(), c.readBack) << c.get;
    }
    // The read-only texts, then the credentials with their put first.
    Bstr got;
    // Only the result code is checked for these two, not their text.
    EXPECT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR*)>(object_, 124)(object_, got.Out()), S_OK);   // PageText
    EXPECT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR*)>(object_, 125)(object_, got.Out()), S_OK);   // SelectedText
    // Put slots 130 and 132 each come before their get, unlike the get-then-put order of the rows
    // above.
    Bstr user(u"user"), password(u"secret");
    ASSERT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR)>(object_, 130)(object_, user.get()), S_OK);
    ASSERT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR)>(object_, 132)(object_, password.get()), S_OK);
    // The stored credentials are seen through Settings(), because get slots 131 and 133 answer an
    // empty text even after a put.
    EXPECT_EQ(control_->Settings().userId, u"user");
    EXPECT_EQ(control_->Settings().password, u"secret");
    ASSERT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR*)>(object_, 131)(object_, got.Out()), S_OK);
    EXPECT_EQ(got.view(), u"");
    ASSERT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR*)>(object_, 133)(object_, got.Out()), S_OK);
    EXPECT_EQ(got.view(), u"");
}

// Every put goes first; the values are then read back by DISPID through Invoke and, for three of
// them, through the get slot.
TEST_F(IDjVuCtlSlots, NumberPropertiesAndMethodsSitInTheirSlots) {
    using PutReal = HRESULT (*)(IDjVuCtl*, double);
    using PutLong = HRESULT (*)(IDjVuCtl*, LONG);
    using PutShort = HRESULT (*)(IDjVuCtl*, SHORT);
    // Here the put slots are even and each get sits one below, as slot 63 does for this gamma.
    ASSERT_EQ(Slot<PutReal>(object_, 64)(object_, 1.5), S_OK);    // DisplayGamma
    ASSERT_EQ(Slot<PutReal>(object_, 66)(object_, 2.5), S_OK);    // PrintGamma
    ASSERT_EQ(Slot<PutLong>(object_, 68)(object_, -1), S_OK);     // PrintMatchScreen: any non-zero sets it
    ASSERT_EQ(Slot<PutLong>(object_, 70)(object_, 1), S_OK);      // PrintHighQuality
    ASSERT_EQ(Slot<PutShort>(object_, 72)(object_, 7), S_OK);     // MagSize
    ASSERT_EQ(Slot<PutShort>(object_, 74)(object_, 9), S_OK);     // MagZoom
    ASSERT_EQ(Slot<PutLong>(object_, 76)(object_, 1), S_OK);      // ZoomFast
    ASSERT_EQ(Slot<PutLong>(object_, 78)(object_, 0), S_OK);      // HyperlinkSimpleBorder
    ASSERT_EQ(Slot<PutLong>(object_, 82)(object_, 1), S_OK);      // ThumbnailFast
    ASSERT_EQ(Slot<PutLong>(object_, 84)(object_, 0), S_OK);      // ThumbnailSmart
    ASSERT_EQ(Slot<PutLong>(object_, 86)(object_, 4096), S_OK);   // MaxCacheSize
    ASSERT_EQ(Slot<PutLong>(object_, 90)(object_, 0), S_OK);      // PostError
    // DISPIDs 35 to 48 in put order, skipping 43 and 47, which the previous test uses for text
    // properties.
    EXPECT_EQ(GetThroughInvoke(35), u"1.5");
    EXPECT_EQ(GetThroughInvoke(36), u"2.5");
    // The -1 written to PrintMatchScreen reads back as 1.
    EXPECT_EQ(GetThroughInvoke(37), u"1");
    EXPECT_EQ(GetThroughInvoke(38), u"1");
    EXPECT_EQ(GetThroughInvoke(39), u"7");
    EXPECT_EQ(GetThroughInvoke(40), u"9");
    EXPECT_EQ(GetThroughInvoke(41), u"1");
    EXPECT_EQ(GetThroughInvoke(42), u"0");
    EXPECT_EQ(GetThroughInvoke(44), u"1");
    EXPECT_EQ(GetThroughInvoke(45), u"0");
    EXPECT_EQ(GetThroughInvoke(46), u"4096");
    EXPECT_EQ(GetThroughInvoke(48), u"0");
    // Starts at 0, so only the slot's write can make it 9.
    SHORT magZoom = 0;
    EXPECT_EQ(Slot<HRESULT (*)(IDjVuCtl*, SHORT*)>(object_, 73)(object_, &magZoom), S_OK);
    EXPECT_EQ(magZoom, 9);
    LONG cache = 0;
    EXPECT_EQ(Slot<HRESULT (*)(IDjVuCtl*, LONG*)>(object_, 85)(object_, &cache), S_OK);
    EXPECT_EQ(cache, 4096);
    double gamma = 0;
    EXPECT_EQ(Slot<HRESULT (*)(IDjVuCtl*, double*)>(object_, 63)(object_, &gamma), S_OK);
    EXPECT_EQ(gamma, 1.5);

    // GetLastDjVuError answers the absent error text; RotateBy is a Rotate put.
    Bstr error;
    // The call succeeds and leaves the string null; IsNull tells this apart from an empty text.
    ASSERT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR*)>(object_, 116)(object_, error.Out()), S_OK);
    EXPECT_TRUE(error.IsNull());
    Bstr angle(u"270");
    // Slot 119 takes the angle as text, and DISPID 16 is the rotate property of the text cases, so
    // the put shows up there.
    ASSERT_EQ(Slot<HRESULT (*)(IDjVuCtl*, BSTR)>(object_, 119)(object_, angle.get()), S_OK);
    EXPECT_EQ(GetThroughInvoke(16), u"270");
}

}  // namespace
