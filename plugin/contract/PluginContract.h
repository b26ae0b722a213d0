#pragma once
// The private exports of the plug-in file npdjvu.dll beyond the plug-in
// interface, and the callbacks the host registers with it. Every export
// takes the instance's NPP first; texts are 8-bit (UTF-8 where noted);
// flags are 32-bit words whose low byte counts. Threads, re-entry, memory
// and version follow NPAPI.h.
//
// A plug-in exports the three NP_* entry points and the djvup_* names of
// kPrivateExportNames, with C linkage and nothing else: the host looks them
// up by name after NP_Initialize. A missing one leaves the plug-in loaded
// but unusable (the load reports it); only djvup_WriteDebugInfoToFile is
// optional, and neither it nor djvup_Redraw is called. Hidden visibility
// alone does not hold a module to that list (instances of standard-library
// templates are exported by their own declaration), so a plug-in links with
// a version script naming its exports, as Vellora does with its own.
//
// Texts the host passes are valid for the call. Out-parameters are the
// caller's storage, written during the call only.
//
// Callbacks. The four registrations are called once per load, after
// NP_Initialize, each with a function of the host that stays valid until
// NP_Shutdown returns. The plug-in calls them with the NPP of the instance
// concerned (the host ignores a null one), on the control's thread, and may
// do so from inside any call the host makes into it; the texts it passes are
// its own and need to live only for the call.

#include <cstdint>

#include "plugin/contract/NPAPI.h"

extern "C" {

// The text object djvup_GetProperty fills: the plug-in hands its text to
// assign, which the host supplies, so the host owns the storage. assign
// copies `length` bytes (the text need not end with a zero byte and may be
// freed once assign returns), replaces what an earlier assign stored, and may
// be called any number of times during the djvup_GetProperty call, never
// after it. The plug-in never writes data or length itself and frees
// nothing.
struct DjvupText {
    char* data;              // null until assigned; ends with a zero byte
    std::uint32_t length;
    void (*assign)(DjvupText* self, const char* text, std::uint32_t length);
};

// A password request: the retry count, the document's address (UTF-8) and
// two text buffers the answer goes into. The plug-in owns the record and
// the url; during the callback the host writes the answer into the buffers,
// each ended by a zero byte within its 128 bytes, and sets *supplied to
// non-zero when it gave one (zero otherwise).
struct DjvupPasswordRequest {
    std::int32_t retryCount;
    const char* url;
    char userId[128];
    char password[128];
};

using DjvupErrorCallback = void (*)(NPP instance, const char* message);
using DjvupEventCallback = void (*)(NPP instance, const char* name, const char* text, std::int32_t ignored1,
                                    std::int32_t ignored2, std::int32_t value1, std::int32_t value2);
using DjvupComplexEventCallback = void (*)(NPP instance, const char* name, const char* text1, const char* text2,
                                           const char* text3, std::int32_t ignored1, std::int32_t ignored2,
                                           std::int32_t ignored3, std::int32_t ignored4, std::int32_t ignored5,
                                           std::int32_t flag);
using DjvupPasswordCallback = void (*)(NPP instance, DjvupPasswordRequest* request, std::uint32_t* supplied);

using djvup_WriteDebugInfoToFile_t = void (*)(NPP, const char* fileName);
using djvup_GetDocPagesCount_t = std::int32_t (*)(NPP);
using djvup_GetShort_t = std::int16_t (*)(NPP);
// The document type as a BSTR the plug-in allocates (SysAllocString of the
// process's platform) and the caller takes over and frees.
using djvup_GetDocType_t = void (*)(NPP, char16_t** type);
using djvup_ScrollImage_t = void (*)(NPP, std::int32_t dx, std::int32_t dy);
using djvup_NavView_t = void (*)(NPP, std::int32_t view);
using djvup_SaveAs_t = void (*)(NPP, const char* utf8FileName, const char* docType);   // docType: ANSI
using djvup_Command_t = void (*)(NPP);
using djvup_ExportImageAs_t = void (*)(NPP, const char* utf8FileName);
using djvup_SearchText_t = void (*)(NPP, const char* utf8Expression, std::uint32_t flag1, std::uint32_t flag2,
                                    std::uint32_t flag3, std::int32_t colour);
using djvup_AddHighlightRect_t = void (*)(NPP, std::int32_t x, std::int32_t y, std::int32_t width,
                                          std::int32_t height, std::int32_t colour);
using djvup_PrintDocTo_t = void (*)(NPP, std::int32_t zero, std::int32_t firstPage, std::int32_t lastPage,
                                    std::int32_t zoomCode, const char* utf8Printer, std::int32_t options);
using djvup_OpenDlgCommand_t = void (*)(NPP, const char* command);
using djvup_SetProperty_t = void (*)(NPP, const char* name, const char* text, double real, std::int32_t i32,
                                     std::int16_t i16, std::uint32_t flag);
using djvup_GetProperty_t = void (*)(NPP, const char* name, DjvupText* text, double* real, std::int32_t* i32,
                                     std::int16_t* i16, std::uint8_t* flag);
using djvup_ShowMagnifier_t = void (*)(NPP, std::uint32_t flag);
using djvup_ErrorFunc_t = void (*)(DjvupErrorCallback);
using djvup_EventFunc_t = void (*)(DjvupEventCallback);
using djvup_ComplexEventFunc_t = void (*)(DjvupComplexEventCallback);
using djvup_DoHyperlink_t = void (*)(NPP, const char* utf8Url, const char* target, const char* comment);
using djvup_SetPasswordFunc_t = void (*)(DjvupPasswordCallback);

}  // extern "C"

namespace vellora {

// The private entry points in the order they are looked up; null when the
// plug-in lacks one. The host keeps this record; a plug-in may use the names
// to check its own exports.
struct PluginEntryPoints {
    djvup_WriteDebugInfoToFile_t WriteDebugInfoToFile;
    djvup_GetDocPagesCount_t GetDocPagesCount;
    djvup_GetShort_t GetDocFormatVersion;
    djvup_GetShort_t GetPageResolution;
    djvup_GetShort_t GetPageLength;
    djvup_GetShort_t GetPageWidth;
    djvup_GetDocType_t GetDocType;
    djvup_ScrollImage_t ScrollImage;
    djvup_NavView_t NavView;
    djvup_SaveAs_t SaveAs;
    djvup_Command_t CopySelectedText;
    djvup_Command_t SelectedAllText;
    djvup_Command_t UnSelectText;
    djvup_Command_t CopyImage;
    djvup_ExportImageAs_t ExportImageAs;
    djvup_SearchText_t SearchText;
    djvup_AddHighlightRect_t AddHighlightRect;
    djvup_Command_t ClearHighlightRects;
    djvup_Command_t RestoreDefaults;
    djvup_Command_t ClearCache;
    djvup_PrintDocTo_t PrintDocTo;
    djvup_OpenDlgCommand_t OpenDlgCommand;
    djvup_GetProperty_t GetProperty;
    djvup_SetProperty_t SetProperty;
    djvup_ShowMagnifier_t ShowMagnifier;
    djvup_Command_t Redraw;
    djvup_ErrorFunc_t ErrorFunc;
    djvup_EventFunc_t EventFunc;
    djvup_ComplexEventFunc_t ComplexEventFunc;
    djvup_DoHyperlink_t DoHyperlink;
    djvup_SetPasswordFunc_t SetPasswordFunc;
};

// The export names, in the same order.
inline constexpr const char* kPrivateExportNames[] = {
    "djvup_WriteDebugInfoToFile", "djvup_GetDocPagesCount", "djvup_GetDocFormatVersion", "djvup_GetPageResolution",
    "djvup_GetPageLength",        "djvup_GetPageWidth",     "djvup_GetDocType",          "djvup_ScrollImage",
    "djvup_NavView",              "djvup_SaveAs",           "djvup_CopySelectedText",    "djvup_SelectedAllText",
    "djvup_UnSelectText",         "djvup_CopyImage",        "djvup_ExportImageAs",       "djvup_SearchText",
    "djvup_AddHighlightRect",     "djvup_ClearHighlightRects", "djvup_RestoreDefaults",  "djvup_ClearCache",
    "djvup_PrintDocTo",           "djvup_OpenDlgCommand",   "djvup_GetProperty",         "djvup_SetProperty",
    "djvup_ShowMagnifier",        "djvup_Redraw",           "djvup_ErrorFunc",           "djvup_EventFunc",
    "djvup_ComplexEventFunc",     "djvup_DoHyperlink",      "djvup_SetPasswordFunc",
};
static_assert(sizeof(PluginEntryPoints) == sizeof(kPrivateExportNames));

}  // namespace vellora
