#pragma once
// What the plug-in host needs from the object that owns a plug-in instance.
// The instance record's ndata points at it, so the browser functions and the
// plug-in's callbacks find their way back to the owning control.

#include <cstdint>

#include "plugin/contract/PluginContract.h"

namespace vellora {

class IPluginHost {
public:
    // The plug-in's notifications, registered at load time.
    virtual void OnPluginError(const char* message) = 0;
    virtual void OnPluginEvent(const char* name, const char* text, std::int32_t value1, std::int32_t value2) = 0;
    virtual void OnPluginComplexEvent(const char* name, const char* text1, const char* text2, const char* text3,
                                      std::int32_t flag) = 0;
    virtual void OnPasswordRequest(DjvupPasswordRequest* request, std::uint32_t* supplied) = 0;
    // The browser functions that need the control.
    virtual NPError OnGetURL(const char* url, const char* target) = 0;
    virtual void OnStatus(const char* message) = 0;

protected:
    ~IPluginHost() = default;
};

// Instance records whose host is alive. A plug-in may call back with a
// record whose control is gone; only a registered record is looked into.
void RegisterHostRecord(NPP record);
void UnregisterHostRecord(NPP record);

// The host object of an instance record; null for a null record, one
// without a host, or one that is not (or no longer) registered.
IPluginHost* HostOf(NPP instance);

}  // namespace vellora
