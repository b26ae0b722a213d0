/*
 * Writes and removes the control library's registry entries. File-type steps tie the .djvu and
 * .djv extensions and three content types to a file class and to the control's class identifier,
 * and each step's failure is ignored. Class entries then write the programmatic identifiers and
 * the class key, stopping at the first failure, before the type library is registered. Expand
 * substitutes the class identifier and the module path into both tables, and unregistration
 * deletes whole key trees.
 */
#include "control/object/Registration.h"

#include <vector>

#include "control/object/IDjVuCtl.h"
#include "kernel/AsciiCase.h"
#include "platform/com/TypeLibRegistration.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/system/ShellNotify.h"

using namespace platform;

namespace vellora {

namespace {

using Step = FileTypeStep;
using Act = FileTypeStep::Action;

// Expanded like the table keys, so unregistration deletes the class key with all of its subkeys.
constexpr const char* kClassKey = "CLSID\\%CLSID%";

// Order matters: the class key is deleted and rewritten before any of its subkeys, so subkeys from
// an earlier registration vanish. A replaced-first entry must precede the entries below it, or it
// would delete them. InprocServer32 appears twice without replacement, so the second write keeps
// the first.
const ClassEntry kClassEntries[] = {
    {"Vellora.DjVuCtl.3.6.1.52", "", "DjVuCtl Class", false},
    {"Vellora.DjVuCtl.3.6.1.52\\CLSID", "", "%CLSID%", false},
    {"Vellora.DjVuCtl.3.6.1.52\\Insertable", "", nullptr, false},
    {"Vellora.DjVuCtl", "", "DjVuCtl Class", false},
    {"Vellora.DjVuCtl\\CLSID", "", "%CLSID%", false},
    {"Vellora.DjVuCtl\\CurVer", "", "Vellora.DjVuCtl.3.6.1.52 ", false},   // the trailing space is as registered
    {"CLSID\\%CLSID%", "", "DjVuCtl Class", true},
    {"CLSID\\%CLSID%\\ProgID", "", "", false},
    {"CLSID\\%CLSID%\\VersionIndependentProgID", "", "Vellora.DjVuCtl", false},
    {"CLSID\\%CLSID%\\EnableFullPage", "", nullptr, true},
    {"CLSID\\%CLSID%\\EnableFullPage\\.djvu", "", nullptr, true},
    {"CLSID\\%CLSID%\\EnableFullPage\\.djv", "", nullptr, true},
    {"CLSID\\%CLSID%\\Programmable", "", nullptr, true},
    {"CLSID\\%CLSID%\\InprocServer32", "", "%MODULE%", false},
    {"CLSID\\%CLSID%\\InprocServer32", "ThreadingModel", "Apartment", false},
    {"CLSID\\%CLSID%\\Control", "", nullptr, true},
    {"CLSID\\%CLSID%\\Insertable", "", nullptr, true},
    {"CLSID\\%CLSID%\\ToolboxBitmap32", "", "%MODULE%, 101", true},
    {"CLSID\\%CLSID%\\MiscStatus", "", "0", false},
    {"CLSID\\%CLSID%\\MiscStatus\\1", "", "131473", false},
    {"CLSID\\%CLSID%\\TypeLib", "", "{A4ACA0B6-144A-11D3-A271-0008C7450C4A}", false},
    {"CLSID\\%CLSID%\\Version", "", "1.0", false},
};

// Keys removed at unregistration: the programmatic identifiers and the class key.
const char* const kRemovedKeys[] = {"Vellora.DjVuCtl.3.6.1.52", "Vellora.DjVuCtl", kClassKey};

// The two old file-class keys go first. Then each extension names DjVuFile and its content type
// under both roots, and each MIME database entry names an extension and the class identifier.
const Step kFileTypeSteps[] = {
    {Act::DeleteKey, HKEY_CLASSES_ROOT, "djvu_auto_file", nullptr, nullptr},
    {Act::DeleteKey, HKEY_CLASSES_ROOT, "djv_auto_file", nullptr, nullptr},
    {Act::Set, HKEY_CLASSES_ROOT, ".djvu", "", "DjVuFile"},
    {Act::Set, HKEY_LOCAL_MACHINE, "Classes\\.djvu", "", "DjVuFile"},
    {Act::Set, HKEY_CLASSES_ROOT, ".djv", "", "DjVuFile"},
    {Act::Set, HKEY_LOCAL_MACHINE, "Classes\\.djv", "", "DjVuFile"},
    {Act::Set, HKEY_CLASSES_ROOT, ".djvu", "Content Type", "image/vnd.djvu"},
    {Act::Set, HKEY_CLASSES_ROOT, ".djv", "Content Type", "image/vnd.djvu"},
    {Act::Set, HKEY_LOCAL_MACHINE, "Classes\\.djvu", "Content Type", "image/vnd.djvu"},
    {Act::Set, HKEY_LOCAL_MACHINE, "Classes\\.djv", "Content Type", "image/vnd.djvu"},
    {Act::Set, HKEY_CLASSES_ROOT, "MIME\\Database\\Content Type\\image/x.djvu", "Extension", ".djvu"},
    {Act::Set, HKEY_CLASSES_ROOT, "MIME\\Database\\Content Type\\image/x-djvu", "Extension", ".djv"},
    {Act::Set, HKEY_CLASSES_ROOT, "MIME\\Database\\Content Type\\image/vnd.djvu", "Extension", ".djvu"},
    {Act::Set, HKEY_CLASSES_ROOT, "MIME\\Database\\Content Type\\image/x.djvu", "CLSID", "%CLSID%"},
    {Act::Set, HKEY_CLASSES_ROOT, "MIME\\Database\\Content Type\\image/x-djvu", "CLSID", "%CLSID%"},
    {Act::Set, HKEY_CLASSES_ROOT, "MIME\\Database\\Content Type\\image/vnd.djvu", "CLSID", "%CLSID%"},
    {Act::Set, HKEY_CLASSES_ROOT, "DjVuFile", "", "Vantrell DjVu File"},
};

// One shared description, so unregistration names exactly the interfaces that registration listed.
const TypeLibraryDescription& TypeLibrary() {
    static const TypeLibraryDescription library{
        LIBID_VELLORALib,
        "VELLORALib",
        1,
        0,
        {{IID_IDjVuCtl, "IDjVuCtl", false}, {DIID__IDjVuCtlEvents, "_IDjVuCtlEvents", true}},
    };
    return library;
}

std::string Expand(std::string text, const std::string& modulePath) {
    // The search resumes after the inserted value, so a value containing its own token is not
    // expanded again. E.g. CLSID\%CLSID%\ProgID becomes CLSID\, the lower-case identifier, then
    // \ProgID. An empty module path just removes %MODULE%.
    for (auto [token, value] : {std::pair<std::string, std::string>{"%CLSID%", ClassIdText()}, {"%MODULE%", modulePath}})
        for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    return text;
}

// Creates or opens the key with full access and writes a REG_SZ value with
// its zero byte; the result of the first call that fails.
LONG SetText(HKEY root, const std::string& key, const char* name, const std::string& value) {
    HKEY opened = nullptr;
    LONG status = RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // The length counts the terminating zero that REG_SZ data includes. The key is closed whether
    // or not the write succeeds.
    status = RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(opened);
    return status;
}

LONG CreateEmptyKey(const std::string& key) {
    HKEY opened = nullptr;
    LONG status = RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr);
    if (status == ERROR_SUCCESS) RegCloseKey(opened);
    return status;
}

}  // namespace

std::string ClassIdText() { return kernel::AsciiLower(GuidToString(CLSID_DjVuCtl)); }

std::optional<std::string> OwnModulePath() {
    char path[4096];
    // Taking the address of this function points to the library holding this code, not to the host
    // program.
    DWORD length = GetModuleFileNameA(ModuleFromAddress(reinterpret_cast<const void*>(&OwnModulePath)), path, sizeof path);
    // A length equal to the buffer size means the path was cut off, so it is refused like a
    // failure.
    if (length == 0 || length >= sizeof path) return std::nullopt;
    return std::string(path, length);
}

void RegisterFileTypes(const std::optional<std::string>& modulePath) {
    for (const Step& step : kFileTypeSteps) {
        // Deleting only after the key opens keeps an absent key from being attempted. These steps
        // have a null value, which continue keeps away from Expand.
        if (step.action == Act::DeleteKey) {
            HKEY opened = nullptr;
            if (RegOpenKeyExA(step.root, step.key, 0, KEY_QUERY_VALUE, &opened) == ERROR_SUCCESS) {
                RegDeleteTreeA(step.root, step.key);
                RegCloseKey(opened);
            }
            continue;
        }
        // E.g. Classes\.djvu under HKEY_LOCAL_MACHINE is written to SOFTWARE\Classes\.djvu.
        std::string key = step.root == HKEY_LOCAL_MACHINE ? std::string("SOFTWARE\\") + step.key : step.key;
        SetText(step.root, key, step.valueName, Expand(step.value, ""));   // a failure is skipped
    }
    if (!modulePath) return;
    SetText(HKEY_CLASSES_ROOT, "DjVuFile\\DefaultIcon", "", *modulePath + ",0");
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
}

HRESULT RegisterClass(const std::string& modulePath) {
    for (const ClassEntry& entry : kClassEntries) {
        std::string key = Expand(entry.key, modulePath);
        // The delete's status is ignored, so a key that did not exist yet is no error.
        if (entry.replacedFirst) RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
        LONG status = entry.value ? SetText(HKEY_CLASSES_ROOT, key, entry.valueName, Expand(entry.value, modulePath))
                                  : CreateEmptyKey(key);
        // Returns at the first failing entry, leaving earlier entries written and the type library
        // not registered.
        if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    }
    return RegisterTypeLibrary(TypeLibrary(), modulePath);
}

HRESULT UnregisterClass() {
    HRESULT result = S_OK;
    for (const char* key : kRemovedKeys) {
        LONG status = RegDeleteTreeA(HKEY_CLASSES_ROOT, Expand(key, "").c_str());
        // A missing key counts as already removed. Otherwise the first failure is kept, and the
        // remaining keys are still tried.
        if (status != ERROR_SUCCESS && status != static_cast<LONG>(ERROR_FILE_NOT_FOUND) && result == S_OK)
            result = HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    }
    HRESULT typeLibrary = UnRegisterTypeLibrary(TypeLibrary());
    // The type library is unregistered even after a key failure, and that failure's result takes
    // precedence over the library's.
    return FAILED(result) ? result : typeLibrary;
}

}  // namespace vellora
