/*
 * Implements variant initialisation, clearing, copying and type change for the few types
 * conversion supports. Read flattens a variant, direct or by reference, into a Plain value.
 * ToInteger and ToReal then convert that value, parsing text through ParseText, and
 * VariantChangeType range-checks the result for the target type. A conversion builds its result in
 * a separate variant and replaces the destination only once it has succeeded, so a failure leaves
 * the destination unchanged.
 */
#include "platform/com/Variant.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/AsciiCase.h"
#include "kernel/Trim.h"

namespace platform {

namespace {

// A variant's value reduced to the kinds conversion works with.
struct Plain {
    // Other marks a value that conversion cannot use; VariantChangeType rejects it as a type
    // mismatch.
    enum Kind { Empty, Integer, Real, Boolean, Text, Other } kind = Other;
    std::int64_t integer = 0;
    double real = 0;
    std::u16string text;
};

Plain Read(const VARIANT& v) {
    Plain p;
    bool byRef = (v.vt & VT_BYREF) != 0;
    VARTYPE type = v.vt & VT_TYPEMASK;
    // A by-reference variant with a null pointer reads as Other.
    if (byRef && !v.byref) return p;
    switch (type) {
    case VT_EMPTY:
        // An empty variant by reference is not a value and stays Other.
        if (!byRef) p.kind = Plain::Empty;
        break;
    case VT_I1: p.kind = Plain::Integer; p.integer = byRef ? *static_cast<signed char*>(v.byref) : static_cast<signed char>(v.cVal); break;
    case VT_UI1: p.kind = Plain::Integer; p.integer = byRef ? *v.pbVal : v.bVal; break;
    case VT_I2: p.kind = Plain::Integer; p.integer = byRef ? *v.piVal : v.iVal; break;
    case VT_UI2: p.kind = Plain::Integer; p.integer = byRef ? *static_cast<USHORT*>(v.byref) : v.uiVal; break;
    case VT_I4: case VT_INT: p.kind = Plain::Integer; p.integer = byRef ? *v.plVal : v.lVal; break;
    case VT_UI4: case VT_UINT: p.kind = Plain::Integer; p.integer = byRef ? *v.pulVal : v.ulVal; break;
    case VT_R4: p.kind = Plain::Real; p.real = byRef ? *v.pfltVal : v.fltVal; break;
    case VT_R8: case VT_DATE: p.kind = Plain::Real; p.real = byRef ? *v.pdblVal : v.dblVal; break;
    case VT_BOOL:
        p.kind = Plain::Boolean;
        // Any non-zero boolean reads as -1, the automation true.
        p.integer = (byRef ? *v.pboolVal : v.boolVal) ? -1 : 0;
        break;
    case VT_BSTR: {
        p.kind = Plain::Text;
        BSTR s = byRef ? *v.pbstrVal : v.bstrVal;
        p.text = std::u16string(BstrView(s));
        break;
    }
    case VT_VARIANT:
        // A referenced variant is read through its pointer, recursively.
        if (byRef) return Read(*v.pvarVal);
        break;
    default:
        break;
    }
    return p;
}

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Reads a decimal number with optional sign, fraction and exponent, spaces
// around it allowed. "True"/"False" read as booleans.
bool ParseText(const std::u16string& text, Plain& out) {
    std::string ascii;
    for (char16_t c : text) {
        // Any non-ASCII character fails the parse.
        if (c > 0x7F) return false;
        ascii.push_back(static_cast<char>(c));
    }
    ascii = std::string(kernel::Trim(ascii, " \t"));
    if (ascii.empty()) return false;
    const std::string lower = kernel::AsciiLower(ascii);
    if (lower == "true" || lower == "false") {
        out.kind = Plain::Boolean;
        out.integer = lower == "true" ? -1 : 0;
        return true;
    }
    // Only digits, signs, points and exponent letters pass, so strtod never sees forms such as
    // "inf", "nan" or hexadecimal that it would otherwise accept.
    for (char c : ascii)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(ascii.c_str(), &end);
    // The whole trimmed text must be consumed: "1e" stops at the 'e' and fails, while " 12.5e1 "
    // reads as 125.
    if (!end || *end != '\0' || !std::isfinite(value)) return false;
    out.kind = Plain::Real;
    out.real = value;
    return true;
}

HRESULT ToInteger(const Plain& p, std::int64_t& out) {
    switch (p.kind) {
    case Plain::Empty: out = 0; return S_OK;
    case Plain::Integer: case Plain::Boolean: out = p.integer; return S_OK;
    case Plain::Real: {
        // Halves go to the even neighbour, as automation rounds.
        double r = std::nearbyint(p.real);
        // NaN fails both comparisons and so also reports overflow. The bounds keep the cast inside
        // the 64-bit range, whose limit is about 9.22e18, so 1e19 gives DISP_E_OVERFLOW.
        if (!(r >= -9.2e18 && r <= 9.2e18)) return DISP_E_OVERFLOW;
        out = static_cast<std::int64_t>(r);
        return S_OK;
    }
    case Plain::Text: {
        Plain parsed;
        if (!ParseText(p.text, parsed)) return DISP_E_TYPEMISMATCH;
        // Text that parses is converted again, so "3.5" is rounded as a real and "True" gives -1.
        return ToInteger(parsed, out);
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToReal(const Plain& p, double& out) {
    switch (p.kind) {
    case Plain::Empty: out = 0; return S_OK;
    case Plain::Integer: case Plain::Boolean: out = static_cast<double>(p.integer); return S_OK;
    case Plain::Real: out = p.real; return S_OK;
    case Plain::Text: {
        Plain parsed;
        if (!ParseText(p.text, parsed)) return DISP_E_TYPEMISMATCH;
        return ToReal(parsed, out);
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

std::u16string FormatReal(double value) {
    char buf[64];
    // Fifteen significant digits: 0.1 prints as "0.1", and 1e20 as "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return Widen(buf);
}

}  // namespace

void VariantInit(VARIANT* v) {
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // By-reference variants own nothing, so only direct strings and interfaces are freed or
    // released.
    if (!(v->vt & VT_BYREF)) {
        switch (v->vt) {
        case VT_BSTR: SysFreeString(v->bstrVal); break;
        case VT_DISPATCH: if (v->pdispVal) v->pdispVal->Release(); break;
        case VT_UNKNOWN: if (v->punkVal) v->punkVal->Release(); break;
        default: break;
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    if (!dest || !source) return E_INVALIDARG;
    if (dest == source) return S_OK;
    // The copy is prepared before dest is cleared, so a failed string allocation leaves dest
    // untouched. The string is duplicated with its length, so embedded NULs survive.
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt == VT_BSTR && source->bstrVal) {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (!copy.bstrVal) return E_OUTOFMEMORY;
        } else if (source->vt == VT_DISPATCH && source->pdispVal) {
            source->pdispVal->AddRef();
        } else if (source->vt == VT_UNKNOWN && source->punkVal) {
            source->punkVal->AddRef();
        }
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT, VARTYPE type) {
    if (!dest || !source) return E_INVALIDARG;
    // The same type is a plain copy with no conversion, even for types that Read cannot handle.
    if (type == source->vt) {
        if (dest == source) return S_OK;
        return VariantCopy(dest, source);
    }
    Plain p = Read(*source);
    if (p.kind == Plain::Other) return DISP_E_TYPEMISMATCH;
    VARIANT result;
    VariantInit(&result);
    result.vt = type;
    std::int64_t i = 0;
    double r = 0;
    HRESULT hr = S_OK;
    switch (type) {
    case VT_EMPTY: break;
    case VT_I2:
        if (FAILED(hr = ToInteger(p, i))) return hr;
        if (i < -32768 || i > 32767) return DISP_E_OVERFLOW;
        result.iVal = static_cast<SHORT>(i);
        break;
    case VT_I4: case VT_INT:
        if (FAILED(hr = ToInteger(p, i))) return hr;
        if (i < INT32_MIN || i > INT32_MAX) return DISP_E_OVERFLOW;
        result.lVal = static_cast<LONG>(i);
        break;
    case VT_UI4: case VT_UINT:
        if (FAILED(hr = ToInteger(p, i))) return hr;
        if (i < 0 || i > UINT32_MAX) return DISP_E_OVERFLOW;
        result.ulVal = static_cast<ULONG>(i);
        break;
    case VT_UI1:
        if (FAILED(hr = ToInteger(p, i))) return hr;
        if (i < 0 || i > 255) return DISP_E_OVERFLOW;
        result.bVal = static_cast<BYTE>(i);
        break;
    case VT_R8:
        if (FAILED(hr = ToReal(p, r))) return hr;
        result.dblVal = r;
        break;
    case VT_R4:
        if (FAILED(hr = ToReal(p, r))) return hr;
        result.fltVal = static_cast<float>(r);
        break;
    case VT_BOOL:
        // A real is tested directly rather than rounded, so 0.4 gives VARIANT_TRUE where rounding
        // would give 0.
        if (p.kind == Plain::Real) {
            result.boolVal = p.real != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            if (FAILED(hr = ToInteger(p, i))) return hr;
            result.boolVal = i != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        }
        break;
    case VT_BSTR: {
        std::u16string text;
        switch (p.kind) {
        case Plain::Empty: break;
        // A boolean becomes "-1" or "0"; an empty value becomes empty text.
        case Plain::Integer: case Plain::Boolean: text = Widen(std::to_string(p.integer)); break;
        case Plain::Real: text = FormatReal(p.real); break;
        case Plain::Text: text = p.text; break;
        default: return DISP_E_TYPEMISMATCH;
        }
        result.bstrVal = BstrFrom(text);
        if (!result.bstrVal) return E_OUTOFMEMORY;
        break;
    }
    default:
        // Any other target type is refused.
        return DISP_E_BADVARTYPE;
    }
    // When converting in place, the new value is stored first, and the old value's string or
    // interface is then released once.
    if (dest == source) {
        VARIANT old = *dest;
        *dest = result;
        VariantClear(&old);
    } else {
        VariantClear(dest);
        *dest = result;
    }
    return S_OK;
}

}  // namespace platform
