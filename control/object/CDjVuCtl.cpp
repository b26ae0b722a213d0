/*
 * Wraps one plug-in instance in a COM control. The constructor registers the instance record and
 * takes a hold on the process-wide PluginLibrary, and the destructor undoes both in a fixed order.
 * Every property slot is generated from the property table and calls one generic get or put
 * template, which picks its behaviour from the row's kind while compiling. Values are mirrored in
 * settings_ and forwarded through the library's SetProperty and GetProperty entries when the
 * plug-in can be reached. Stored settings become creation parameters whenever an instance is
 * created. Changing the address while the window exists opens a document in the instance, or
 * rebuilds the instance first.
 */
#include "control/object/CDjVuCtl.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <variant>

#include "control/object/DjVuCtlTypeInfo.h"
#include "kernel/AsciiCase.h"
#include "platform/text/CodePages.h"

namespace vellora {

using namespace platform;

namespace {

// Counts control objects built and not yet destroyed: raised first in the constructor, lowered
// last in the destructor, read by LiveObjects.
std::atomic<long> g_liveObjects{0};

// A null BSTR becomes an absent Text, and a non-null empty one becomes a present empty string, so
// Hand can later give back null or an allocated empty BSTR to match.
Text FromBstr(BSTR value) {
    if (!value) return std::nullopt;
    return std::u16string(BstrView(value));
}

// Absent and present-but-empty are treated alike here, unlike in Hand.
bool IsEmpty(const Text& text) { return !text || text->empty(); }

// Hands a copy of a text to the caller; a null BSTR for an absent one.
HRESULT Hand(const Text& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An absent text answers S_OK with a null BSTR, which COM callers read as an empty string.
    if (!text) return S_OK;
    *out = BstrFrom(*text);
    // A null result from BstrFrom is reported as an allocation failure.
    return *out ? S_OK : E_OUTOFMEMORY;
}

// These are the same two words TakeCreationParameters passes for flag settings.
HRESULT HandWord(bool value, BSTR* out) { return Hand(std::u16string(value ? u"TRUE" : u"FALSE"), out); }

// Upper bound on the length AssignText accepts from the plug-in.
constexpr std::uint32_t kLongestText = 0x3FFFFFF0;

// The host side of the shared text object.
void AssignText(DjvupText* self, const char* text, std::uint32_t length) {
    // A null target is ignored rather than written.
    if (!self) return;
    // The previous buffer is freed first, so repeated assignments by the plug-in do not leak, and
    // a refused call leaves the text empty.
    std::free(self->data);
    self->data = nullptr;
    self->length = 0;
    // A length beyond what any BSTR can carry is refused before anything is
    // read or allocated; the size is reckoned wide, so it cannot wrap.
    if (!text || length > kLongestText) return;
    // One byte more than the length holds the terminator written below.
    self->data = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!self->data) return;
    std::memcpy(self->data, text, length);
    // The terminator lets the data be read as a C string, though Query reads it through length.
    self->data[length] = '\0';
    self->length = length;
}

// Only the Utf8 form uses UTF-8; every other form uses the thread's ANSI code page.
UINT CodePageOf(TextForm form) { return form == TextForm::Utf8 ? CP_UTF8 : CP_THREAD_ACP; }

// Merges several lambdas into one callable for std::visit; the guide below lets the braces deduce
// the lambda types.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// For the static_asserts of kinds that have no slots of a type.
template <DjVuProperty>
inline constexpr bool kNotATextKind = false;
// Depends on P, so the static_assert fires only in a branch that is really instantiated.
template <DjVuProperty>
inline constexpr bool kNotANumberKind = false;

}  // namespace

// Only "false" and "no", in any ASCII case, count as false; an absent text, an empty one, "0" or
// "off" all count as true.
bool TruthWord(const Text& text) {
    if (!text) return true;
    return !(kernel::EqualsIgnoreAsciiCase(*text, u"false") || kernel::EqualsIgnoreAsciiCase(*text, u"no"));
}

// Reads the live-object count kept by the constructor and destructor.
long CDjVuCtl::LiveObjects() { return g_liveObjects.load(); }

CDjVuCtl::CDjVuCtl(PluginLibrary& library, IUnknown* outer)
    : outer_(outer),
      frameHooks_([this] {
          // The hook prints only when the library loaded, exports the command entry and an
          // instance exists; otherwise it does nothing.
          if (library_.Ready() && library_.Entries().OpenDlgCommand && instance_.Exists())
              library_.Entries().OpenDlgCommand(&instance_.record, "CmdPrint");
      }),
      library_(library),
      events_(this, DIID__IDjVuCtlEvents) {
    // The record is registered before the library is acquired, and the destructor unregisters it
    // after the instance is gone.
    ++g_liveObjects;
    RegisterHostRecord(&instance_.record);
    // Remembered so the destructor tells Release whether this object ever held the library; a
    // failed Acquire must not count down the holders.
    holdsLibrary_ = library_.Acquire();
}

// The order matters: the instance is destroyed through the library while it is still held, and the
// library is released only after the instance and streams are gone.
CDjVuCtl::~CDjVuCtl() {
    // Destroy needs the library's entry points, so it runs before Release below.
    instance_.Destroy(library_);
    // From here on a late call of the plug-in finds no control.
    UnregisterHostRecord(&instance_.record);
    streams_.Clear();
    events_.DisconnectAll();
    // Passes false, false: a control's end never permits unload by itself.
    library_.Release(false, false, holdsLibrary_);
    frameHooks_.Restore();
    inPlaceSite_.Reset();
    clientSite_.Reset();
    // The user data is zeroed before DestroyWindow, so messages sent during destruction find no
    // control pointer.
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    --g_liveObjects;
}

// ---- IUnknown, IDispatch, connection points ----

HRESULT CDjVuCtl::QueryInterface(const IID& iid, void** object) {
    // Aggregated, every query goes to the outer object, so the aggregate keeps one identity.
    if (outer_) return outer_->QueryInterface(iid, object);
    return InnerQueryInterface(iid, object);
}

HRESULT CDjVuCtl::InnerQueryInterface(const IID& iid, void** object) {
    // The out pointer is cleared before any lookup, so a failed query leaves null as COM requires.
    if (!object) return E_POINTER;
    *object = nullptr;
    // Aggregated, the control's own IUnknown is the inner one.
    if (outer_ && iid == IID_IUnknown) {
        *object = &inner_;
        inner_.AddRef();
        return S_OK;
    }
    // The interfaces answered, in the order they are looked up: where two
    // parts could answer (IOleWindow, IPersist), the first one listed does.
    struct Answer {
        const IID& iid;
        IUnknown* (*part)(CDjVuCtl*);
    };
    // Capture-less lambdas decay to plain function pointers, so the table is a static array built
    // once. Unaggregated, IID_IUnknown resolves to the IDjVuCtl part.
    static const Answer kAnswers[] = {
        {IID_IUnknown, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IDjVuCtl*>(c); }},
        {IID_IDjVuCtl, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IDjVuCtl*>(c); }},
        {IID_IDispatch, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IDjVuCtl*>(c); }},
        {IID_IViewObjectEx, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IViewObjectEx*>(c); }},
        {IID_IViewObject2, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IViewObjectEx*>(c); }},
        {IID_IViewObject, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IViewObjectEx*>(c); }},
        {IID_IOleInPlaceObjectWindowless,
         [](CDjVuCtl* c) -> IUnknown* { return static_cast<IOleInPlaceObjectWindowless*>(c); }},
        {IID_IOleInPlaceObject, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IOleInPlaceObjectWindowless*>(c); }},
        {IID_IOleWindow, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IOleInPlaceObjectWindowless*>(c); }},
        {IID_IOleInPlaceActiveObject, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IOleInPlaceActiveObject*>(c); }},
        {IID_IOleControl, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IOleControl*>(c); }},
        {IID_IOleObject, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IOleObject*>(c); }},
        {IID_IPersistStreamInit, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IPersistStreamInit*>(c); }},
        {IID_IPersist, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IPersistStreamInit*>(c); }},
        {IID_ISpecifyPropertyPages, [](CDjVuCtl* c) -> IUnknown* { return static_cast<ISpecifyPropertyPages*>(c); }},
        {IID_IQuickActivate, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IQuickActivate*>(c); }},
        {IID_IPersistStorage, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IPersistStorage*>(c); }},
        {IID_IDataObject, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IDataObject*>(c); }},
        {IID_IProvideClassInfo, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IProvideClassInfo2*>(c); }},
        {IID_IProvideClassInfo2, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IProvideClassInfo2*>(c); }},
        {IID_IPersistPropertyBag, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IPersistPropertyBag*>(c); }},
        {IID_IObjectSafety, [](CDjVuCtl* c) -> IUnknown* { return static_cast<IObjectSafety*>(c); }},
        {IID_IConnectionPointContainer,
         [](CDjVuCtl* c) -> IUnknown* { return static_cast<IConnectionPointContainer*>(c); }},
    };
    // The search is linear and the first matching row wins.
    for (const Answer& answer : kAnswers) {
        if (iid == answer.iid) {
            IUnknown* part = answer.part(this);
            // This AddRef goes through the delegating AddRef, so when aggregated the reference is
            // counted on the outer object.
            part->AddRef();
            *object = part;
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

// Aggregated, references are counted by the outer object only; refs_ is then moved only through
// the inner IUnknown.
ULONG CDjVuCtl::AddRef() { return outer_ ? outer_->AddRef() : InnerAddRef(); }

ULONG CDjVuCtl::Release() { return outer_ ? outer_->Release() : InnerRelease(); }

ULONG CDjVuCtl::InnerRelease() {
    // The count is copied to a local before a possible delete, so the return does not read freed
    // memory.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// The inner IUnknown always reaches the inner methods, never the outer object.
HRESULT CDjVuCtl::Inner::QueryInterface(const IID& iid, void** object) {
    return owner_->InnerQueryInterface(iid, object);
}
ULONG CDjVuCtl::Inner::AddRef() { return owner_->InnerAddRef(); }
ULONG CDjVuCtl::Inner::Release() { return owner_->InnerRelease(); }

HRESULT CDjVuCtl::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT CDjVuCtl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    // Only index 0 exists, matching the count of one above.
    if (index != 0) return DISP_E_BADINDEX;
    return DjVuCtlInterfaceTypeInfo(info);
}

HRESULT CDjVuCtl::GetIDsOfNames(const IID&, OLECHAR** names, UINT count, LCID, DISPID* ids) {
    // The locale and the reserved IID are ignored; names resolve through the shared dispatch
    // table.
    return DispatchGetIDsOfNames(DjVuCtlDispatchTable(), names, count, ids);
}

HRESULT CDjVuCtl::Invoke(DISPID member, const IID&, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO*, UINT* argError) {
    return DispatchInvoke(DjVuCtlDispatchTable(), static_cast<IDjVuCtl*>(this), member, flags, params, result,
                          argError);
}

HRESULT CDjVuCtl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    // The control offers a single connection point, the event source.
    return CreateConnectionPointEnumerator({&events_}, points);
}

HRESULT CDjVuCtl::FindConnectionPoint(const IID& iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    // Any interface other than the event interface has no connection point.
    if (iid != DIID__IDjVuCtlEvents) return CONNECT_E_NOCONNECTION;
    *point = &events_;
    events_.AddRef();
    return S_OK;
}

// ---- forwarding ----

bool CDjVuCtl::CanForward() const { return library_.Module() != nullptr && library_.Entries().SetProperty; }

// The text is converted before CanForward is checked, so a failed conversion reports E_OUTOFMEMORY
// even with no plug-in. Without a plug-in the call still succeeds, and the value lives only in
// settings_.
HRESULT CDjVuCtl::Forward(const char* name, const Text& value, TextForm form) {
    std::optional<std::string> narrow;
    if (value) {
        narrow = ToNarrow(CodePageOf(form), *value);
        if (!narrow) return E_OUTOFMEMORY;
    }
    if (!CanForward()) return S_OK;
    // An absent text is passed as a null pointer and the number arguments as zeros.
    library_.Entries().SetProperty(&instance_.record, name, narrow ? narrow->c_str() : nullptr, 0, 0, 0, 0);
    return S_OK;
}

void CDjVuCtl::ForwardNumber(const char* name, double real, std::int32_t i32, std::int16_t i16, std::uint32_t flag) {
    // Callers fill only the slot for their type; the other slots stay zero.
    if (CanForward()) library_.Entries().SetProperty(&instance_.record, name, nullptr, real, i32, i16, flag);
}

// Answers nullopt when the plug-in cannot be asked, and otherwise a string, empty when the plug-in
// set no text. The number pointers go straight to the plug-in, so it writes into the caller's
// mirrors.
std::optional<std::u16string> CDjVuCtl::Query(const char* name, double* real, std::int32_t* i32, std::int16_t* i16,
                                              std::uint8_t* flag) {
    if (library_.Module() == nullptr || !library_.Entries().GetProperty) return std::nullopt;
    // The plug-in fills the text through AssignText, so the buffer comes from malloc and std::free
    // below is the matching release.
    DjvupText text{nullptr, 0, &AssignText};
    library_.Entries().GetProperty(&instance_.record, name, &text, real, i32, i16, flag);
    std::u16string wide;
    // The reply is always read in the ANSI code page, whatever the row's form; a failed conversion
    // gives an empty string.
    if (text.data) wide = ToWide(CP_THREAD_ACP, std::string_view(text.data, text.length)).value_or(std::u16string());
    std::free(text.data);
    return wide;
}

// ---- the behaviour kinds ----

HRESULT CDjVuCtl::GetFlag(std::uint8_t& flag, const char* name, BSTR* value) {
    if (!value) return E_POINTER;
    // When the plug-in cannot be asked, the stored flag is left as it was and is reported.
    Query(name, nullptr, nullptr, nullptr, &flag);
    return HandWord(flag != 0, value);
}

HRESULT CDjVuCtl::GetTextQueried(Text& stored, const char* name, BSTR* value) {
    if (!value) return E_POINTER;
    // An answer replaces the stored text, so later reads without a plug-in repeat the last answer.
    if (auto answer = Query(name)) stored = std::move(*answer);
    return Hand(stored, value);
}

HRESULT CDjVuCtl::GetLive(const char* name, const Text& stored, BSTR* value) {
    if (!value) return E_POINTER;
    // A plug-in that cannot be asked leaves the stored text as the answer.
    auto answer = Query(name);
    // Unlike GetTextQueried, the stored text is never updated from the answer.
    return Hand(answer ? Text(std::move(*answer)) : stored, value);
}

HRESULT CDjVuCtl::PutCredential(Text& stored, const char* name, TextForm form, BSTR value) {
    // With a live instance the value goes to the plug-in and is not stored. Without one it waits
    // in settings_ until TakeCreationParameters passes it once and clears it.
    if (instance_.Exists()) {
        HRESULT hr = Forward(name, FromBstr(value), form);
        settings_.credentialsSupplied = true;
        return hr;
    }
    stored = FromBstr(value);
    return S_OK;
}

// ---- properties, as the property table says ----

template <class T, DjVuProperty P>
T& CDjVuCtl::Setting() {
    // Evaluated while compiling: a row naming a setting of another type
    // does not compile.
    constexpr auto field = std::get<T ControlSettings::*>(PropertyOf(P).setting);
    // Applies the member pointer chosen from the row to this control's settings.
    return settings_.*field;
}

// The kind of the row selects the branch while compiling, so each slot carries only its own code.
// Text slots (BSTR) and number slots take separate branches.
template <DjVuProperty P, class V>
HRESULT CDjVuCtl::GetProperty(V* value) {
    using enum PropertyKind;
    constexpr const PropertyRow& row = PropertyOf(P);
    constexpr PropertyKind kind = row.kind;
    // The null check comes after the constexpr row, so a bad row fails to compile even for a null
    // argument.
    if (!value) return E_POINTER;
    if constexpr (std::is_same_v<V, BSTR>) {
        if constexpr (kind == Address || kind == StoredText || kind == KeptText || kind == ThumbnailsText)
            return Hand(Setting<Text, P>(), value);
        else if constexpr (kind == FlagWithQuery)
            return GetFlag(Setting<std::uint8_t, P>(), row.getName, value);
        else if constexpr (kind == TextWithQuery || kind == MenuText)
            return GetTextQueried(Setting<Text, P>(), row.getName, value);
        else if constexpr (kind == LiveText)
            return GetLive(row.getName, Setting<Text, P>(), value);
        else if constexpr (kind == PluginText)
            return GetLive(row.getName, Text(std::u16string()), value);
        else if constexpr (kind == Credential)
            return Hand(std::u16string(), value);   // credentials cannot be read back
        else if constexpr (kind == InverseMenu || kind == InverseFlag)
            return HandWord(Setting<std::uint8_t, P>() == 0, value);
        else if constexpr (kind == InverseText)
            return HandWord(!TruthWord(Setting<Text, P>()), value);
        else
            static_assert(kNotATextKind<P>, "this kind has no text slots");
    } else {
        if constexpr (kind == Number) {
            // The plug-in writes into the mirror; when it cannot be asked, the last stored value
            // is reported.
            V& mirror = Setting<V, P>();
            if constexpr (std::is_same_v<V, double>)
                Query(row.getName, &mirror);
            else if constexpr (std::is_same_v<V, std::int32_t>)
                Query(row.getName, nullptr, &mirror);
            else
                Query(row.getName, nullptr, nullptr, &mirror);
            *value = mirror;
        } else if constexpr (kind == FlagNumber || kind == FlagNumberNonZero || kind == FlagNumberExactlyOne) {
            std::uint8_t& flag = Setting<std::uint8_t, P>();
            // A flag the plug-in leaves unanswered keeps its stored value.
            Query(row.getName, nullptr, nullptr, nullptr, &flag);
            *value = kind == FlagNumberExactlyOne ? (flag == 1 ? 1 : 0) : flag;
        } else if constexpr (kind == StoredFlagNumber) {
            *value = Setting<std::uint8_t, P>();
        } else {
            static_assert(kNotANumberKind<P>, "this kind has no number slots");
        }
        return S_OK;
    }
}

template <DjVuProperty P, class V>
HRESULT CDjVuCtl::PutProperty(V value) {
    using enum PropertyKind;
    constexpr const PropertyRow& row = PropertyOf(P);
    constexpr PropertyKind kind = row.kind;
    if constexpr (std::is_same_v<V, BSTR>) {
        if constexpr (kind == Address) {
            return PutAddress(value);
        } else if constexpr (kind == FlagWithQuery) {
            // Checked while compiling: a forwarding kind must name a put property and a text form.
            static_assert(row.putName && row.form != TextForm::NoText);
            Text text = FromBstr(value);
            Setting<std::uint8_t, P>() = TruthWord(text) ? 1 : 0;
            return Forward(row.putName, text, row.form);
        } else if constexpr (kind == TextWithQuery || kind == MenuText || kind == StoredText || kind == LiveText) {
            static_assert(row.putName && row.form != TextForm::NoText);
            // MenuText also sets the menu flag from the word, so "no" clears it and any other word
            // sets it.
            if constexpr (kind == MenuText) settings_.menuFlag = TruthWord(FromBstr(value)) ? 1 : 0;
            Text& stored = Setting<Text, P>();
            stored = FromBstr(value);
            return Forward(row.putName, stored, row.form);
        } else if constexpr (kind == ThumbnailsText) {
            static_assert(row.putName && row.form != TextForm::NoText);
            Text& stored = Setting<Text, P>();
            stored = FromBstr(value);
            // The stored text keeps no prefix; an absent value forwards just "Thumbnails,".
            return Forward(row.putName, u"Thumbnails," + stored.value_or(u""), row.form);
        } else if constexpr (kind == KeptText) {
            // SysStringLen of a null BSTR is 0, so both null and empty keep the previous text.
            if (SysStringLen(value) == 0) return S_OK;   // empty or absent keeps the previous text
            Setting<Text, P>() = FromBstr(value);
            return S_OK;
        } else if constexpr (kind == Credential) {
            static_assert(row.putName && row.form != TextForm::NoText);
            return PutCredential(Setting<Text, P>(), row.putName, row.form, value);
        } else if constexpr (kind == InverseMenu) {
            if (SysStringLen(value) == 0) return S_OK;
            // For example, "TRUE" stores 0 here and puts "NO" through the Menu property.
            bool noMenu = TruthWord(FromBstr(value));
            Setting<std::uint8_t, P>() = noMenu ? 0 : 1;
            Bstr word(noMenu ? u"NO" : u"YES");
            return PutProperty<DjVuProperty::Menu>(word.get());
        } else if constexpr (kind == InverseFlag) {
            if (SysStringLen(value) == 0) return S_OK;
            // Stored only and never forwarded; "no" or "false" store 1, other words 0.
            Setting<std::uint8_t, P>() = TruthWord(FromBstr(value)) ? 0 : 1;
            return S_OK;
        } else if constexpr (kind == InverseText) {
            // An empty or null value leaves the stored text unchanged.
            if (SysStringLen(value) == 0) return S_OK;
            // A true value leaves a false word behind, so that the next
            // instance is created without it; a false one makes the text absent.
            if (TruthWord(FromBstr(value)))
                Setting<Text, P>() = std::u16string(u"FALSE");
            else
                Setting<Text, P>().reset();
            return S_OK;
        } else {
            static_assert(kNotATextKind<P>, "this kind has no text slots");
        }
    } else {
        if constexpr (kind == Number) {
            // The mirror is updated before forwarding, so it holds the value even without a
            // plug-in.
            Setting<V, P>() = value;
            if constexpr (std::is_same_v<V, double>)
                ForwardNumber(row.putName, value, 0, 0, 0);
            else if constexpr (std::is_same_v<V, std::int32_t>)
                ForwardNumber(row.putName, 0, value, 0, 0);
            else
                ForwardNumber(row.putName, 0, 0, value, 0);
        } else if constexpr (kind == FlagNumber || kind == FlagNumberNonZero || kind == FlagNumberExactlyOne ||
                             kind == StoredFlagNumber) {
            // Only these two read -1, the automation true value, as set.
            constexpr bool anyNonZero = kind == FlagNumberNonZero || kind == StoredFlagNumber;
            std::uint8_t& flag = Setting<std::uint8_t, P>();
            // For example, -1 gives 1 for the two any-non-zero kinds and 0 for the others, while 2
            // gives 1 for all.
            flag = (anyNonZero ? value != 0 : value > 0) ? 1 : 0;
            ForwardNumber(row.putName, 0, 0, 0, flag);
        } else {
            static_assert(kNotANumberKind<P>, "this kind has no number slots");
        }
        return S_OK;
    }
}

// Every slot is one call of the generic get or put.
#define VELLORA_SLOT_BODIES_GetPut(name, type)                                                      \
    HRESULT CDjVuCtl::get_##name(type* value) { return GetProperty<DjVuProperty::name>(value); } \
    HRESULT CDjVuCtl::put_##name(type value) { return PutProperty<DjVuProperty::name>(value); }
// Both orders of get and put generate the same pair of bodies.
#define VELLORA_SLOT_BODIES_PutGet(name, type) VELLORA_SLOT_BODIES_GetPut(name, type)
// A read-only row gets no put body.
#define VELLORA_SLOT_BODIES_GetOnly(name, type) \
    HRESULT CDjVuCtl::get_##name(type* value) { return GetProperty<DjVuProperty::name>(value); }
// The slots token of each row picks which body macro expands.
#define VELLORA_PROPERTY_SLOT_BODIES(name, dispid, type, slots, ...) VELLORA_SLOT_BODIES_##slots(name, type)
// Expands one slot body, or a get and put pair, for every row of the property table.
VELLORA_DJVUCTL_PROPERTIES(VELLORA_PROPERTY_SLOT_BODIES)
#undef VELLORA_PROPERTY_SLOT_BODIES
#undef VELLORA_SLOT_BODIES_GetOnly
#undef VELLORA_SLOT_BODIES_PutGet
#undef VELLORA_SLOT_BODIES_GetPut

HRESULT CDjVuCtl::PutAddress(BSTR value) {
    // Read before any setting changes, because the later steps depend on the state before the put.
    bool windowExists = WindowExists();
    // An earlier address means a live document that must be replaced, not just opened.
    bool hadAddress = !IsEmpty(settings_.address);
    // Inside a web page a relative address is taken from the page's;
    // outside one the address is used as given. An empty address stays
    // empty, so that it still clears the document in a page.
    settings_.address = FromBstr(value);
    if (!IsEmpty(settings_.address)) settings_.address = ResolveAgainstPage(*settings_.address);
    // Page, layout and prefetch are cleared and rotation reset to "0", so a new document does not
    // inherit the previous one's view.
    settings_.page = std::u16string();
    settings_.rotate = std::u16string(u"0");
    settings_.layout = std::u16string();
    settings_.prefetch = std::u16string();
    // An empty address rebuilds an instance without parameters and answers S_FALSE.
    if (IsEmpty(settings_.address)) {
        if (windowExists) RecreateEmptyInstance();
        return S_FALSE;
    }
    // Without a window the address is only stored; CreatePluginInstance opens it later.
    if (windowExists) {
        // Replacing rebuilds the whole instance, while opening streams into the existing one.
        if (hadAddress)
            ReplaceDocument();
        else
            OpenDocument(*settings_.address);
    }
    return S_OK;
}

// ---- window and instance ----

CreationParameters CDjVuCtl::TakeCreationParameters() {
    // Walks the rows in CreationOrder. Flags always give "TRUE" or "FALSE", texts only when
    // non-empty and convertible, and numbers only when positive, so 12 gives "12" while 0 or -3 is
    // left out.
    CreationParameters parameters;
    for (DjVuProperty id : CreationOrder()) {
        const PropertyRow& row = PropertyOf(id);
        std::visit(Overloaded{
                       [&](std::uint8_t ControlSettings::*flag) {
                           parameters.emplace_back(row.creation.name, settings_.*flag ? "TRUE" : "FALSE");
                       },
                       [&](Text ControlSettings::*field) {
                           Text& text = settings_.*field;
                           if (IsEmpty(text)) return;
                           if (auto narrow = ToNarrow(CodePageOf(row.form), *text))
                               parameters.emplace_back(row.creation.name, std::move(*narrow));
                           // The credential is cleared even when its conversion failed, so it is
                           // never passed a second time.
                           if (row.kind == PropertyKind::Credential) text = std::u16string();   // passed once
                       },
                       [&](std::int16_t ControlSettings::*number) {
                           if (settings_.*number > 0)
                               parameters.emplace_back(row.creation.name, std::to_string(settings_.*number));
                       },
                       [](auto) {},   // no other setting has a creation parameter (checked while compiling)
                   },
                   row.setting);
    }
    return parameters;
}

void CDjVuCtl::CreatePluginInstance() {
    // Without a loaded library no instance is made and the address stays stored.
    if (!library_.Ready()) return;
    instance_.Create(library_, TakeCreationParameters());
    // The document opens only after the instance exists with its creation parameters.
    if (!IsEmpty(settings_.address)) OpenDocument(*settings_.address);
}

void CDjVuCtl::RecreateEmptyInstance() {
    if (!WindowExists()) return;
    instance_.Destroy(library_);
    // The new instance gets no creation parameters, stored credentials included.
    if (library_.Ready()) instance_.Create(library_, {});
    // Run even when no instance was created, so the window is still resized.
    ResizeThroughZero();
}

void CDjVuCtl::ReplaceDocument() {
    // Only a live window with a non-empty address replaces anything; CreatePluginInstance then
    // opens the address.
    if (!WindowExists() || IsEmpty(settings_.address)) return;
    instance_.Destroy(library_);
    CreatePluginInstance();
    ResizeThroughZero();
}

void CDjVuCtl::ResizeThroughZero() {
    if (!window_) return;
    RECT rect{};
    if (!GetWindowRect(window_, &rect)) return;
    // Shrinking to zero and restoring forces size changes, even though the final rectangle equals
    // the starting one.
    MoveWindow(window_, rect.left, rect.top, 0, 0, TRUE);
    MoveWindow(window_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CDjVuCtl::OpenDocument(const std::u16string& address) {
    // The plug-in may release the control's last outside reference from
    // inside a stream call; the control lives until the document is handed over.
    AddRef();
    // The stream is opened while the extra reference keeps the object alive.
    streams_.Open(address);
    // This Release may delete the control, so nothing after it may touch members.
    Release();
}

}  // namespace vellora
