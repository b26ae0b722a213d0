#pragma once
// The registry: HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER
// with keys, values and their Windows functions.
//
// It lives in one file, named by the environment variable VELLORA_REGISTRY,
// by default "$XDG_CONFIG_HOME/vellora/registry.txt" (or
// "~/.config/vellora/registry.txt"). Every change takes an exclusive lock on
// "<file>.lock", reads the file afresh, applies the change and replaces the
// file with a new one written beside it, so that two processes do not lose
// each other's changes and a crash mid-write leaves the previous file whole.
// A file that cannot be read as a registry is never overwritten: changes
// fail with ERROR_BADDB until it is repaired or removed.
//
// HKEY_CLASSES_ROOT is the key HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
// Names are compared without regard to ASCII letter case and keep the case
// they were created with.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types/WinTypes.h"
#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

struct RegistryKey;
using HKEY = RegistryKey*;
using REGSAM = DWORD;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The file in use: VELLORA_REGISTRY or the per-user default.
std::string RegistryFilePath();

// The functions answer with system error codes (ERROR_SUCCESS 0). Access
// masks are accepted and not enforced.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM access,
                     void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// data null: only the size is reported. A buffer too small: ERROR_MORE_DATA
// with the size needed. REG_SZ data come with their zero byte.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// REG_SZ data are taken up to their first zero byte.
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValueA(HKEY key, const char* valueName);
// The default value of a subkey as text; an existing key without one gives
// an empty text.
LONG RegQueryValueA(HKEY key, const char* subKey, char* data, LONG* dataSize);
// Subkeys in the order of their names. nameSize counts characters with the
// zero byte; ERROR_MORE_DATA when the name does not fit, ERROR_NO_MORE_ITEMS
// past the last one.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* keyClass,
                   DWORD* classSize, void* lastWriteTime);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKeyA(HKEY key, const char* subKey);
// Deletes a key with everything below it; a null subKey empties the key.
LONG RegDeleteTreeA(HKEY key, const char* subKey);

// Conveniences for code of our own.
std::optional<std::string> RegReadString(HKEY root, std::string_view subKey, std::string_view valueName = {});
LONG RegWriteString(HKEY root, std::string_view subKey, std::string_view valueName, std::string_view value);
std::vector<std::string> RegSubkeyNames(HKEY root, std::string_view subKey);

}  // namespace platform
PLATFORM_API_END
