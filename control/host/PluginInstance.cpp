/*
 * Drives one plug-in instance through the library's function table. Create builds writable name
 * and value arrays from the parameters, calls NPP_New and then NPP_SetWindow; Destroy calls
 * NPP_Destroy and gives any saved data to the library. Both change the generation counter.
 */
#include "control/host/PluginInstance.h"

#include <limits>

namespace vellora {

bool PluginInstance::Create(PluginLibrary& library, const CreationParameters& parameters) {
    if (!library.Ready()) return false;
    const NPPluginFuncs& functions = library.PluginFunctions();
    if (!functions.newp) return false;
    std::vector<char*> names;
    std::vector<char*> values;
    // The plug-in receives writable texts; these copies live until the call
    // returns and are freed after it.
    std::vector<std::string> storage;
    // Reserving every string up front keeps push_back from reallocating, which would move short
    // strings and leave the stored data() pointers dangling.
    storage.reserve(parameters.size() * 2);
    for (const auto& [name, value] : parameters) {
        // argc is a 16-bit signed count, so at most 32767 pairs are passed and the rest are
        // dropped.
        if (names.size() >= static_cast<size_t>(std::numeric_limits<std::int16_t>::max())) break;
        storage.push_back(name);
        names.push_back(storage.back().data());
        storage.push_back(value);
        values.push_back(storage.back().data());
    }
    auto count = static_cast<std::int16_t>(names.size());
    // The null entries come after count, so they are not counted in argc.
    names.push_back(nullptr);
    values.push_back(nullptr);
    // A writable copy, because NPP_New takes a non-const type string.
    std::string mime = mimeType;
    functions.newp(mimeType.empty() ? nullptr : mime.data(), &record, NP_EMBED, count, names.data(), values.data(),
                   library.SharedSavedData());
    // Set whatever NPP_New returned, so a later Destroy still calls NPP_Destroy for this record.
    created_ = true;
    ++generation_;
    if (functions.setwindow) functions.setwindow(&record, &window);
    return true;
}

void PluginInstance::Destroy(PluginLibrary& library) {
    const NPPluginFuncs& functions = library.PluginFunctions();
    if (functions.destroy && created_) {
        NPSavedData* saved = nullptr;
        functions.destroy(&record, &saved);
        if (saved) library.ReplaceSharedSavedData(saved);
    }
    created_ = false;
    ++generation_;
    // Cleared so Exists reports false even if the plug-in left its pointer behind.
    record.pdata = nullptr;
}

}  // namespace vellora
