#include "control/base/PlatformRegistryAccess.h"

#include <algorithm>
#include <vector>

#include "platform/registry/Registry.h"

namespace control::base {

namespace {

// Closes the key when the read is over, whichever way it ends.
class OpenKey {
public:
    OpenKey(platform::HKEY root, const std::string& subKey) {
        if (platform::RegOpenKeyExA(root, subKey.c_str(), 0, platform::KEY_READ, &key_) != platform::ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~OpenKey() {
        if (key_ != nullptr) platform::RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    platform::HKEY get() const { return key_; }

private:
    platform::HKEY key_ = nullptr;
};

}  // namespace

std::optional<std::string> PlatformRegistryAccess::ReadString(RegistryRoot root, std::string_view key,
                                                              std::string_view valueName,
                                                              std::size_t maxBytes) const {
    // The registry takes zero-terminated names; a name with a zero inside
    // would name another key or value.
    if (key.find('\0') != std::string_view::npos || valueName.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const OpenKey opened(root == RegistryRoot::CurrentUser ? platform::HKEY_CURRENT_USER
                                                           : platform::HKEY_LOCAL_MACHINE,
                         std::string(key));
    if (opened.get() == nullptr) return std::nullopt;
    const std::string name(valueName);

    platform::DWORD type = platform::REG_NONE;
    platform::DWORD size = 0;
    if (platform::RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
        platform::ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (type != platform::REG_SZ && type != platform::REG_EXPAND_SZ) return std::nullopt;
    // The size counts the terminating zero.
    if (size > 0 && size - 1 > maxBytes) return std::nullopt;

    std::vector<platform::BYTE> data(size == 0 ? 1 : size);
    platform::DWORD got = static_cast<platform::DWORD>(data.size());
    // A value that grew since its size was asked for fails with
    // ERROR_MORE_DATA and is left out like any other failed read.
    if (platform::RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type, data.data(), &got) !=
            platform::ERROR_SUCCESS ||
        (type != platform::REG_SZ && type != platform::REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(data.data()), got);
    text.resize(std::min(text.size(), text.find('\0')));
    if (text.size() > maxBytes) return std::nullopt;
    return text;
}

const PlatformRegistryAccess& PlatformRegistryAccess::Instance() {
    static const PlatformRegistryAccess instance;
    return instance;
}

}  // namespace control::base
