#pragma once
// Registering a type library the way the system does: the library under
// HKEY_CLASSES_ROOT\TypeLib\{id}\<version> with its name, flags, help
// folder and the module that holds it, and each of its interfaces under
// HKEY_CLASSES_ROOT\Interface\{iid} with the marshaller for automation
// interfaces and the library it belongs to.

#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/com/Com.h"

PLATFORM_API_BEGIN
namespace platform {

struct TypeLibraryInterface {
    IID iid;
    std::string name;
    bool dispatchOnly;   // a dispinterface (events) rather than a dual interface
};

struct TypeLibraryDescription {
    GUID id;
    std::string name;   // the library's help string
    WORD major = 1;
    WORD minor = 0;
    std::vector<TypeLibraryInterface> interfaces;
};

// Writes every entry; the first registry error as an HRESULT.
HRESULT RegisterTypeLibrary(const TypeLibraryDescription& library, const std::string& modulePath);
// Removes the library's version key (and the library key once no version
// is left) and its interfaces' keys; missing keys are no error.
HRESULT UnRegisterTypeLibrary(const TypeLibraryDescription& library);

}  // namespace platform
PLATFORM_API_END
