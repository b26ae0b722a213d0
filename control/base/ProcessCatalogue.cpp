// The catalogue object and the profile folders of the process.

#include <mutex>
#include <optional>

#include "control/base/DjVuMessage.h"
#include "control/base/DjVuMessageLite.h"

namespace control::base {

namespace {

// Shared by every catalogue call of the process. The catalogue is made once and kept until the
// testing reset, and env and search are filled on first use.
struct ProcessCatalogue {
    // Recursive: making a DjVuMessage asks for the profile folders under the same lock.
    std::recursive_mutex mutex;
    std::shared_ptr<const DjVuMessageLite> catalogue;
    bool useFull = false;
    std::optional<CatalogueEnvironment> env;
    std::optional<ProfileSearch> search;

    const CatalogueEnvironment& Environment() {
        // Falls back to the process's own environment only when SetProcessEnvironment has not
        // given one before this first use.
        if (!env) env = CatalogueEnvironment::Process();
        return *env;
    }
};

ProcessCatalogue& Process() {
    static ProcessCatalogue* state = new ProcessCatalogue;  // kept to the end, used by late error reports
    return *state;
}

}  // namespace

std::shared_ptr<const DjVuMessageLite> DjVuMessageLite::create() {
    ProcessCatalogue& p = Process();
    std::lock_guard lock(p.mutex);
    // useFull is read only here, so UseFullCatalogue has effect only before the first create.
    if (!p.catalogue) {
        if (p.useFull) {
            // Building the full catalogue runs the profile search, which locks the mutex again on
            // this thread.
            p.catalogue = std::make_shared<DjVuMessage>(p.Environment(), DjVuMessage::ProcessProfileSearch());
        } else {
            p.catalogue = std::make_shared<DjVuMessageLite>();
        }
    }
    return p.catalogue;
}

void DjVuMessageLite::UseFullCatalogue() {
    ProcessCatalogue& p = Process();
    std::lock_guard lock(p.mutex);
    p.useFull = true;
}

std::string DjVuMessageLite::LookUp(std::string_view messageText) { return create()->TranslateMessage(messageText); }

void DjVuMessageLite::SetProcessEnvironment(CatalogueEnvironment env) {
    ProcessCatalogue& p = Process();
    std::lock_guard lock(p.mutex);
    p.env = std::move(env);
}

// Clearing all four means the next create rebuilds from the defaults.
void DjVuMessageLite::ResetProcessCatalogueForTesting() {
    ProcessCatalogue& p = Process();
    std::lock_guard lock(p.mutex);
    p.catalogue.reset();
    p.useFull = false;
    p.env.reset();
    p.search.reset();
}

ProfileSearch DjVuMessage::ProcessProfileSearch() {
    ProcessCatalogue& p = Process();
    std::lock_guard lock(p.mutex);
    // The search runs once. A failed search, returned with its error text rather than thrown, is
    // kept as well.
    if (!p.search) p.search = SearchProfileFolders(p.Environment());
    // Returns a copy, so callers use it outside the lock.
    return *p.search;
}

std::vector<std::string> DjVuMessage::FindProfileFolders() { return ProcessProfileSearch().folders; }

}  // namespace control::base
