#pragma once
// The running system's version: the kernel's version numbers and the
// system's own name.

#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

struct SystemVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    std::string name;  // "Debian GNU/Linux 12 (bookworm)"
};

class ISystemVersion {
public:
    virtual ~ISystemVersion() = default;
    virtual SystemVersion Version() const = 0;
};

// uname() for the numbers, /etc/os-release (or /usr/lib/os-release) for the
// name; the kernel's name when neither file names the system.
class HostSystemVersion final : public ISystemVersion {
public:
    SystemVersion Version() const override;
};

class FakeSystemVersion final : public ISystemVersion {
public:
    SystemVersion version{6, 1, 0, "Debian GNU/Linux 12 (bookworm)"};
    SystemVersion Version() const override { return version; }
};

// The first three numbers of a kernel release such as "6.1.0-18-amd64";
// numbers that are missing or out of range read 0.
void ParseKernelRelease(std::string_view release, SystemVersion& version);
// PRETTY_NAME (or else NAME) of an os-release file, its quotes and escapes
// removed; empty when it has neither.
std::string OsReleaseName(std::string_view osRelease);

}  // namespace platform
PLATFORM_API_END
