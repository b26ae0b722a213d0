/*
 * Builds in-memory ITypeInfo objects from a TypeDescription so that an object with a dispatch
 * table can describe its members to late-binding callers. FunctionsOfTable turns a dispatch table
 * into TypeFunction records. CreateTypeInfo hands the description to TableTypeInfo, which turns
 * each function into a FunctionEntry holding the FUNCDESC and parameter records that callers
 * receive by pointer. Lookups by name go through SameName and lookups by member id go through
 * Find; both scan the entries in description order. Records handed out stay owned by the object
 * and are valid only while a reference to it is held.
 */
#include "platform/com/TypeInfo.h"

#include <atomic>
#include <memory>
#include <new>

#include "kernel/AsciiCase.h"
#include "platform/com/ClassRegistry.h"

namespace platform {

namespace {

// Compares a counted name with a NUL-terminated one, ignoring ASCII letter case. Both must end
// together, so "Name" matches "NAME" but not "Names", because b[4] is not NUL. A null b never
// matches.
bool SameName(std::u16string_view a, const OLECHAR* b) {
    if (!b) return false;
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (kernel::AsciiUpper(a[i]) != kernel::AsciiUpper(b[i])) return false;
    return i == a.size() && b[i] == 0;
}

// A function with the records GetFuncDesc hands out. The records point
// into the entry, which lives as long as the type information.
struct FunctionEntry {
    // The function moved out of the description; name, parameter names and kind are read from here
    // after construction.
    TypeFunction function;
    // Sized once before any pointer into it is taken, so each parameter's lptdesc stays valid.
    std::vector<TYPEDESC> pointees;   // the base types of by-reference parameters
    std::vector<ELEMDESC> parameters;
    // Its parameter array points into parameters; its address is what GetFuncDesc and Bind hand
    // out.
    FUNCDESC description{};
};

// Serves both ITypeInfo and ITypeComp from one object with one reference count, so a type comp
// handed out keeps the type information alive.
class TableTypeInfo final : public ITypeInfo, public ITypeComp {
public:
    explicit TableTypeInfo(TypeDescription description) : type_(std::move(description)) {
        // Each implemented interface's type information is held for this object's lifetime and
        // released in the destructor; GetRefTypeInfo hands out further references to it.
        for (auto& implemented : type_.implemented)
            if (implemented.info) implemented.info->AddRef();
        entries_.reserve(type_.functions.size());
        for (TypeFunction& function : type_.functions) {
            auto entry = std::make_unique<FunctionEntry>();
            entry->function = std::move(function);
            const auto& parameters = entry->function.parameters;
            // Both vectors are sized before the loop takes addresses in them; growing them
            // afterwards would leave lptdesc and lprgelemdescParam dangling.
            entry->pointees.resize(parameters.size());
            entry->parameters.resize(parameters.size());
            for (size_t i = 0; i < parameters.size(); ++i) {
                ELEMDESC& element = entry->parameters[i];
                element = ELEMDESC{};
                VARTYPE type = parameters[i].type;
                // A by-reference parameter becomes a pointer to its base type and is marked in and
                // out: VT_BYREF|VT_I4 gives tdesc VT_PTR, whose lptdesc points at a pointee with
                // vt VT_I4.
                if (type & VT_BYREF) {
                    entry->pointees[i].vt = static_cast<VARTYPE>(type & ~VT_BYREF);
                    element.tdesc.vt = VT_PTR;
                    element.tdesc.lptdesc = &entry->pointees[i];
                    element.paramdesc.wParamFlags = PARAMFLAG_FIN | PARAMFLAG_FOUT;
                } else {
                    element.tdesc.vt = type;
                    element.paramdesc.wParamFlags = PARAMFLAG_FIN;
                }
            }
            FUNCDESC& d = entry->description;
            d.memid = entry->function.id;
            d.lprgelemdescParam = entry->parameters.empty() ? nullptr : entry->parameters.data();
            d.funckind = FUNC_DISPATCH;
            d.invkind = entry->function.kind;
            d.callconv = CC_STDCALL;
            // The parameter count is narrowed to SHORT.
            d.cParams = static_cast<SHORT>(parameters.size());
            d.elemdescFunc.tdesc.vt = entry->function.result;
            entries_.push_back(std::move(entry));
        }
        // The functions now live only in entries_; type_.functions stays empty, so nothing reads
        // the moved-from records.
        type_.functions.clear();
    }
    ~TableTypeInfo() {
        for (auto& implemented : type_.implemented)
            if (implemented.info) implemented.info->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // IUnknown is answered with the ITypeInfo base, so every IUnknown query yields the same
        // pointer.
        if (iid == IID_IUnknown || iid == IID_ITypeInfo)
            *object = static_cast<ITypeInfo*>(this);
        else if (iid == IID_ITypeComp)
            *object = static_cast<ITypeComp*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    // The count is atomic; the object deletes itself when the last reference goes.
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetTypeAttr(TYPEATTR** attributes) override {
        if (!attributes) return E_INVALIDARG;
        // The record is allocated here and freed by ReleaseTypeAttr; *attributes is null when the
        // allocation fails.
        auto* a = new (std::nothrow) TYPEATTR{};
        *attributes = a;
        if (!a) return E_OUTOFMEMORY;
        a->guid = type_.guid;
        a->memidConstructor = MEMBERID_NIL;
        a->memidDestructor = MEMBERID_NIL;
        a->typekind = type_.kind;
        // Counts every entry, so a property with both get and put counts twice.
        a->cFuncs = static_cast<WORD>(entries_.size());
        a->cImplTypes = static_cast<WORD>(type_.implemented.size());
        // A dispatch interface reports a table of seven pointers, the slots of IUnknown and
        // IDispatch; other kinds report none.
        a->cbSizeVft = type_.kind == TKIND_DISPATCH ? static_cast<WORD>(7 * sizeof(void*)) : 0;
        a->cbSizeInstance = sizeof(void*);
        a->cbAlignment = alignof(void*);
        a->wTypeFlags = type_.flags;
        a->wMajorVerNum = type_.majorVersion;
        a->wMinorVerNum = type_.minorVersion;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }

    // Hands out this same object with an added reference.
    HRESULT GetTypeComp(ITypeComp** comp) override {
        if (!comp) return E_INVALIDARG;
        *comp = static_cast<ITypeComp*>(this);
        AddRef();
        return S_OK;
    }

    // ITypeComp. Flags of 0 bind any kind of member; otherwise the member
    // must be of one of the kinds asked for.
    HRESULT Bind(OLECHAR* name, ULONG, WORD flags, ITypeInfo** info, DESCKIND* kind, BINDPTR* bound) override {
        if (!name || !info || !kind || !bound) return E_INVALIDARG;
        *info = nullptr;
        *kind = DESCKIND_NONE;
        bound->lpfuncdesc = nullptr;
        bool named = false;
        for (const auto& entry : entries_) {
            if (!SameName(entry->function.name, name)) continue;
            named = true;
            // A kind filter that fails only skips this entry. A property with get and put has two
            // entries under one name, so flags INVOKE_PROPERTYPUT passes over the get and binds
            // the put.
            if (flags != 0 && !(flags & entry->function.kind)) continue;
            *info = static_cast<ITypeInfo*>(this);
            AddRef();
            *kind = DESCKIND_FUNCDESC;
            // The bound FUNCDESC belongs to this object; the caller holds the reference added
            // above and must not free the record.
            bound->lpfuncdesc = &entry->description;
            return S_OK;
        }
        // A name found with no entry of the requested kinds gives TYPE_E_TYPEMISMATCH; an unknown
        // name gives S_OK with DESCKIND_NONE.
        return named ? TYPE_E_TYPEMISMATCH : S_OK;
    }
    HRESULT BindType(OLECHAR* name, ULONG, ITypeInfo** info, ITypeComp** comp) override {
        if (!name || !info || !comp) return E_INVALIDARG;
        *info = nullptr;
        *comp = nullptr;
        // No nested types exist, so every name binds to nothing, with success.
        return S_OK;
    }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** description) override {
        if (!description) return E_INVALIDARG;
        *description = nullptr;
        // The index follows the order of the description's functions.
        if (index >= entries_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *description = &entries_[index]->description;
        return S_OK;
    }
    void ReleaseFuncDesc(FUNCDESC*) override {}   // the records belong to the type

    HRESULT GetVarDesc(UINT, VARDESC** description) override {
        if (description) *description = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;   // these types have no variables
    }
    void ReleaseVarDesc(VARDESC*) override {}

    HRESULT GetNames(MEMBERID member, BSTR* names, UINT maxNames, UINT* count) override {
        if (!names || !count) return E_INVALIDARG;
        *count = 0;
        // Find returns the first entry with the id. For a property built by FunctionsOfTable that
        // is the get, which has no parameters, so only the property's name is given.
        const FunctionEntry* entry = Find(member);
        if (!entry) return TYPE_E_ELEMENTNOTFOUND;
        auto give = [&](const std::u16string& name) {
            // Names beyond maxNames are dropped, and *count reports how many were written. Unnamed
            // parameters are skipped rather than left as gaps.
            if (*count < maxNames) names[(*count)++] = BstrFrom(name);
        };
        give(entry->function.name);
        // A property's put has no name for its value.
        if (entry->function.kind != INVOKE_PROPERTYPUT)
            for (const auto& parameter : entry->function.parameters)
                if (!parameter.name.empty()) give(parameter.name);
        return S_OK;
    }

    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* type) override {
        if (!type) return E_INVALIDARG;
        if (index >= type_.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
        *type = index;
        return S_OK;
    }

    HRESULT GetImplTypeFlags(UINT index, INT* flags) override {
        if (!flags) return E_INVALIDARG;
        if (index >= type_.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
        *flags = type_.implemented[index].flags;
        return S_OK;
    }

    HRESULT GetIDsOfNames(OLECHAR** names, UINT count, MEMBERID* ids) override {
        if (!names || !ids) return E_INVALIDARG;
        if (count == 0) return S_OK;
        const FunctionEntry* found = nullptr;
        for (const auto& entry : entries_) {
            // Only names[0] picks the member; the first entry with that name decides, whatever its
            // kind.
            if (SameName(entry->function.name, names[0])) {
                found = entry.get();
                break;
            }
        }
        // Every slot starts as unknown, so names that fail keep DISPID_UNKNOWN while the rest are
        // still filled.
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (!found) return DISP_E_UNKNOWNNAME;
        ids[0] = found->function.id;
        // Further names are the member's parameters, answered by position.
        HRESULT hr = S_OK;
        // A parameter name maps to its zero-based position: for Move(x, y), names {"Move", "y"}
        // give {Move's id, 1}. Any unmatched name makes the result DISP_E_UNKNOWNNAME.
        for (UINT i = 1; i < count; ++i) {
            const auto& parameters = found->function.parameters;
            for (size_t p = 0; p < parameters.size(); ++p)
                if (!parameters[p].name.empty() && SameName(parameters[p].name, names[i]))
                    ids[i] = static_cast<MEMBERID>(p);
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    HRESULT Invoke(void* instance, MEMBERID member, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        if (!instance) return E_INVALIDARG;
        if (type_.kind != TKIND_DISPATCH) return TYPE_E_WRONGTYPEKIND;
        // The member is checked against this description before the instance is called.
        if (!Find(member)) return DISP_E_MEMBERNOTFOUND;
        // A dispatch interface is reached through the instance's own Invoke.
        return static_cast<IDispatch*>(instance)->Invoke(member, GUID_NULL, 0, flags, params, result, exception,
                                                          argError);
    }

    HRESULT GetDocumentation(MEMBERID member, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
        const std::u16string* text = &type_.name;
        // MEMBERID_NIL asks for the type itself and is answered with the type's name; only the
        // name is ever filled.
        if (member != MEMBERID_NIL) {
            const FunctionEntry* entry = Find(member);
            if (!entry) return TYPE_E_ELEMENTNOTFOUND;
            text = &entry->function.name;
        }
        if (name) *name = BstrFrom(*text);
        if (doc) *doc = nullptr;
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        return S_OK;
    }

    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR* dll, BSTR* name, WORD* ordinal) override {
        if (dll) *dll = nullptr;
        if (name) *name = nullptr;
        if (ordinal) *ordinal = 0;
        return TYPE_E_BADMODULEKIND;
    }

    HRESULT GetRefTypeInfo(HREFTYPE type, ITypeInfo** info) override {
        if (!info) return E_INVALIDARG;
        *info = nullptr;
        // The HREFTYPE is checked as an index into implemented, matching GetRefTypeOfImplType.
        if (type >= type_.implemented.size() || !type_.implemented[type].info) return TYPE_E_ELEMENTNOTFOUND;
        *info = type_.implemented[type].info;
        (*info)->AddRef();
        return S_OK;
    }

    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** address) override {
        if (address) *address = nullptr;
        return TYPE_E_BADMODULEKIND;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (type_.kind != TKIND_COCLASS) return TYPE_E_WRONGTYPEKIND;
        // The description's GUID serves as the class id, created in process.
        return CoCreateInstance(type_.guid, outer, CLSCTX_INPROC_SERVER, iid, object);
    }

    HRESULT GetMops(MEMBERID, BSTR* mops) override {
        if (!mops) return E_INVALIDARG;
        *mops = nullptr;
        return S_OK;
    }

    HRESULT GetContainingTypeLib(ITypeLib** library, UINT* index) override {
        // Built from a description, the type belongs to no library object.
        if (library) *library = nullptr;
        if (index) *index = 0;
        return E_NOTIMPL;
    }

private:
    // A linear search by member id; the first matching entry wins.
    const FunctionEntry* Find(MEMBERID member) const {
        for (const auto& entry : entries_)
            if (entry->function.id == member) return entry.get();
        return nullptr;
    }

    // Starts at one, the reference that CreateTypeInfo returns.
    std::atomic<ULONG> refs_{1};
    TypeDescription type_;
    // Entries are held by pointer so that their addresses, which FUNCDESC records and callers
    // keep, stay fixed as the vector grows.
    std::vector<std::unique_ptr<FunctionEntry>> entries_;
};

}  // namespace

// Each method becomes one INVOKE_FUNC entry, and each property yields a get, a put or both,
// sharing the member's id. A member with call set yields only the method, even if get or put is
// also set.
std::vector<TypeFunction> FunctionsOfTable(DispatchTable table,
                                           const std::vector<std::vector<std::u16string>>& argumentNames) {
    std::vector<TypeFunction> functions;
    for (const DispatchMember& member : table) {
        std::u16string name = member.name;
        if (member.call) {
            // A method whose result type is VT_EMPTY is described as returning VT_VOID.
            TypeFunction function{name, member.id, INVOKE_FUNC,
                                  member.resultType == VT_EMPTY ? static_cast<VARTYPE>(VT_VOID) : member.resultType,
                                  {}};
            const std::vector<std::u16string>* names = nullptr;
            // Rows are matched to the method by name, ignoring case, and the last matching row
            // wins because the loop does not stop. Row {"Move", "x"} for a two-argument Move gives
            // parameters "x" and one unnamed.
            for (const auto& row : argumentNames)
                if (!row.empty() && SameName(row[0], member.name)) names = &row;
            for (UINT i = 0; i < member.argumentCount; ++i) {
                std::u16string argument = names && i + 1 < names->size() ? (*names)[i + 1] : std::u16string();
                // member.argumentTypes is read at each of argumentCount positions.
                function.parameters.push_back({std::move(argument), member.argumentTypes[i]});
            }
            functions.push_back(std::move(function));
            continue;
        }
        if (member.get) functions.push_back({name, member.id, INVOKE_PROPERTYGET, member.type, {}});
        // The put takes the property's type as one unnamed parameter and returns nothing.
        if (member.put)
            functions.push_back({name, member.id, INVOKE_PROPERTYPUT, static_cast<VARTYPE>(VT_VOID),
                                 {{std::u16string(), member.type}}});
    }
    return functions;
}

// On success *info holds the object's single reference; on allocation failure it is null.
HRESULT CreateTypeInfo(TypeDescription description, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = new (std::nothrow) TableTypeInfo(std::move(description));
    return *info ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform
