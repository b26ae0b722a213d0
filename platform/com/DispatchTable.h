#pragma once
// Type information of our own for IDispatch: a table of an interface's
// properties (and, later, methods) by name and DISPID, with the functions
// that call the interface's own members. GetIDsOfNames and Invoke of a
// dual interface are answered from it.

#include <span>

#include "platform/PlatformApi.h"
#include "platform/com/Variant.h"

PLATFORM_API_BEGIN
namespace platform {

// One property of a dispatch interface. get and put call the interface's
// members; put receives the value already converted to type.
struct DispatchMember {
    const char16_t* name;
    DISPID id;
    VARTYPE type;                                         // VT_BSTR, VT_I2, VT_I4, VT_R8 or VT_BOOL
    HRESULT (*get)(void* object, VARIANT* result);        // null: the property cannot be read
    HRESULT (*put)(void* object, const VARIANT& value);   // null: the property cannot be written
};

using DispatchTable = std::span<const DispatchMember>;

// Names are matched without regard to ASCII letter case. Unknown names get
// DISPID_UNKNOWN and the answer DISP_E_UNKNOWNNAME; the second and later
// names (argument names) are not supported and answer the same.
HRESULT DispatchGetIDsOfNames(DispatchTable table, OLECHAR** names, UINT count, DISPID* ids);

// Property get (with or without DISPATCH_METHOD) and property put by DISPID.
HRESULT DispatchInvoke(DispatchTable table, void* object, DISPID member, WORD flags, DISPPARAMS* params,
                       VARIANT* result, UINT* argError);

namespace dispatch_detail {

template <class T>
struct ValueTraits;
template <>
struct ValueTraits<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
    static void Store(VARIANT& v, BSTR x) { v.bstrVal = x; }
    static BSTR Load(const VARIANT& v) { return v.bstrVal; }
};
template <>
struct ValueTraits<SHORT> {
    static constexpr VARTYPE vt = VT_I2;
    static void Store(VARIANT& v, SHORT x) { v.iVal = x; }
    static SHORT Load(const VARIANT& v) { return v.iVal; }
};
template <>
struct ValueTraits<LONG> {
    static constexpr VARTYPE vt = VT_I4;
    static void Store(VARIANT& v, LONG x) { v.lVal = x; }
    static LONG Load(const VARIANT& v) { return v.lVal; }
};
template <>
struct ValueTraits<double> {
    static constexpr VARTYPE vt = VT_R8;
    static void Store(VARIANT& v, double x) { v.dblVal = x; }
    static double Load(const VARIANT& v) { return v.dblVal; }
};

template <class M>
struct GetterOf;
template <class C, class V>
struct GetterOf<HRESULT (C::*)(V*)> {
    using Class = C;
    using Value = V;
};
template <class M>
struct PutterOf;
template <class C, class V>
struct PutterOf<HRESULT (C::*)(V)> {
    using Class = C;
    using Value = V;
};

template <auto Get>
HRESULT CallGet(void* object, VARIANT* result) {
    using T = GetterOf<decltype(Get)>;
    typename T::Value value{};
    HRESULT hr = (static_cast<typename T::Class*>(object)->*Get)(&value);
    if (SUCCEEDED(hr)) {
        result->vt = ValueTraits<typename T::Value>::vt;
        ValueTraits<typename T::Value>::Store(*result, value);
    }
    return hr;
}

template <auto Put>
HRESULT CallPut(void* object, const VARIANT& value) {
    using T = PutterOf<decltype(Put)>;
    return (static_cast<typename T::Class*>(object)->*Put)(ValueTraits<typename T::Value>::Load(value));
}

}  // namespace dispatch_detail

// The VARIANT type that carries a value of type T.
template <class T>
inline constexpr VARTYPE kVarTypeOf = dispatch_detail::ValueTraits<T>::vt;

// A read-write property from a pair of member functions.
template <auto Get, auto Put>
constexpr DispatchMember DispProperty(const char16_t* name, DISPID id) {
    using V = typename dispatch_detail::GetterOf<decltype(Get)>::Value;
    return {name, id, dispatch_detail::ValueTraits<V>::vt, &dispatch_detail::CallGet<Get>,
            &dispatch_detail::CallPut<Put>};
}

template <auto Get>
constexpr DispatchMember DispReadOnly(const char16_t* name, DISPID id) {
    using V = typename dispatch_detail::GetterOf<decltype(Get)>::Value;
    return {name, id, dispatch_detail::ValueTraits<V>::vt, &dispatch_detail::CallGet<Get>, nullptr};
}

}  // namespace platform
PLATFORM_API_END
