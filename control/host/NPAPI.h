/*
 * Declares the plug-in interface records shared with the loaded plug-in module: error and reason
 * codes, the instance, window, stream and saved-data records, and the two function tables
 * exchanged at load time. The plug-in fills NPPluginFuncs in NP_GetEntryPoints and receives
 * NPNetscapeFuncs in NP_Initialize; the host sets the leading size field of each before handing it
 * over. Field order, widths and the number of slots must stay as they are, since both sides read
 * the same memory layout.
 */
#pragma once
// The Netscape plug-in interface as the plug-in and its host share it: the
// records and function tables in their classic field order, with this
// platform's natural sizes and alignment. Functions use the C calling
// convention; the caller cleans up.

#include <cstdint>

extern "C" {

using NPError = std::int16_t;
using NPReason = std::int16_t;
using NPBool = std::uint8_t;
using NPMIMEType = char*;

// NPERR_NO_ERROR is the only value the loader treats as success; any other return from
// NP_GetEntryPoints or NP_Initialize is recorded as a failure.
constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
// Instance modes passed to NPP_New; PluginInstance::Create always passes NP_EMBED.
constexpr std::uint16_t NP_EMBED = 1;
constexpr std::uint16_t NP_FULL = 2;
constexpr std::uint16_t NP_NORMAL = 1;
// Reasons delivered with stream destruction and URL notification.
constexpr NPReason NPRES_DONE = 0;
constexpr NPReason NPRES_NETWORK_ERR = 1;
constexpr NPReason NPRES_USER_BREAK = 2;

// pdata is set by the plug-in and tested by PluginInstance::Exists; ndata is read back by HostOf,
// and only for a registered record.
struct NPP_t {
    void* pdata;   // the plug-in's
    void* ndata;   // the host's: the control object
};
using NPP = NPP_t*;

// Sixteen-bit unsigned fields limit clip coordinates to 0 through 65535.
struct NPRect {
    std::uint16_t top;
    std::uint16_t left;
    std::uint16_t bottom;
    std::uint16_t right;
};

// window holds an untyped native handle; x and y are signed while width and height are unsigned.
struct NPWindow {
    void* window;
    std::int32_t x;
    std::int32_t y;
    std::uint32_t width;
    std::uint32_t height;
    NPRect clipRect;
};

// len is signed; when the host keeps saved data it clamps a negative length to zero and caps it at
// the block's size.
struct NPSavedData {
    std::int32_t len;
    void* buf;
};

// end and lastmodified are 32-bit, so larger values cannot be carried in this record.
struct NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    std::uint32_t end;
    std::uint32_t lastmodified;
    void* notifyData;
};

// Only declared: these records pass through the tables as pointers and are never built here.
struct NPPrint;
struct NPEvent;

using NPP_NewProc = NPError (*)(NPMIMEType type, NPP instance, std::uint16_t mode, std::int16_t argc, char* argn[],
                                char* argv[], NPSavedData* saved);
using NPP_DestroyProc = NPError (*)(NPP instance, NPSavedData** save);
using NPP_SetWindowProc = NPError (*)(NPP instance, NPWindow* window);
using NPP_NewStreamProc = NPError (*)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                      std::uint16_t* stype);
using NPP_DestroyStreamProc = NPError (*)(NPP instance, NPStream* stream, NPReason reason);
using NPP_StreamAsFileProc = void (*)(NPP instance, NPStream* stream, const char* fname);
using NPP_WriteReadyProc = std::int32_t (*)(NPP instance, NPStream* stream);
using NPP_WriteProc = std::int32_t (*)(NPP instance, NPStream* stream, std::int32_t offset, std::int32_t len,
                                       void* buffer);
using NPP_PrintProc = void (*)(NPP instance, NPPrint* platformPrint);
using NPP_HandleEventProc = std::int16_t (*)(NPP instance, NPEvent* event);
using NPP_URLNotifyProc = void (*)(NPP instance, const char* url, NPReason reason, void* notifyData);

// The host zeroes the table and sets size to sizeof(NPPluginFuncs) before NP_GetEntryPoints; a
// size of zero marks the table as not yet prepared for the next load.
struct NPPluginFuncs {
    std::uint16_t size;
    std::uint16_t version;
    NPP_NewProc newp;
    NPP_DestroyProc destroy;
    NPP_SetWindowProc setwindow;
    NPP_NewStreamProc newstream;
    NPP_DestroyStreamProc destroystream;
    NPP_StreamAsFileProc asfile;
    NPP_WriteReadyProc writeready;
    NPP_WriteProc write;
    NPP_PrintProc print;
    NPP_HandleEventProc event;
    NPP_URLNotifyProc urlnotify;
    // Kept as a plain pointer so the table's size and layout match the classic record.
    void* javaClass;
};

using NPN_GetURLProc = NPError (*)(NPP instance, const char* url, const char* target);
using NPN_StatusProc = void (*)(NPP instance, const char* message);
using NPN_UserAgentProc = const char* (*)(NPP instance);
using NPN_MemAllocProc = void* (*)(std::uint32_t size);
using NPN_MemFreeProc = void (*)(void* block);
using NPN_UnusedProc = void (*)();

// NPN_UnusedProc slots are kept so that status, uagent and the memory functions sit at the offsets
// the plug-in reads them from.
struct NPNetscapeFuncs {
    std::uint16_t size;
    std::uint16_t version;
    NPN_GetURLProc geturl;
    NPN_UnusedProc posturl;
    NPN_UnusedProc requestread;
    NPN_UnusedProc newstream;
    NPN_UnusedProc write;
    NPN_UnusedProc destroystream;
    NPN_StatusProc status;
    NPN_UserAgentProc uagent;
    NPN_MemAllocProc memalloc;
    NPN_MemFreeProc memfree;
    NPN_UnusedProc memflush;
    NPN_UnusedProc reloadplugins;
    NPN_UnusedProc getJavaEnv;
    NPN_UnusedProc getJavaPeer;
    NPN_UnusedProc geturlnotify;
    NPN_UnusedProc posturlnotify;
};

using NP_GetEntryPointsProc = NPError (*)(NPPluginFuncs* functions);
using NP_InitializeProc = NPError (*)(NPNetscapeFuncs* functions);
using NP_ShutdownProc = NPError (*)();

}  // extern "C"
