// The plug-in's exports: the NPAPI entry points and the private djvup_
// exports the control looks up. Each finds its instance through the NPP's
// plug-in data and refuses a null record, a record without an instance and
// one whose instance is gone.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <string>

#include "kernel/AsciiCase.h"
#include "platform/com/Bstr.h"
#include "plugin/npdjvu/Contract.h"
#include "plugin/npdjvu/Instance.h"

// C linkage and default visibility let the control look these functions up by name.
#define NPDJVU_EXPORT extern "C" __attribute__((visibility("default")))

using npdjvu::Instance;

namespace {

// Shared by every instance: getUrl is set by NP_Initialize and cleared by NP_Shutdown, the others
// are set by the djvup_*Func exports.
npdjvu::HostCallbacks g_callbacks;
// Each instance New made and Destroy has not deleted; Find refuses any pdata not in this set.
std::set<Instance*> g_instances;

// A null record, or one with no plug-in data, has no instance.
Instance* Find(NPP record) {
    if (!record || !record->pdata) return nullptr;
    // The instance must be alive and belong to this very record: a record
    // copied, or one left over from an instance whose address was reused,
    // is refused.
    auto* instance = static_cast<Instance*>(record->pdata);
    return g_instances.count(instance) && instance->Record() == record ? instance : nullptr;
}

// Clamps to 0..32767: a negative value gives 0 and 40000 gives 32767.
std::int16_t Short(long long value) {
    return static_cast<std::int16_t>(std::clamp<long long>(value, 0, std::numeric_limits<std::int16_t>::max()));
}

// A value of the current page's information, 0 while it is not known.
std::int16_t CurrentPageValue(NPP record, int djvu::PageInfo::*field) {
    // The member pointer picks the field; without an instance, or while the current page is not
    // ready or fails to decode, the answer is 0.
    Instance* instance = Find(record);
    auto info = instance ? instance->CurrentPageInfo() : std::nullopt;
    return info ? Short((*info).*field) : 0;
}

// Refuses a record that already has a live instance. With nothrow, a failed allocation returns an
// error instead of an exception leaving through the C interface.
NPError New(NPMIMEType, NPP record, std::uint16_t, std::int16_t argc, char* argn[], char* argv[], NPSavedData*) {
    if (!record) return NPERR_GENERIC_ERROR;
    if (Find(record)) return NPERR_GENERIC_ERROR;   // this record has its instance already
    auto* instance = new (std::nothrow) Instance(record, g_callbacks);
    if (!instance) return NPERR_GENERIC_ERROR;
    // Registered before the parameters are applied, so Find already knows the instance while
    // ApplyParameters runs.
    g_instances.insert(instance);
    record->pdata = instance;
    // A negative argc counts as no parameters.
    instance->ApplyParameters(argc > 0 ? argc : 0, argn, argv);
    return NPERR_NO_ERROR;
}

NPError Destroy(NPP record, NPSavedData** save) {
    // The saved data is cleared even when the record has no instance.
    if (save) *save = nullptr;
    Instance* instance = Find(record);
    if (!instance) return NPERR_GENERIC_ERROR;
    g_instances.erase(instance);
    delete instance;
    // pdata is cleared after the delete, so the record no longer points at the freed instance.
    record->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError SetWindow(NPP record, NPWindow* window) {
    Instance* instance = Find(record);
    if (!instance) return NPERR_GENERIC_ERROR;
    // Without a window the instance is detached and given a size of zero.
    if (window)
        instance->SetWindow(window->window, window->width, window->height);
    else
        instance->SetWindow(nullptr, 0, 0);
    return NPERR_NO_ERROR;
}

NPError NewStream(NPP record, NPMIMEType, NPStream* stream, NPBool, std::uint16_t* type) {
    Instance* instance = Find(record);
    if (!instance || !stream) return NPERR_GENERIC_ERROR;
    // Every stream is read as a normal stream through WriteReady and Write.
    if (type) *type = NP_NORMAL;
    return instance->NewStream(stream);
}

NPError DestroyStream(NPP record, NPStream* stream, NPReason reason) {
    Instance* instance = Find(record);
    return instance ? instance->DestroyStream(stream, reason) : NPERR_GENERIC_ERROR;
}

std::int32_t WriteReady(NPP record, NPStream* stream) {
    Instance* instance = Find(record);
    // An unknown record is ready for 0 bytes, so nothing is delivered to it.
    return instance ? instance->WriteReady(stream) : 0;
}

std::int32_t Write(NPP record, NPStream* stream, std::int32_t offset, std::int32_t length, void* buffer) {
    Instance* instance = Find(record);
    // -1 for an unknown record; under NPAPI a negative answer from Write ends the stream.
    return instance ? instance->Write(stream, offset, length, buffer) : -1;
}

}  // namespace

NPDJVU_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* functions) {
    if (!functions) return NPERR_GENERIC_ERROR;
    // A table too small for the entries filled here is refused rather than
    // overrun.
    if (functions->size != 0 && functions->size < sizeof(NPPluginFuncs)) return NPERR_GENERIC_ERROR;
    functions->version = 11;
    functions->newp = &New;
    functions->destroy = &Destroy;
    functions->setwindow = &SetWindow;
    functions->newstream = &NewStream;
    functions->destroystream = &DestroyStream;
    // Entries this plug-in does not provide are set to null.
    functions->asfile = nullptr;
    functions->writeready = &WriteReady;
    functions->write = &Write;
    functions->print = nullptr;
    functions->event = nullptr;
    functions->urlnotify = nullptr;
    functions->javaClass = nullptr;
    return NPERR_NO_ERROR;
}

NPDJVU_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browser) {
    if (!browser) return NPERR_GENERIC_ERROR;
    // getUrl is taken only from a browser table at least as large as this build's NPNetscapeFuncs;
    // otherwise it stays null, and the instances check it before each call, so then no component
    // is fetched and no outside link is followed.
    g_callbacks.getUrl = browser->size >= sizeof(NPNetscapeFuncs) ? browser->geturl : nullptr;
    return NPERR_NO_ERROR;
}

NPDJVU_EXPORT NPError NP_Shutdown() {
    // Deletes every instance still registered; records still holding their address are refused by
    // Find because the set is emptied.
    for (Instance* instance : g_instances) delete instance;
    g_instances.clear();
    g_callbacks.getUrl = nullptr;
    return NPERR_NO_ERROR;
}

// A setter replaces the callback for all instances; a null one is checked by the instance before
// each call.
NPDJVU_EXPORT void djvup_ErrorFunc(DjvupErrorCallback callback) { g_callbacks.error = callback; }
NPDJVU_EXPORT void djvup_EventFunc(DjvupEventCallback callback) { g_callbacks.event = callback; }
NPDJVU_EXPORT void djvup_ComplexEventFunc(DjvupComplexEventCallback callback) { g_callbacks.complexEvent = callback; }
NPDJVU_EXPORT void djvup_SetPasswordFunc(DjvupPasswordCallback callback) { g_callbacks.password = callback; }

// 0 without an instance.
NPDJVU_EXPORT std::int32_t djvup_GetDocPagesCount(NPP record) {
    Instance* instance = Find(record);
    return instance ? instance->PageCount() : 0;
}

// The format version answered is the current page's versionMinor.
NPDJVU_EXPORT std::int16_t djvup_GetDocFormatVersion(NPP record) { return CurrentPageValue(record, &djvu::PageInfo::versionMinor); }
NPDJVU_EXPORT std::int16_t djvup_GetPageResolution(NPP record) { return CurrentPageValue(record, &djvu::PageInfo::dpi); }
NPDJVU_EXPORT std::int16_t djvup_GetPageLength(NPP record) { return CurrentPageValue(record, &djvu::PageInfo::height); }
NPDJVU_EXPORT std::int16_t djvup_GetPageWidth(NPP record) { return CurrentPageValue(record, &djvu::PageInfo::width); }

NPDJVU_EXPORT void djvup_GetDocType(NPP record, char16_t** type) {
    // With a null `type` nothing is written.
    if (!type) return;
    Instance* instance = Find(record);
    const std::string kind = instance ? instance->DocumentKind() : "";
    // Widening each byte to char16_t works because DocumentKind answers only ASCII words, or ""
    // without an instance.
    const std::u16string wide(kind.begin(), kind.end());   // the words are ASCII
    *type = platform::BstrFrom(wide);
}

NPDJVU_EXPORT void djvup_ScrollImage(NPP record, std::int32_t dx, std::int32_t dy) {
    if (Instance* instance = Find(record)) instance->Scroll(dx, dy);
}

NPDJVU_EXPORT void djvup_NavView(NPP record, std::int32_t step) {
    if (Instance* instance = Find(record)) instance->Navigate(step);
}

// The third argument, the type asked for, is ignored.
NPDJVU_EXPORT void djvup_SaveAs(NPP record, const char* fileName, const char*) {
    // The document is saved as it came, whatever type is asked for.
    if (Instance* instance = Find(record)) instance->SaveDocument(fileName);
}

NPDJVU_EXPORT void djvup_CopySelectedText(NPP record) {
    if (Instance* instance = Find(record)) instance->CopySelectedText();
}
NPDJVU_EXPORT void djvup_CopyImage(NPP record) {
    if (Instance* instance = Find(record)) instance->CopyPageImage();
}

NPDJVU_EXPORT void djvup_SelectedAllText(NPP record) {
    if (Instance* instance = Find(record)) instance->SelectAllText();
}

NPDJVU_EXPORT void djvup_UnSelectText(NPP record) {
    if (Instance* instance = Find(record)) instance->UnselectText();
}

NPDJVU_EXPORT void djvup_ExportImageAs(NPP record, const char* fileName) {
    if (Instance* instance = Find(record)) instance->ExportPage(fileName);
}

NPDJVU_EXPORT void djvup_SearchText(NPP record, const char* expression, std::uint32_t matchCase,
                                    std::uint32_t wholeWord, std::uint32_t allMatches, std::int32_t colour) {
    if (Instance* instance = Find(record))
        instance->SearchText(expression, (matchCase & 0xFF) != 0, (wholeWord & 0xFF) != 0, (allMatches & 0xFF) != 0, colour);
}

NPDJVU_EXPORT void djvup_AddHighlightRect(NPP record, std::int32_t x, std::int32_t y, std::int32_t width,
                                          std::int32_t height, std::int32_t colour) {
    Instance* instance = Find(record);
    // Empty or negative sizes are dropped.
    if (!instance || width <= 0 || height <= 0) return;
    // Sums are made in 64 bits: x = 2147483000 with width 1000 passes INT_MAX, and the rectangle
    // is dropped.
    const long long right = static_cast<long long>(x) + width, top = static_cast<long long>(y) + height;
    if (right > std::numeric_limits<int>::max() || top > std::numeric_limits<int>::max()) return;
    instance->AddHighlight(djvu::PageRect{x, y, static_cast<int>(right), static_cast<int>(top)}, colour);
}

NPDJVU_EXPORT void djvup_ClearHighlightRects(NPP record) {
    if (Instance* instance = Find(record)) instance->ClearHighlights();
}

NPDJVU_EXPORT void djvup_RestoreDefaults(NPP record) {
    if (Instance* instance = Find(record)) instance->RestoreDefaults();
}

NPDJVU_EXPORT void djvup_ClearCache(NPP record) {
    if (Instance* instance = Find(record)) instance->ClearCache();
}

NPDJVU_EXPORT void djvup_PrintDocTo(NPP record, std::int32_t, std::int32_t firstPage, std::int32_t lastPage,
                                    std::int32_t zoomCode, const char* printerName, std::int32_t options) {
    // The second argument is ignored.
    if (Instance* instance = Find(record)) instance->Print(firstPage, lastPage, zoomCode, printerName, options);
}

NPDJVU_EXPORT void djvup_OpenDlgCommand(NPP record, const char* command) {
    if (Instance* instance = Find(record)) instance->OpenCommand(command);
}

NPDJVU_EXPORT void djvup_SetProperty(NPP record, const char* name, const char* text, double real, std::int32_t i32,
                                     std::int16_t i16, std::uint32_t flag) {
    // Every typed value goes through; the instance picks the one the property's name uses.
    if (Instance* instance = Find(record)) instance->SetProperty(name, npdjvu::PropertyValue{text, real, i32, i16, flag});
}

NPDJVU_EXPORT void djvup_GetProperty(NPP record, const char* name, DjvupText* text, double* real, std::int32_t* i32,
                                     std::int16_t* i16, std::uint8_t* flag) {
    Instance* instance = Find(record);
    if (!instance) return;
    auto answer = instance->GetProperty(name);
    // For an unknown property, or without an instance, no output is touched.
    if (!answer) return;
    if (text && text->assign)
        text->assign(text, answer->text.c_str(), static_cast<std::uint32_t>(answer->text.size()));
    if (real) *real = answer->real;
    if (i32) *i32 = answer->i32;
    if (i16) *i16 = answer->i16;
    if (flag) *flag = answer->flag;
}

NPDJVU_EXPORT void djvup_ShowMagnifier(NPP record, std::uint32_t show) {
    // Only the low byte of `show` counts.
    if (Instance* instance = Find(record)) instance->ShowMagnifier((show & 0xFF) != 0);
}

NPDJVU_EXPORT void djvup_Redraw(NPP record) {
    if (Instance* instance = Find(record)) instance->RenderWanted();
}

NPDJVU_EXPORT void djvup_DoHyperlink(NPP record, const char* url, const char* target, const char*) {
    // The third argument is ignored.
    if (Instance* instance = Find(record)) instance->FollowLink(url, target);
}

NPDJVU_EXPORT void djvup_WriteDebugInfoToFile(NPP record, const char* fileName) {
    Instance* instance = Find(record);
    if (!instance || !fileName) return;
    // If the file cannot be opened, the writes below fail silently and nothing is written.
    std::ofstream out(fileName);
    const npdjvu::ViewSettings& s = instance->Settings();
    // The page is written 1-based.
    out << "pages " << instance->PageCount() << "\npage " << s.page + 1 << "\nzoom " << npdjvu::ZoomText(s.zoom)
        << "\nmode " << npdjvu::ModeText(s.mode) << "\nlayout " << npdjvu::LayoutText(s.layout) << "\ncache bytes "
        << instance->Cache().Bytes() << "\n";
}
