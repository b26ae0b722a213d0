/*
 * Answers IDispatch name lookups and calls from a table of DispatchMember entries. GetIDsOfNames
 * matches only the first name against the table. DispatchInvoke finds the entry by DISPID and then
 * runs its method, put or get according to the flags. A put value is converted to the member's
 * declared type first, and a get's value replaces whatever the caller's result held.
 */
#include "platform/com/DispatchTable.h"

#include "kernel/AsciiCase.h"

namespace platform {

namespace {

bool SameName(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    // Letters are compared through AsciiUpper, so "Name" matches "NAME"; names of different
    // lengths fail because the loop stops at the shorter one and the last test sees a zero against
    // a letter.
    for (; *a && *b; ++a, ++b)
        if (kernel::AsciiUpper(*a) != kernel::AsciiUpper(*b)) return false;
    return *a == *b;
}

// A linear search in which, with duplicate DISPIDs, the first entry in table order wins.
const DispatchMember* Find(DispatchTable table, DISPID id) {
    for (const auto& member : table)
        if (member.id == id) return &member;
    return nullptr;
}

}  // namespace

HRESULT DispatchGetIDsOfNames(DispatchTable table, OLECHAR** names, UINT count, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    if (count == 0) return S_OK;
    HRESULT hr = S_OK;
    ids[0] = DISPID_UNKNOWN;
    for (const auto& member : table) {
        if (SameName(member.name, names[0])) {
            ids[0] = member.id;
            break;
        }
    }
    if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    // Later names are argument names, which are never resolved, so any count above one fails even
    // when the member name was found.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchInvoke(DispatchTable table, void* object, DISPID id, WORD flags, DISPPARAMS* params,
                       VARIANT* result, UINT* argError) {
    const DispatchMember* member = Find(table, id);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    // A null params is read as an empty argument list, so the checks below need no null tests.
    static DISPPARAMS kNoArguments = {nullptr, nullptr, 0, 0};
    if (!params) params = &kNoArguments;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;

    // A method entry answers only DISPATCH_METHOD; property flags on it give
    // DISP_E_MEMBERNOTFOUND.
    if (member->call) {
        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        return member->call(object, params, result, argError);
    }
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (!member->put) return DISP_E_MEMBERNOTFOUND;
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // The value must be the single argument and must be named DISPID_PROPERTYPUT.
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
        VARIANT value;
        VariantInit(&value);
        // Converts to the member's type, for example a VT_I4 5 to VT_BSTR for a text property; on
        // failure argError points at argument 0, the only one.
        HRESULT hr = VariantChangeType(&value, &params->rgvarg[0], 0, member->type);
        if (FAILED(hr)) {
            if (argError) *argError = 0;
            return hr;
        }
        hr = member->put(object, value);
        VariantClear(&value);
        return hr;
    }
    // Put flags were checked first, so they win; a plain DISPATCH_METHOD on a property reads it.
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
        if (!member->get) return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
        if (params->cArgs) return DISP_E_BADPARAMCOUNT;
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = member->get(object, &value);
        if (SUCCEEDED(hr) && result) {
            // The old result is cleared and then takes over value's contents; on failure, or with
            // no result, value is cleared here instead.
            VariantClear(result);
            *result = value;
        } else {
            VariantClear(&value);
        }
        return hr;
    }
    return DISP_E_MEMBERNOTFOUND;
}

}  // namespace platform
