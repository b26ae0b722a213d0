/*
 * Writes and removes the registry entries that describe a type library and its interfaces under
 * HKEY_CLASSES_ROOT. Registration first collects every key, value name and string into a list,
 * then writes them in order. Unregistration deletes the version tree, then the library key if
 * nothing is left under it, then each interface's tree.
 */
#include "platform/com/TypeLibRegistration.h"

#include <cstdio>

#include "platform/registry/Registry.h"

namespace platform {

namespace {

// The automation marshallers: for dual interfaces and for dispinterfaces.
constexpr const char* kDualMarshaller = "{00020424-0000-0000-C000-000000000046}";
constexpr const char* kDispatchMarshaller = "{00020420-0000-0000-C000-000000000046}";

// The version in the key is hexadecimal: major 1 and minor 10 give "TypeLib\\{id}\\1.a".
std::string VersionKey(const TypeLibraryDescription& library) {
    char version[16];
    std::snprintf(version, sizeof version, "%x.%x", library.major, library.minor);
    return "TypeLib\\" + GuidToString(library.id) + "\\" + version;
}

// Returns everything before the last slash of either kind: "bin/mod.dll" gives "bin", and a path
// with no slash gives an empty folder.
std::string Folder(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

HRESULT RegisterTypeLibrary(const TypeLibraryDescription& library, const std::string& modulePath) {
    const std::string key = VersionKey(library);
    char version[16];
    // The Version value under each interface is decimal, so the same 1.10 is written there as
    // "1.10".
    std::snprintf(version, sizeof version, "%u.%u", library.major, library.minor);
    struct Entry {
        std::string key, name, value;
    };
    std::vector<Entry> entries = {
        {key, "", library.name},
        {key + "\\FLAGS", "", "0"},
        {key + "\\HELPDIR", "", Folder(modulePath)},
        {key + "\\0\\win32", "", modulePath},
    };
    for (const TypeLibraryInterface& i : library.interfaces) {
        std::string interfaceKey = "Interface\\" + GuidToString(i.iid);
        entries.push_back({interfaceKey, "", i.name});
        entries.push_back({interfaceKey + "\\ProxyStubClsid32", "", i.dispatchOnly ? kDispatchMarshaller : kDualMarshaller});
        entries.push_back({interfaceKey + "\\TypeLib", "", GuidToString(library.id)});
        entries.push_back({interfaceKey + "\\TypeLib", "Version", version});
    }
    for (const Entry& e : entries) {
        LONG status = RegWriteString(HKEY_CLASSES_ROOT, e.key, e.name, e.value);
        // Writing stops at the first failure; entries already written stay in the registry.
        if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    }
    return S_OK;
}

HRESULT UnRegisterTypeLibrary(const TypeLibraryDescription& library) {
    const std::string key = VersionKey(library);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    const std::string libraryKey = "TypeLib\\" + GuidToString(library.id);
    // The library key is removed only when no version key is left under it.
    if (RegSubkeyNames(HKEY_CLASSES_ROOT, libraryKey).empty()) RegDeleteKeyA(HKEY_CLASSES_ROOT, libraryKey.c_str());
    for (const TypeLibraryInterface& i : library.interfaces)
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ("Interface\\" + GuidToString(i.iid)).c_str());
    return S_OK;
}

}  // namespace platform
