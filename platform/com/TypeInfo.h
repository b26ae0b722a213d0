#pragma once
// Type information as late-binding containers read it: ITypeInfo with its
// records (type attributes, function descriptions), the class information
// an object offers (IProvideClassInfo, IProvideClassInfo2), and type
// information built from a description of our own, so that an object with a
// dispatch table can describe itself without a compiled type library.

#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/OleInterfaces.h"
#include "platform/com/Variant.h"

PLATFORM_API_BEGIN
namespace platform {

struct ITypeComp;
struct ITypeLib;
struct VARDESC;

using HREFTYPE = DWORD;

enum TYPEKIND : INT {
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
};

enum INVOKEKIND : INT {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8,
};

enum FUNCKIND : INT {
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL = 1,
    FUNC_NONVIRTUAL = 2,
    FUNC_STATIC = 3,
    FUNC_DISPATCH = 4,
};

enum CALLCONV : INT {
    CC_CDECL = 1,
    CC_STDCALL = 4,
};

constexpr MEMBERID MEMBERID_NIL = -1;

constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FCONTROL = 0x20;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x80;
constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;
constexpr INT IMPLTYPEFLAG_FSOURCE = 0x2;

constexpr USHORT PARAMFLAG_FIN = 0x1;
constexpr USHORT PARAMFLAG_FOUT = 0x2;

constexpr HRESULT TYPE_E_BADMODULEKIND = MakeHresult(0x800288BD);
constexpr HRESULT TYPE_E_WRONGTYPEKIND = MakeHresult(0x8002802A);

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

inline constexpr IID IID_IProvideClassInfo2 = {0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

// A type: a base type in vt, or, for VT_PTR, the type pointed at.
struct TYPEDESC {
    union {
        TYPEDESC* lptdesc;
        void* lpadesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
};

struct IDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
};

struct PARAMDESC {
    void* pparamdescex;
    USHORT wParamFlags;
};

struct ELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};

struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};

struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeAttr(TYPEATTR** attributes) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** comp) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** description) = 0;
    virtual HRESULT GetVarDesc(UINT index, VARDESC** description) = 0;
    virtual HRESULT GetNames(MEMBERID member, BSTR* names, UINT maxNames, UINT* count) = 0;
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* type) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT* flags) = 0;
    virtual HRESULT GetIDsOfNames(OLECHAR** names, UINT count, MEMBERID* ids) = 0;
    virtual HRESULT Invoke(void* instance, MEMBERID member, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) = 0;
    virtual HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* doc, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID member, INVOKEKIND kind, BSTR* dll, BSTR* name, WORD* ordinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE type, ITypeInfo** info) = 0;
    virtual HRESULT AddressOfMember(MEMBERID member, INVOKEKIND kind, void** address) = 0;
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT GetMops(MEMBERID member, BSTR* mops) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** library, UINT* index) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attributes) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* description) = 0;
    virtual void ReleaseVarDesc(VARDESC* description) = 0;
};

inline constexpr IID IID_ITypeComp = {0x00020403, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

constexpr HRESULT TYPE_E_TYPEMISMATCH = MakeHresult(0x80028CA0);

enum DESCKIND : INT {
    DESCKIND_NONE = 0,
    DESCKIND_FUNCDESC = 1,
    DESCKIND_VARDESC = 2,
    DESCKIND_TYPECOMP = 3,
    DESCKIND_IMPLICITAPPOBJ = 4,
};

struct ITypeComp;

union BINDPTR {
    FUNCDESC* lpfuncdesc;
    VARDESC* lpvardesc;
    ITypeComp* lptcomp;
};

// Binding a name to a member, as compilers and script engines do.
struct ITypeComp : IUnknown {
    virtual HRESULT Bind(OLECHAR* name, ULONG hash, WORD flags, ITypeInfo** info, DESCKIND* kind,
                         BINDPTR* bound) = 0;
    virtual HRESULT BindType(OLECHAR* name, ULONG hash, ITypeInfo** info, ITypeComp** comp) = 0;
};

struct IProvideClassInfo : IUnknown {
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};

struct IProvideClassInfo2 : IProvideClassInfo {
    virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;
};

// ---- type information from a description ----

// A parameter; a by-reference type (VT_BYREF set) is described as a
// pointer to its base type.
struct TypeParameter {
    std::u16string name;
    VARTYPE type;
};

// A member of a dispatch interface as late binding sees it: a method, or
// one accessor of a property. A property get returns the property's type,
// a put takes it as its one parameter; VT_VOID returns nothing.
struct TypeFunction {
    std::u16string name;
    DISPID id;
    INVOKEKIND kind;
    VARTYPE result;
    std::vector<TypeParameter> parameters;
};

// A dispatch interface (TKIND_DISPATCH, with its functions) or a class
// (TKIND_COCLASS, with the interfaces it implements and their flags).
struct TypeDescription {
    GUID guid;
    TYPEKIND kind;
    std::u16string name;
    WORD flags = 0;
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    std::vector<TypeFunction> functions;
    struct Implemented {
        ITypeInfo* info;   // a reference is taken
        INT flags;
    };
    std::vector<Implemented> implemented;
};

// The functions of a dispatch table: a get and a put for each property
// (as far as it has them), one function for each method, its parameters
// named from argumentNames (member name, then its parameters' names in
// order) where that names them.
std::vector<TypeFunction> FunctionsOfTable(DispatchTable table,
                                           const std::vector<std::vector<std::u16string>>& argumentNames = {});

// A new type information object with one reference, answering from the
// description. Invoke on a dispatch type calls IDispatch::Invoke of the
// instance it is given; CreateInstance on a class creates it through
// CoCreateInstance. Its ITypeComp binds member names (in any letter case)
// to their function descriptions; the types hold no nested types.
HRESULT CreateTypeInfo(TypeDescription description, ITypeInfo** info);

}  // namespace platform
PLATFORM_API_END
