#pragma once
// The browser side given to the plug-in: the function table handed over in
// NP_Initialize, and the callbacks registered with the plug-in's private
// registration exports.

#include <optional>

#include "plugin/contract/PluginContract.h"

namespace vellora {

// A copy of the constant table (size and version 0.9 filled in).
NPNetscapeFuncs BrowserFunctionTable();

// Takes over a block the plug-in allocated with NPN_MemAlloc: from now on
// the host frees it (with free), and the plug-in's NPN_MemFree of it does
// nothing. Answers the block's size, or nothing when the pointer is no
// block the plug-in holds.
std::optional<std::uint32_t> TakePluginBlock(void* block);

extern "C" {
NPError NPN_GetURL(NPP instance, const char* url, const char* target);
void NPN_Status(NPP instance, const char* message);
const char* NPN_UserAgent(NPP instance);
void* NPN_MemAlloc(std::uint32_t size);
void NPN_MemFree(void* block);

void VelloraErrorCallback(NPP instance, const char* message);
void VelloraEventCallback(NPP instance, const char* name, const char* text, std::int32_t, std::int32_t,
                          std::int32_t value1, std::int32_t value2);
void VelloraComplexEventCallback(NPP instance, const char* name, const char* text1, const char* text2,
                                 const char* text3, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t, std::int32_t flag);
void VelloraPasswordCallback(NPP instance, DjvupPasswordRequest* request, std::uint32_t* supplied);
}

}  // namespace vellora
