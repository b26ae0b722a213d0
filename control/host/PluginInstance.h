#pragma once
// One control object's plug-in instance: its instance record, window record,
// MIME type and stream type, and the calls that create and destroy it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "control/host/PluginLibrary.h"

namespace vellora {

// Creation parameters: name and value, in the order they are passed.
using CreationParameters = std::vector<std::pair<std::string, std::string>>;

class PluginInstance {
public:
    PluginInstance() = default;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // NPP_New with the MIME type, mode NP_EMBED, the parameters (both arrays
    // ended by a null entry) and the shared saved data, then NPP_SetWindow
    // with the window record. Nothing happens unless the library is ready.
    // Answers whether NPP_New was called.
    bool Create(PluginLibrary& library, const CreationParameters& parameters);
    // NPP_Destroy, when the plug-in supplied it and NPP_New was made for this
    // record, keeping what it saves as the library's shared saved data. The
    // record's plug-in data is let go.
    void Destroy(PluginLibrary& library);
    // The plug-in has attached its data to the instance record.
    bool Exists() const { return record.pdata != nullptr; }
    // Changes with every creation and destruction, so that a caller can tell
    // whether the instance it talks to was replaced behind its back.
    std::uint64_t Generation() const { return generation_; }

    NPP_t record{};
    NPWindow window{};
    std::string mimeType;       // empty until the control's window exists
    std::uint16_t streamType = 0;

private:
    bool created_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace vellora
