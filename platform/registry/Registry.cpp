/*
 * Keeps registry keys and values in one text file per user, with the Win32 registry calls as its
 * interface. A Cache holds the last parsed contents and is read again only when the file's device,
 * inode, size or modification time differ. Every change goes through Modify, which takes an
 * exclusive lock on a separate lock file, reloads the file, applies the change to a copy and, when
 * something changed, writes a new file and renames it over the old one. g_mutex serialises this
 * work within the process. A handle is either one of the three predefined roots or a heap
 * RegistryKey holding the path it was opened with, freed by RegCloseKey.
 */
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "kernel/AsciiCase.h"
#include "platform/registry/RegistryFile.h"

namespace platform {

struct RegistryKey {
    std::string path;    // full path from the root's name
};

namespace {

using kernel::EqualsIgnoreAsciiCase;

constexpr std::string_view kMachine = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kUser = "HKEY_CURRENT_USER";
// The classes root is a subtree of the machine root, so keys reached through HKEY_CLASSES_ROOT are
// the same keys as those under this path.
constexpr std::string_view kClasses = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";

// Guards g_cache. Load, Modify and OpenPath's reads expect it to be held, and each public call
// takes it.
std::mutex g_mutex;

// A file replaced by rename gets a new inode, so another process's save is noticed even when its
// size and time match the old file's. A missing file compares equal to any other missing file.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileState& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The last contents read, kept while the file is unchanged.
struct Cache {
    std::string file;
    FileState state;
    bool valid = false;
    RegistryContents contents;
};
Cache g_cache;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool IsPredefined(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// Maps each predefined root to its fixed path and a RegistryKey to its stored path; a null handle
// has none.
std::optional<std::string> BasePath(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return std::string(kClasses);
    if (key == HKEY_LOCAL_MACHINE) return std::string(kMachine);
    if (key == HKEY_CURRENT_USER) return std::string(kUser);
    if (!key) return std::nullopt;
    return key->path;
}

// The full path of a subkey of a key; empty optional when the key handle or
// the subkey's name is not valid.
std::optional<std::string> FullPath(HKEY key, const char* subKey) {
    auto base = BasePath(key);
    if (!base) return std::nullopt;
    if (!subKey || !*subKey) return base;
    auto names = SplitRegistryPath(subKey);
    if (!names) return std::nullopt;
    std::string path = *base;
    for (const auto& name : *names) {
        path.push_back('\\');
        path += name;
    }
    return path;
}

// The three roots count as existing even when the file has no entry for them.
bool IsRoot(std::string_view path) {
    return EqualsIgnoreAsciiCase(path, kMachine) || EqualsIgnoreAsciiCase(path, kUser) ||
           EqualsIgnoreAsciiCase(path, kClasses);
}

bool KeyExists(const RegistryContents& contents, const std::string& path) {
    return IsRoot(path) || contents.keys.count(path) != 0;
}

// Returns the spelling stored in the map when the key is present, so handles keep that spelling;
// otherwise the path as asked.
std::string DisplayPath(const RegistryContents& contents, const std::string& path) {
    auto it = contents.keys.find(path);
    return it == contents.keys.end() ? path : it->first;
}

FileState StatFile(const std::string& file) {
    FileState state;
    struct stat st {};
    if (stat(file.c_str(), &st) == 0) {
        state.exists = true;
        state.device = st.st_dev;
        state.inode = st.st_ino;
        state.size = st.st_size;
        state.modified = st.st_mtim;
    }
    return state;
}

bool ReadWholeFile(const std::string& file, std::string& out) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    // Reads in 64 KiB chunks until end of file, retrying reads interrupted by signals; out is
    // cleared only after the open succeeds.
    char buf[65536];
    while (true) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

// Brings the cache up to the file's contents. force: read even when the
// file looks unchanged.
LONG Load(bool force) {
    std::string file = RegistryFilePath();
    FileState state = StatFile(file);
    // Nothing is read when the cache is valid for the same file path and file state.
    if (!force && g_cache.valid && g_cache.file == file && g_cache.state == state) return ERROR_SUCCESS;
    g_cache.valid = false;
    g_cache.file = file;
    g_cache.state = state;
    g_cache.contents = RegistryContents{};
    // A missing file reads as empty contents, which are valid.
    if (!state.exists) {
        g_cache.valid = true;
        return ERROR_SUCCESS;
    }
    std::string text;
    // On a read or parse failure the cache stays invalid with empty contents, so the next Load
    // reads again even without force.
    if (!ReadWholeFile(file, text)) return ERROR_CANTREAD;
    auto parsed = ParseRegistryFile(text);
    if (!parsed.contents) return ERROR_BADDB;
    g_cache.contents = std::move(*parsed.contents);
    g_cache.valid = true;
    return ERROR_SUCCESS;
}

// Creates each folder on the way to the file with mode 0700; for example, "/a/b/r.txt" makes "/a"
// and then "/a/b". The search starts at index 1 so a leading slash does not yield an empty name,
// and folders that already exist are accepted.
bool MakeFolders(const std::string& file) {
    size_t slash = file.find('/', 1);
    while (slash != std::string::npos) {
        std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
        slash = file.find('/', slash + 1);
    }
    return true;
}

// Loops over partial writes and retries writes interrupted by signals.
bool WriteAllTo(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the contents into a new file beside the registry file and puts it
// in its place; the old file stays whole until the new one is complete.
LONG Save(const std::string& file, const RegistryContents& contents) {
    // mkstemp replaces the six X's with a unique name and creates the file. The data is synced
    // before the rename, so the renamed file is complete.
    std::string text = FormatRegistryFile(contents);
    std::string temp = file + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return ERROR_CANTWRITE;
    bool ok = WriteAllTo(fd, text) && fsync(fd) == 0;
    // close is always called, and its failure also fails the save.
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        return ERROR_CANTWRITE;
    }
    // The folder is synced so the rename itself lasts. For example, "r.txt" syncs ".", and
    // "/r.txt" syncs "/". A failure here does not fail the save.
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return ERROR_SUCCESS;
}

// Runs a change under the file lock on fresh contents and saves the result
// when the change succeeded and changed something.
LONG Modify(const std::function<LONG(RegistryContents&, bool& changed)>& change) {
    std::string file = RegistryFilePath();
    if (!MakeFolders(file)) return ERROR_CANTWRITE;
    std::string lockName = file + ".lock";
    // The lock is on a separate file because Save replaces the registry file by rename; a lock
    // held on the old file would not stop a process that opens the new one.
    int lockFd = open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return ERROR_CANTWRITE;
    while (flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(lockFd);
            return ERROR_CANTWRITE;
        }
    }
    // The forced reload makes the change start from what other processes last saved.
    LONG result = Load(true);
    if (result == ERROR_SUCCESS) {
        // The change works on a copy, so a change that fails leaves the cache as loaded.
        RegistryContents contents = g_cache.contents;
        bool changed = false;
        result = change(contents, changed);
        if (result == ERROR_SUCCESS && changed) {
            result = Save(file, contents);
            if (result == ERROR_SUCCESS) {
                g_cache.contents = std::move(contents);
                // Recording the new file's state lets the next Load(false) trust the cache instead
                // of reading the file just written.
                g_cache.state = StatFile(file);
            }
        }
    }
    flock(lockFd, LOCK_UN);
    close(lockFd);
    return result;
}

// Adds every ancestor path and then the path itself; for example, "A\\B\\C" adds "A", "A\\B" and
// "A\\B\\C". try_emplace leaves existing keys and their values untouched.
void CreateWithParents(RegistryContents& contents, const std::string& path) {
    size_t slash = path.find('\\');
    while (slash != std::string::npos) {
        contents.keys.try_emplace(path.substr(0, slash));
        slash = path.find('\\', slash + 1);
    }
    contents.keys.try_emplace(path);
}

// The names of a key's direct subkeys, in order.
std::vector<std::string> ChildNames(const RegistryContents& contents, const std::string& path) {
    std::vector<std::string> names;
    std::string prefix = path + "\\";
    // Starts at the first key not before the prefix and stops at the first key without it, so
    // descendants must sort together after the prefix. For example, with keys "X\\a", "X\\a\\b"
    // and "X\\c", the names for "X" are "a" and "c"; deeper keys are skipped.
    for (auto it = contents.keys.lower_bound(prefix); it != contents.keys.end(); ++it) {
        if (!StartsWithNoCase(it->first, prefix)) break;
        std::string_view rest = std::string_view(it->first).substr(prefix.size());
        if (!rest.empty() && rest.find('\\') == std::string_view::npos) names.emplace_back(rest);
    }
    return names;
}

// Removes all descendants; then the key itself loses its values when keepKey is set, or is erased
// otherwise. A root with no entry in the map has nothing more to remove.
void EraseTree(RegistryContents& contents, const std::string& path, bool keepKey) {
    std::string prefix = path + "\\";
    auto it = contents.keys.lower_bound(prefix);
    while (it != contents.keys.end() && StartsWithNoCase(it->first, prefix)) it = contents.keys.erase(it);
    auto self = contents.keys.find(path);
    if (self == contents.keys.end()) return;
    if (keepKey)
        self->second.values.clear();
    else
        contents.keys.erase(self);
}

LONG OpenPath(HKEY key, const char* subKey, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto path = FullPath(key, subKey);
    // A path that cannot be formed is reported as an invalid handle when the handle is null, and
    // as a missing key otherwise.
    if (!path) return key ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    std::lock_guard lock(g_mutex);
    LONG loaded = Load(false);
    if (loaded != ERROR_SUCCESS) return loaded;
    if (!KeyExists(g_cache.contents, *path)) return ERROR_FILE_NOT_FOUND;
    *result = new RegistryKey{DisplayPath(g_cache.contents, *path)};
    return ERROR_SUCCESS;
}

}  // namespace

// VELLORA_REGISTRY wins, then XDG_CONFIG_HOME, then HOME's .config; empty variables are skipped.
// Without any of them the file goes in /tmp, named with the user id.
std::string RegistryFilePath() {
    if (const char* chosen = std::getenv("VELLORA_REGISTRY"); chosen && *chosen) return chosen;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/vellora/registry.txt";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/vellora/registry.txt";
    return "/tmp/vellora-registry-" + std::to_string(getuid()) + ".txt";
}

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM, HKEY* result) {
    return OpenPath(key, subKey, result);
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto path = FullPath(key, subKey);
    if (!path) return key ? ERROR_INVALID_NAME : ERROR_INVALID_HANDLE;
    std::lock_guard lock(g_mutex);
    // A handle whose key was deleted is refused before any file lock is taken; Modify checks again
    // on the freshly loaded contents.
    if (!IsPredefined(key)) {
        LONG loaded = Load(false);
        if (loaded != ERROR_SUCCESS) return loaded;
        if (!KeyExists(g_cache.contents, key->path)) return ERROR_KEY_DELETED;
    }
    bool created = false;
    LONG status = Modify([&](RegistryContents& contents, bool& changed) {
        if (!IsPredefined(key) && !KeyExists(contents, key->path)) return ERROR_KEY_DELETED;
        if (!KeyExists(contents, *path)) {
            CreateWithParents(contents, *path);
            // created tells the caller which disposition to report; when the key already exists
            // nothing is marked changed and no save happens.
            created = changed = true;
        }
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return static_cast<LONG>(status);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = new RegistryKey{DisplayPath(g_cache.contents, *path)};
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // Predefined roots are never freed; any other non-null handle is a RegistryKey from OpenPath
    // or RegCreateKeyExA.
    if (IsPredefined(key)) return ERROR_SUCCESS;
    if (!key) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    auto path = BasePath(key);
    if (!path) return ERROR_INVALID_HANDLE;
    // data needs dataSize to know the buffer's length.
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    LONG loaded = Load(false);
    if (loaded != ERROR_SUCCESS) return loaded;
    const auto& keys = g_cache.contents.keys;
    auto it = keys.find(*path);
    // A root with no entry in the file has no values, which reads as a missing value; any other
    // missing key was deleted after the handle was opened.
    if (it == keys.end()) return IsRoot(*path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    auto value = it->second.values.find(valueName ? valueName : "");
    if (value == it->second.values.end()) return ERROR_FILE_NOT_FOUND;
    std::string bytes = value->second.data;
    // String values are returned with a terminating NUL; for example, REG_SZ "abc" needs 4 bytes.
    if (value->second.type == REG_SZ || value->second.type == REG_EXPAND_SZ) bytes.push_back('\0');
    if (type) *type = value->second.type;
    if (!dataSize) return ERROR_SUCCESS;
    DWORD available = *dataSize;
    *dataSize = static_cast<DWORD>(bytes.size());
    if (!data) return ERROR_SUCCESS;
    if (available < bytes.size()) return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    auto path = BasePath(key);
    if (!path) return ERROR_INVALID_HANDLE;
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), dataSize) : std::string();
    // Strings are cut at their first NUL, so "abc\0" with size 4 is stored as "abc"; the NUL is
    // added back when the value is read.
    if (type == REG_SZ || type == REG_EXPAND_SZ) bytes = bytes.substr(0, bytes.find('\0'));
    std::lock_guard lock(g_mutex);
    return Modify([&](RegistryContents& contents, bool& changed) {
        if (!KeyExists(contents, *path)) return ERROR_KEY_DELETED;
        CreateWithParents(contents, *path);   // a root's key is written out with its parents
        contents.keys[*path].values[valueName ? valueName : ""] = RegistryValue{type, bytes};
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
    auto path = BasePath(key);
    if (!path) return ERROR_INVALID_HANDLE;
    std::lock_guard lock(g_mutex);
    return Modify([&](RegistryContents& contents, bool& changed) {
        auto it = contents.keys.find(*path);
        // Deleting a value that is not there fails with ERROR_FILE_NOT_FOUND and does not save.
        if (it == contents.keys.end()) return IsRoot(*path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        if (it->second.values.erase(valueName ? valueName : "") == 0) return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

// Reads the default value of a subkey as text, opening and closing a handle of its own.
LONG RegQueryValueA(HKEY key, const char* subKey, char* data, LONG* dataSize) {
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    LONG status = OpenPath(key, subKey, &opened);
    if (status != ERROR_SUCCESS) return status;
    DWORD type = 0;
    // The LONG size is passed as a DWORD and copied back after the read.
    DWORD size = dataSize ? static_cast<DWORD>(*dataSize) : 0;
    status = RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), dataSize ? &size : nullptr);
    RegCloseKey(opened);
    // For example, with a buffer of 10 it writes one NUL and sets *dataSize to 1; with a buffer of
    // 0 it reports ERROR_MORE_DATA.
    if (status == ERROR_FILE_NOT_FOUND) {
        // A key without a default value reads as an empty text.
        if (dataSize) {
            LONG available = *dataSize;
            *dataSize = 1;
            if (data) {
                if (available < 1) return ERROR_MORE_DATA;
                data[0] = '\0';
            }
        }
        return ERROR_SUCCESS;
    }
    // Any value type other than text is refused.
    if (status == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    if (dataSize) *dataSize = static_cast<LONG>(size);
    return status;
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char*, DWORD* classSize, void*) {
    auto path = BasePath(key);
    if (!path) return ERROR_INVALID_HANDLE;
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    LONG loaded = Load(false);
    if (loaded != ERROR_SUCCESS) return loaded;
    if (!KeyExists(g_cache.contents, *path)) return ERROR_KEY_DELETED;
    // The child list is rebuilt on every call, so index counts the children in the map's order at
    // the time of the call.
    auto names = ChildNames(g_cache.contents, *path);
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& found = names[index];
    // On input *nameSize counts the terminating NUL and on output it does not; for example, "abc"
    // needs a size of at least 4 and reports 3.
    if (found.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameSize = static_cast<DWORD>(found.size());
    if (classSize) *classSize = 0;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    if (!subKey) return ERROR_INVALID_PARAMETER;
    auto path = FullPath(key, subKey);
    if (!path) return key ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    // Roots cannot be deleted.
    if (IsRoot(*path)) return ERROR_ACCESS_DENIED;
    std::lock_guard lock(g_mutex);
    return Modify([&](RegistryContents& contents, bool& changed) {
        if (!contents.keys.count(*path)) return ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys can be deleted; RegDeleteTreeA removes whole subtrees.
        if (!ChildNames(contents, *path).empty()) return ERROR_ACCESS_DENIED;
        contents.keys.erase(*path);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) {
    auto path = FullPath(key, subKey);
    if (!path) return key ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    // With no subKey the key itself stays and loses its subkeys and values, which is also the only
    // way this accepts a root.
    bool keepKey = !subKey || !*subKey;
    if (IsRoot(*path) && !keepKey) return ERROR_ACCESS_DENIED;
    std::lock_guard lock(g_mutex);
    return Modify([&](RegistryContents& contents, bool& changed) {
        if (!KeyExists(contents, *path)) return ERROR_FILE_NOT_FOUND;
        EraseTree(contents, *path, keepKey);
        changed = true;
        return ERROR_SUCCESS;
    });
}

std::optional<std::string> RegReadString(HKEY root, std::string_view subKey, std::string_view valueName) {
    HKEY key = nullptr;
    // Queries the size first and then reads into a buffer of that size; only text values are
    // returned, without their terminating NUL.
    if (RegOpenKeyExA(root, std::string(subKey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    std::string name(valueName);
    DWORD type = 0, size = 0;
    std::optional<std::string> result;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::string data(size, '\0');
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS) {
            data.resize(size);
            if (!data.empty() && data.back() == '\0') data.pop_back();
            result = std::move(data);
        }
    }
    RegCloseKey(key);
    return result;
}

LONG RegWriteString(HKEY root, std::string_view subKey, std::string_view valueName, std::string_view value) {
    HKEY key = nullptr;
    // The key is created with its parents when missing.
    LONG status = RegCreateKeyExA(root, std::string(subKey).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    std::string name(valueName);
    std::string data(value);
    // The size includes the terminating NUL, which RegSetValueExA drops again when it stores the
    // string.
    status = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1));
    RegCloseKey(key);
    return status;
}

std::vector<std::string> RegSubkeyNames(HKEY root, std::string_view subKey) {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, std::string(subKey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD size = sizeof name;
        LONG status = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        // A name that does not fit the 256-byte buffer is skipped; the first other error,
        // including ERROR_NO_MORE_ITEMS, ends the loop.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    RegCloseKey(key);
    return names;
}

}  // namespace platform
