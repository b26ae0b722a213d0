#pragma once
// What registering the control library writes into the registry: the file
// types and MIME types handed to the control, the class with its
// programmatic identifiers, and its type library.

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"

namespace vellora {

// One entry of the class registration, applied under HKEY_CLASSES_ROOT in
// table order. A key "replaced first" is deleted with everything below it
// before it is written, and deleted again at unregistration; value null
// makes an empty key. "%MODULE%" in a value stands for the module path.
struct ClassEntry {
    const char* key;
    const char* valueName;   // "" for the default value
    const char* value;
    bool replacedFirst;
};

// One step of the file-type integration: a key deleted, or a text value set.
struct FileTypeStep {
    enum class Action { DeleteKey, Set } action;
    platform::HKEY root;
    const char* key;   // HKEY_LOCAL_MACHINE paths are under SOFTWARE\ once written
    const char* valueName;
    const char* value;   // "%CLSID%" for the class identifier
};

// The class identifier in the lower-case form the registry keeps.
std::string ClassIdText();

// The file-type steps up to the icon: every step's failure is ignored. Then,
// when the module path is known, the icon entry and the shell's notice that
// associations changed.
void RegisterFileTypes(const std::optional<std::string>& modulePath);
// The class entries and the type library; the first failure's HRESULT.
platform::HRESULT RegisterClass(const std::string& modulePath);
// Removes what RegisterClass wrote, but not HKEY_CLASSES_ROOT\CLSID itself;
// the file types stay.
platform::HRESULT UnregisterClass();

// The module path of the library holding this code, as the system reports
// it (at most 4096 characters); empty when it cannot be had.
std::optional<std::string> OwnModulePath();

}  // namespace vellora
