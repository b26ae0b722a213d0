#pragma once
// The Netscape plug-in interface as the plug-in and its host share it: the
// records and function tables in their classic field order, with this
// platform's natural sizes and alignment. Functions use the C calling
// convention; the caller cleans up. Header-only, for both sides: the host
// (Vellora) includes it, and so does a plug-in, which needs nothing else of
// the host.
//
// Version. The host hands over the browser table with version 9 (major 0,
// minor 9) and its size; it fills the size of the plug-in table before asking
// for it. Each side reads only the fields the other's size covers; fields are
// only ever added at the end.
//
// Threads. The host is single-threaded per control: NP_GetEntryPoints,
// NP_Initialize and the registrations of PluginContract.h run on the thread
// that creates the first control of the process, under the host's
// process-wide plug-in lock; NP_Shutdown runs on the thread that releases
// the last control or asks whether the module can unload. Every NPP_* call of
// an instance comes from the thread that created its control, and the
// plug-in calls the browser functions and the host's callbacks on that thread
// too: the host takes no locks for them. Work a plug-in does on threads of
// its own reaches the host only after the plug-in has moved it back to that
// thread.
//
// Re-entry. Inside any NPP_* or djvup_* call the plug-in may call the browser
// functions and the host's callbacks; the host may in turn call into the
// plug-in again (a NPN_GetURL may open a stream into the instance at once).
// The host ignores callbacks and browser calls with a null instance; an
// instance is not used again after its NPP_Destroy has returned.
//
// Memory. Each side frees what it allocates, with two exceptions: saved
// data (NPSavedData and its buffer), which the plug-in allocates with
// NPN_MemAlloc and the host frees with NPN_MemFree, and the document type of
// djvup_GetDocType, which the caller frees. Every pointer handed to a call is
// valid for that call only unless its record says otherwise below; a side
// copies whatever it needs later.

#include <cstdint>

extern "C" {

using NPError = std::int16_t;
using NPReason = std::int16_t;
using NPBool = std::uint8_t;
using NPMIMEType = char*;

constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr std::uint16_t NP_EMBED = 1;
constexpr std::uint16_t NP_FULL = 2;
constexpr std::uint16_t NP_NORMAL = 1;
constexpr NPReason NPRES_DONE = 0;
constexpr NPReason NPRES_NETWORK_ERR = 1;
constexpr NPReason NPRES_USER_BREAK = 2;

// The instance record. The host owns it (one per control) and passes the
// same address to every call about that instance, from NPP_New until
// NPP_Destroy returns; the host may then start a new instance in the same
// record. pdata is the plug-in's: it sets it in NPP_New and lets go of what
// it points to in NPP_Destroy. ndata is the host's and never touched by the
// plug-in.
struct NPP_t {
    void* pdata;   // the plug-in's
    void* ndata;   // the host's: the control object
};
using NPP = NPP_t*;

struct NPRect {
    std::uint16_t top;
    std::uint16_t left;
    std::uint16_t bottom;
    std::uint16_t right;
};

// The host's record of the control's window: the native handle, and zeroes
// for the rest. Valid from NPP_SetWindow until NPP_Destroy of the instance;
// later size changes are not announced again, the plug-in follows its window
// itself.
struct NPWindow {
    void* window;
    std::int32_t x;
    std::int32_t y;
    std::uint32_t width;
    std::uint32_t height;
    NPRect clipRect;
};

// Data a plug-in leaves at NPP_Destroy for the next instance. The plug-in
// allocates the record and its buffer with NPN_MemAlloc; from then on the
// host owns both, hands the record to every later NPP_New (valid for that
// call only: the plug-in copies what it keeps and frees nothing), and frees
// both with NPN_MemFree when newer data replaces it or the plug-in is shut
// down.
struct NPSavedData {
    std::int32_t len;
    void* buf;
};

// A document stream. The host owns the record: valid from NPP_NewStream
// until NPP_DestroyStream returns. url stays valid as long as the record;
// pdata is the plug-in's. The bytes of an NPP_Write are valid for that call.
struct NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    std::uint32_t end;
    std::uint32_t lastmodified;
    void* notifyData;
};

struct NPPrint;
struct NPEvent;

// The plug-in's side. NPP_New gets the MIME type and the creation parameters
// as two arrays of argc texts (each array also ended by a null entry), valid
// for the call only. Only newp, destroy, setwindow, newstream,
// destroystream, writeready and write are called; the rest may be null.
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

// Filled by the plug-in in NP_GetEntryPoints, into a record the host owns
// and keeps until NP_Shutdown; the functions must stay callable until then.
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
    void* javaClass;
};

// The host's side. The table is the host's, valid until NP_Shutdown returns;
// the functions stay callable as long as the host is loaded. NPN_UserAgent's
// text is the host's and never freed. NPN_MemAlloc gives a block of the C
// heap (null when none is left); NPN_MemFree takes such a block back, and
// does nothing for null.
using NPN_GetURLProc = NPError (*)(NPP instance, const char* url, const char* target);
using NPN_StatusProc = void (*)(NPP instance, const char* message);
using NPN_UserAgentProc = const char* (*)(NPP instance);
using NPN_MemAllocProc = void* (*)(std::uint32_t size);
using NPN_MemFreeProc = void (*)(void* block);
using NPN_UnusedProc = void (*)();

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

// The module's exports, called in this order per load: NP_GetEntryPoints,
// NP_Initialize (non-zero results are failures), and NP_Shutdown once when
// the host lets the plug-in go. A later load starts again with
// NP_GetEntryPoints.
using NP_GetEntryPointsProc = NPError (*)(NPPluginFuncs* functions);
using NP_InitializeProc = NPError (*)(NPNetscapeFuncs* functions);
using NP_ShutdownProc = NPError (*)();

}  // extern "C"
