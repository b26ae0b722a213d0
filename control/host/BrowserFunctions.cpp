#include "control/host/BrowserFunctions.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "control/host/PluginHost.h"

namespace vellora {

namespace {

constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; MSIE 3.0; Windows NT)";

// The size field counts the table's bytes, so that a plug-in reads exactly
// the entries the table holds: 68 where pointers take 4 bytes, 136 where
// they take 8. A fixed 68 would hide the user agent and memory functions
// from a plug-in built for 8-byte pointers.
static_assert(sizeof(void*) != 4 || sizeof(NPNetscapeFuncs) == 68);
static_assert(sizeof(NPNetscapeFuncs) == offsetof(NPNetscapeFuncs, posturlnotify) + sizeof(void*));

constexpr NPNetscapeFuncs kTable = {
    sizeof(NPNetscapeFuncs),
    9,   // major 0, minor 9
    &NPN_GetURL,
    nullptr, nullptr, nullptr, nullptr, nullptr,
    &NPN_Status,
    &NPN_UserAgent,
    &NPN_MemAlloc,
    &NPN_MemFree,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The blocks NPN_MemAlloc gave out and the plug-in still holds, with
// their sizes.
std::mutex g_blocksLock;
std::unordered_map<void*, std::uint32_t>& PluginBlocks() {
    static auto* blocks = new std::unordered_map<void*, std::uint32_t>();   // outlives every module's exit
    return *blocks;
}

}  // namespace

NPNetscapeFuncs BrowserFunctionTable() { return kTable; }

std::optional<std::uint32_t> TakePluginBlock(void* block) {
    if (!block) return std::nullopt;
    std::lock_guard<std::mutex> hold(g_blocksLock);
    auto it = PluginBlocks().find(block);
    if (it == PluginBlocks().end()) return std::nullopt;
    std::uint32_t size = it->second;
    PluginBlocks().erase(it);
    return size;
}

extern "C" {

NPError NPN_GetURL(NPP instance, const char* url, const char* target) {
    IPluginHost* host = HostOf(instance);
    if (!host) return NPERR_GENERIC_ERROR;
    return host->OnGetURL(url, target);
}

void NPN_Status(NPP instance, const char* message) {
    if (IPluginHost* host = HostOf(instance)) host->OnStatus(message);
}

const char* NPN_UserAgent(NPP) { return kUserAgent; }

void* NPN_MemAlloc(std::uint32_t size) {
    void* block = std::malloc(size);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> hold(g_blocksLock);
    try {
        PluginBlocks().emplace(block, size);
    } catch (...) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void NPN_MemFree(void* block) {
    if (!block) return;
    {
        std::lock_guard<std::mutex> hold(g_blocksLock);
        // Only a block the plug-in holds from NPN_MemAlloc is freed: one it
        // freed already, one it handed over to the host, or memory that was
        // never such a block stays untouched.
        if (PluginBlocks().erase(block) == 0) return;
    }
    std::free(block);
}

void VelloraErrorCallback(NPP instance, const char* message) {
    if (IPluginHost* host = HostOf(instance)) host->OnPluginError(message);
}

void VelloraEventCallback(NPP instance, const char* name, const char* text, std::int32_t, std::int32_t,
                          std::int32_t value1, std::int32_t value2) {
    if (IPluginHost* host = HostOf(instance)) host->OnPluginEvent(name, text, value1, value2);
}

void VelloraComplexEventCallback(NPP instance, const char* name, const char* text1, const char* text2,
                                 const char* text3, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t, std::int32_t flag) {
    if (IPluginHost* host = HostOf(instance)) host->OnPluginComplexEvent(name, text1, text2, text3, flag);
}

void VelloraPasswordCallback(NPP instance, DjvupPasswordRequest* request, std::uint32_t* supplied) {
    if (supplied) *supplied = 0;
    if (IPluginHost* host = HostOf(instance)) host->OnPasswordRequest(request, supplied);
}

}  // extern "C"

}  // namespace vellora
