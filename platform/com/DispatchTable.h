#pragma once
// Type information of our own for IDispatch: a table of an interface's
// properties (and, later, methods) by name and DISPID, with the functions
// that call the interface's own members. GetIDsOfNames and Invoke of a
// dual interface are answered from it.

#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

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
    // A method: called with DISPATCH_METHOD and its arguments (last one
    // first, as the dispatch convention passes them); null for a property.
    HRESULT (*call)(void* object, DISPPARAMS* params, VARIANT* result, UINT* argError) = nullptr;
    UINT argumentCount = 0;   // a method's in-arguments
    const VARTYPE* argumentTypes = nullptr;   // their types, first one first
    VARTYPE resultType = VT_EMPTY;            // a method's result, VT_EMPTY for none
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
struct ValueTraits<ULONG> {
    static constexpr VARTYPE vt = VT_UI4;
    static void Store(VARIANT& v, ULONG x) { v.ulVal = x; }
    static ULONG Load(const VARIANT& v) { return v.ulVal; }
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

template <class M>
struct MethodOf;
template <class C, class... A>
struct MethodOf<HRESULT (C::*)(A...)> {
    using Class = C;
    static constexpr std::size_t kArity = sizeof...(A);
};

template <class T>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<T*> : std::true_type {};
template <>
struct IsOut<BSTR> : std::false_type {};

// What holds an argument: the value itself, or what an out pointer points at.
template <class T>
struct Stored {
    using type = std::conditional_t<IsOut<T>::value, std::remove_pointer_t<T>, T>;
};

template <class... A>
struct LastIsOut : std::false_type {};
template <class... A>
    requires(sizeof...(A) > 0)
struct LastIsOut<A...> : IsOut<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>> {};

// The in-argument at position i (0 for the first), converted to T.
template <class T>
HRESULT LoadArgument(DISPPARAMS* params, UINT i, VARIANT& holder, T& out, UINT* argError) {
    UINT slot = params->cArgs - 1 - i;
    HRESULT hr = VariantChangeType(&holder, &params->rgvarg[slot], 0, ValueTraits<T>::vt);
    if (FAILED(hr)) {
        if (argError) *argError = slot;
        return hr;
    }
    out = ValueTraits<T>::Load(holder);
    return S_OK;
}

template <auto Method, class C, class... A, std::size_t... I>
HRESULT CallWithArguments(C* object, DISPPARAMS* params, VARIANT* result, UINT* argError, std::index_sequence<I...>) {
    constexpr bool hasOut = LastIsOut<A...>::value;
    constexpr UINT inCount = static_cast<UINT>(sizeof...(A)) - (hasOut ? 1 : 0);
    if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
    if (params->cArgs != inCount) return DISP_E_BADPARAMCOUNT;
    VARIANT holders[sizeof...(A) + 1];
    for (auto& h : holders) VariantInit(&h);
    std::tuple<typename Stored<A>::type...> values{};
    HRESULT hr = S_OK;
    auto load = [&](auto index) {
        constexpr std::size_t k = decltype(index)::value;
        using Arg = std::tuple_element_t<k, std::tuple<A...>>;
        if constexpr (!IsOut<Arg>::value) {
            if (SUCCEEDED(hr)) hr = LoadArgument(params, static_cast<UINT>(k), holders[k], std::get<k>(values), argError);
        }
    };
    (load(std::integral_constant<std::size_t, I>{}), ...);
    if (SUCCEEDED(hr)) {
        auto pass = [&](auto index) -> decltype(auto) {
            constexpr std::size_t k = decltype(index)::value;
            using Arg = std::tuple_element_t<k, std::tuple<A...>>;
            if constexpr (IsOut<Arg>::value)
                return &std::get<k>(values);
            else
                return std::get<k>(values);
        };
        hr = (object->*Method)(pass(std::integral_constant<std::size_t, I>{})...);
        if constexpr (hasOut) {
            using Out = std::remove_pointer_t<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>;
            if (SUCCEEDED(hr) && result) {
                VariantClear(result);
                result->vt = ValueTraits<Out>::vt;
                ValueTraits<Out>::Store(*result, std::get<sizeof...(A) - 1>(values));
            } else if constexpr (std::is_same_v<Out, BSTR>) {
                SysFreeString(std::get<sizeof...(A) - 1>(values));
            }
        }
    }
    for (auto& h : holders) VariantClear(&h);
    return hr;
}

template <auto Method>
struct MethodCaller;
template <class C, class... A, HRESULT (C::*Method)(A...)>
struct MethodCaller<Method> {
    static HRESULT Call(void* object, DISPPARAMS* params, VARIANT* result, UINT* argError) {
        return CallWithArguments<Method, C, A...>(static_cast<C*>(object), params, result, argError,
                                                  std::index_sequence_for<A...>{});
    }
    static constexpr UINT kIn = static_cast<UINT>(sizeof...(A)) - (LastIsOut<A...>::value ? 1 : 0);
    // Every argument's type, the result's last when there is one.
    static constexpr VARTYPE kTypes[sizeof...(A) + 1] = {ValueTraits<typename Stored<A>::type>::vt..., VT_EMPTY};
    static constexpr VARTYPE kResult = LastIsOut<A...>::value ? kTypes[sizeof...(A) - 1] : VT_EMPTY;
};

}  // namespace dispatch_detail

// A method from a member function: its in-arguments are converted from the
// caller's variants; a last pointer argument is its result.
template <auto Method>
constexpr DispatchMember DispMethod(const char16_t* name, DISPID id) {
    using Caller = dispatch_detail::MethodCaller<Method>;
    return {name, id, VT_EMPTY, nullptr, nullptr, &Caller::Call, Caller::kIn, Caller::kTypes, Caller::kResult};
}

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
