// The process-wide file system.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/fs/DriveMap.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/HostFileSystem.h"

namespace platform {

namespace {

// Guards both the lazy creation and the replacement of the current file system.
std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

struct State {
    std::shared_ptr<IFileSystem> current;
    // Replaced file systems are kept, so references handed out earlier
    // never dangle.
    std::vector<std::shared_ptr<IFileSystem>> retired;
};

State& Global() {
    static State state;
    return state;
}

}  // namespace

// Built once, on the first call. Only the default map has an emulatedWindows folder, so only it
// creates folders. A failure to create them becomes one more message rather than stopping the
// load.
const DriveMap& DefaultDriveMap() {
    static const DriveMap map = [] {
        DriveMap loaded = LoadDriveMap();
        if (!loaded.emulatedWindows.empty()) {
            std::string message;
            if (!PrepareEmulatedWindows(loaded.emulatedWindows, &message)) loaded.messages.push_back(message);
        }
        return loaded;
    }();
    return map;
}

IFileSystem& FileSystem() {
    std::lock_guard<std::mutex> guard(Lock());
    auto& state = Global();
    // Built on the first call; after SetFileSystem(nullptr), the next call builds a fresh default.
    if (!state.current) state.current = std::make_shared<HostFileSystem>(DefaultDriveMap().drives);
    return *state.current;
}

void SetFileSystem(std::shared_ptr<IFileSystem> fileSystem) {
    std::lock_guard<std::mutex> guard(Lock());
    auto& state = Global();
    // The old one moves to retired instead of being freed, so references handed out earlier stay
    // valid.
    if (state.current) state.retired.push_back(std::move(state.current));
    state.current = std::move(fileSystem);
}

}  // namespace platform
