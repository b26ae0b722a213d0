// A plug-in file for the host's tests. It implements the whole contract the
// host expects of npdjvu.dll and writes every call it receives, with its
// arguments, into a log the tests read through the recorder_ exports. The
// tests also tell it how to answer. Built in variants: OMIT_<export> leaves
// an export out, FAIL_NP_GetEntryPoints and FAIL_NP_Initialize make those
// calls fail.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugin/contract/PluginContract.h"

// C linkage and default visibility let the host look up each export by its plain name.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Every logged call in arrival order, read back through recorder_LogSize and recorder_LogLine.
std::vector<std::string> g_log;
// Test-chosen answers keyed by text. Numbers are parsed only when used.
std::map<std::string, std::string> g_answers;
// Pointer to the browser table from NP_Initialize. It supplies memalloc, geturl and uagent.
NPNetscapeFuncs* g_browser = nullptr;
// The registered host callbacks. Each stays null until registered, and the Fire exports do nothing
// while it is null.
DjvupErrorCallback g_onError = nullptr;
DjvupEventCallback g_onEvent = nullptr;
DjvupComplexEventCallback g_onComplexEvent = nullptr;
DjvupPasswordCallback g_onPassword = nullptr;
// The instance most recently given to NPP_New. The Fire exports and recorder_GetURL pass it to the
// host.
NPP g_lastInstance = nullptr;
// Only its address matters: NPP_New stores it as pdata, so NPP_Destroy and the property calls can
// tell an instance this plug-in set up.
int g_instanceData = 0;
unsigned long long g_written = 0;   // bytes offered to NPP_Write, for the benchmarks

// Quotes a string and writes null for a null pointer, so logs tell an empty text from a missing
// one.
std::string Text(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Lines longer than the 1023 characters the buffer holds are cut short by vsnprintf.
std::string Format(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

void Log(std::string line) { g_log.push_back(std::move(line)); }

// A missing key gives the fallback. A value that is not a base-10 number parses to 0.
long Answer(const std::string& key, long fallback) {
    auto it = g_answers.find(key);
    return it == g_answers.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
}

[[maybe_unused]] NPError NewInstance(NPMIMEType type, NPP instance, std::uint16_t mode, std::int16_t argc, char* argn[], char* argv[],
                    NPSavedData* saved) {
    std::string line = Format("NPP_New type=%s mode=%u argc=%d", Text(type).c_str(), mode, argc);
    for (int i = 0; i < argc; ++i) line += " " + std::string(argn[i]) + "=" + Text(argv[i]);
    // Reads one entry past argc, so the host must pass arrays of argc + 1 entries. For argc 2 it
    // checks argn[2] and argv[2].
    line += argn[argc] == nullptr && argv[argc] == nullptr ? " ends=null" : " ends=missing";
    line += saved ? Format(" saved=%d", saved->len) : " saved=null";
    Log(line);
    instance->pdata = &g_instanceData;
    g_lastInstance = instance;
    return NPERR_NO_ERROR;
}

[[maybe_unused]] NPError DestroyInstance(NPP instance, NPSavedData** save) {
    Log(Format("NPP_Destroy pdata=%s", instance->pdata == &g_instanceData ? "ours" : "other"));
    // With "save" at 5, allocates the NPSavedData and a 5-byte buffer of 'S' through the browser's
    // memalloc, so the host owns both.
    long savedLength = Answer("save", 0);
    if (save && savedLength > 0 && g_browser) {
        auto* data = static_cast<NPSavedData*>(g_browser->memalloc(sizeof(NPSavedData)));
        data->len = static_cast<std::int32_t>(savedLength);
        data->buf = g_browser->memalloc(static_cast<std::uint32_t>(savedLength));
        std::memset(data->buf, 'S', static_cast<size_t>(savedLength));
        *save = data;
    }
    instance->pdata = nullptr;
    return NPERR_NO_ERROR;
}

[[maybe_unused]] NPError SetWindow(NPP, NPWindow* window) {
    // Tolerates a null window and logs zeros for its fields.
    Log(Format("NPP_SetWindow window=%s x=%d y=%d width=%u height=%u", window && window->window ? "set" : "null",
               window ? window->x : 0, window ? window->y : 0, window ? window->width : 0, window ? window->height : 0));
    return NPERR_NO_ERROR;
}

[[maybe_unused]] NPError NewStream(NPP, NPMIMEType type, NPStream* stream, NPBool seekable, std::uint16_t* stype) {
    Log(Format("NPP_NewStream type=%s url=%s seekable=%u", Text(type).c_str(), Text(stream->url).c_str(), seekable));
    // The stream type defaults to NP_NORMAL unless the answer "stype" names another.
    if (stype) *stype = static_cast<std::uint16_t>(Answer("stype", NP_NORMAL));
    return NPERR_NO_ERROR;
}

[[maybe_unused]] NPError DestroyStream(NPP, NPStream* stream, NPReason reason) {
    Log(Format("NPP_DestroyStream url=%s reason=%d", Text(stream->url).c_str(), reason));
    return NPERR_NO_ERROR;
}

// With the answer "quiet" set, stream writes are counted but not logged,
// so that benchmarks measure the host rather than the log. A flag of its
// own, kept with the answers, so that a quiet write costs no look-up.
bool g_quiet = false;
// A plain flag rather than a map look-up, kept in step by recorder_SetAnswer and recorder_Clear.
bool Quiet() { return g_quiet; }

[[maybe_unused]] std::int32_t WriteReady(NPP, NPStream*) {
    // A quiet write-ready skips the log and the "WriteReady" answer alike.
    if (Quiet()) return 0x0FFFFFFF;
    Log("NPP_WriteReady");
    return static_cast<std::int32_t>(Answer("WriteReady", 0x0FFFFFFF));
}

[[maybe_unused]] std::int32_t Write(NPP instance, NPStream*, std::int32_t offset, std::int32_t len, void* buffer) {
    if (Quiet()) {
        // Negative or zero lengths add nothing to the count.
        g_written += len > 0 ? static_cast<unsigned long long>(len) : 0;
        return len;
    }
    // The first byte shows where in the document the bytes come from.
    int first = buffer && len > 0 ? static_cast<unsigned char>(*static_cast<const char*>(buffer)) : -1;
    Log(Format("NPP_Write offset=%d len=%d first=%d", offset, len, first));
    // A hostile plug-in: once, it asks the browser for a URL from inside a write.
    if (auto url = g_answers.find("reenter:url"); url != g_answers.end() && g_browser && g_browser->geturl) {
        // The URL is copied before its entry is erased, since erasing frees the string the
        // iterator points to.
        std::string address = url->second;
        auto target = g_answers.find("reenter:target");
        std::string frame = target == g_answers.end() ? std::string() : target->second;
        // Erased before calling geturl, so a write the host makes from inside that call does not
        // re-enter a second time.
        g_answers.erase("reenter:url");
        g_browser->geturl(instance, address.c_str(), frame.empty() ? nullptr : frame.c_str());
    }
    g_written += len > 0 ? static_cast<unsigned long long>(len) : 0;
    // Accepts the whole length unless the answer "Write" names another count.
    return static_cast<std::int32_t>(Answer("Write", len));
}

// The length handed over is the text's own unless the tests chose another.
void AssignHostText(DjvupText* text, const std::string& value, const std::string& name) {
    // With "textlength:<name>" set, the length handed over can differ from the text's real size.
    auto length = static_cast<std::uint32_t>(Answer("textlength:" + name, static_cast<long>(value.size())));
    // The text goes to the host through its own assign callback. Without an object or callback
    // nothing is written.
    if (text && text->assign) text->assign(text, value.c_str(), length);
}

}  // namespace

// The recorder's own exports, for the tests.
EXPORT int recorder_LogSize() { return static_cast<int>(g_log.size()); }
EXPORT const char* recorder_LogLine(int index) {
    // An index outside the log gives nullptr instead of a line.
    return index >= 0 && index < static_cast<int>(g_log.size()) ? g_log[static_cast<size_t>(index)].c_str() : nullptr;
}
// Also clears answers and the quiet flag, so tests set their answers after clearing, as the
// saved-data test does.
EXPORT void recorder_Clear() {
    g_log.clear();
    g_written = 0;
    g_answers.clear();
    g_quiet = false;
}
EXPORT unsigned long long recorder_Written() { return g_written; }
// Keys: "reenter:url" and "reenter:target" (the next NPP_Write calls
// NPN_GetURL with them, once), "quiet" (stream writes counted, not logged), "WriteReady", "Write", "stype", "save" (bytes NPP_Destroy saves),
// and per property name "text:<name>", "real:<name>", "i32:<name>",
// "i16:<name>", "flag:<name>" for djvup_GetProperty, and "textlength:<name>"
// for the length it claims for its text.
EXPORT void recorder_SetAnswer(const char* key, const char* value) {
    // A null value is stored as an empty string. The quiet flag is recomputed on every call.
    g_answers[key] = value ? value : "";
    g_quiet = g_answers.count("quiet") != 0;
}
EXPORT void recorder_FireError(const char* message) {
    if (g_onError) g_onError(g_lastInstance, message);
}
EXPORT void recorder_FireEvent(const char* name, const char* text, int value1, int value2) {
    // The two arguments in the middle of the callback are always passed as zero.
    if (g_onEvent) g_onEvent(g_lastInstance, name, text, 0, 0, value1, value2);
}
EXPORT void recorder_FireComplexEvent(const char* name, const char* url, const char* target, const char* comment,
                                      int flag) {
    if (g_onComplexEvent) g_onComplexEvent(g_lastInstance, name, url, target, comment, 0, 0, 0, 0, 0, flag);
}
// Asks the host for credentials; answers what the host supplied as
// "<supplied> <userId> <password>".
EXPORT const char* recorder_FirePassword(const char* url, int retryCount) {
    // Static so that the returned pointer stays valid until the next call.
    static std::string answer;
    DjvupPasswordRequest request{};
    request.retryCount = retryCount;
    request.url = url;
    std::uint32_t supplied = 0;
    if (g_onPassword) g_onPassword(g_lastInstance, &request, &supplied);
    // Forces each array to end in a terminator in case the host filled it to the last byte.
    request.userId[sizeof request.userId - 1] = '\0';
    request.password[sizeof request.password - 1] = '\0';
    answer = std::to_string(supplied) + " " + request.userId + " " + request.password;
    return answer.c_str();
}
// The user agent is requested with a null instance.
EXPORT const char* recorder_UserAgent() { return g_browser && g_browser->uagent ? g_browser->uagent(nullptr) : nullptr; }
EXPORT int recorder_GetURL(const char* url, const char* target, int withInstance) {
    // Returns -1 when there is no browser table or no geturl, and otherwise the host's NPError.
    return g_browser && g_browser->geturl ? g_browser->geturl(withInstance ? g_lastInstance : nullptr, url, target) : -1;
}

#ifndef OMIT_NP_GetEntryPoints
EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* functions) {
    // Logs the size the host put into the table before filling anything.
    Log(Format("NP_GetEntryPoints size=%u", functions ? functions->size : 0));
#ifdef FAIL_NP_GetEntryPoints
    // The failing variant returns before filling the table, so the host gets no NPP functions.
    return NPERR_GENERIC_ERROR;
#else
    // Fills version 11 and the seven NPP functions the tests use.
    functions->version = 11;
    functions->newp = &NewInstance;
    functions->destroy = &DestroyInstance;
    functions->setwindow = &SetWindow;
    functions->newstream = &NewStream;
    functions->destroystream = &DestroyStream;
    functions->writeready = &WriteReady;
    functions->write = &Write;
    return NPERR_NO_ERROR;
#endif
}
#endif

#ifndef OMIT_NP_Initialize
EXPORT NPError NP_Initialize(NPNetscapeFuncs* functions) {
    Log(Format("NP_Initialize size=%u version=%u", functions ? functions->size : 0, functions ? functions->version : 0));
    // Stored before the failing variant returns, so the browser table stays reachable even after a
    // failed initialise.
    g_browser = functions;
#ifdef FAIL_NP_Initialize
    return NPERR_GENERIC_ERROR;
#else
    return NPERR_NO_ERROR;
#endif
}
#endif

#ifndef OMIT_NP_Shutdown
EXPORT NPError NP_Shutdown() {
    Log("NP_Shutdown");
    return NPERR_NO_ERROR;
}
#endif

#ifndef OMIT_djvup_WriteDebugInfoToFile
// The one export whose absence the host accepts: the no_debuginfo variant still loads with status
// 1.
EXPORT void djvup_WriteDebugInfoToFile(NPP, const char* name) { Log("djvup_WriteDebugInfoToFile " + Text(name)); }
#endif
#ifndef OMIT_djvup_GetDocPagesCount
EXPORT std::int32_t djvup_GetDocPagesCount(NPP) {
    Log("djvup_GetDocPagesCount");
    return static_cast<std::int32_t>(Answer("GetDocPagesCount", 0));
}
#endif
// The int16 getters return their answer cut to 16 bits, or 0 when unset.
EXPORT std::int16_t djvup_GetDocFormatVersion(NPP) { Log("djvup_GetDocFormatVersion"); return static_cast<std::int16_t>(Answer("GetDocFormatVersion", 0)); }
EXPORT std::int16_t djvup_GetPageResolution(NPP) { Log("djvup_GetPageResolution"); return static_cast<std::int16_t>(Answer("GetPageResolution", 0)); }
EXPORT std::int16_t djvup_GetPageLength(NPP) { Log("djvup_GetPageLength"); return static_cast<std::int16_t>(Answer("GetPageLength", 0)); }
EXPORT std::int16_t djvup_GetPageWidth(NPP) { Log("djvup_GetPageWidth"); return static_cast<std::int16_t>(Answer("GetPageWidth", 0)); }
// Logs only; the output pointer is left unwritten.
EXPORT void djvup_GetDocType(NPP, char16_t**) { Log("djvup_GetDocType"); }
EXPORT void djvup_ScrollImage(NPP, std::int32_t dx, std::int32_t dy) { Log(Format("djvup_ScrollImage dx=%d dy=%d", dx, dy)); }
EXPORT void djvup_NavView(NPP, std::int32_t view) { Log(Format("djvup_NavView %d", view)); }
EXPORT void djvup_SaveAs(NPP, const char* name, const char* type) { Log("djvup_SaveAs " + Text(name) + " type=" + Text(type)); }
EXPORT void djvup_CopySelectedText(NPP) { Log("djvup_CopySelectedText"); }
EXPORT void djvup_SelectedAllText(NPP) { Log("djvup_SelectedAllText"); }
EXPORT void djvup_UnSelectText(NPP) { Log("djvup_UnSelectText"); }
EXPORT void djvup_CopyImage(NPP) { Log("djvup_CopyImage"); }
EXPORT void djvup_ExportImageAs(NPP, const char* name) { Log("djvup_ExportImageAs " + Text(name)); }
EXPORT void djvup_SearchText(NPP, const char* expression, std::uint32_t f1, std::uint32_t f2, std::uint32_t f3, std::int32_t colour) {
    Log(Format("djvup_SearchText %s %u %u %u colour=%d", Text(expression).c_str(), f1, f2, f3, colour));
}
EXPORT void djvup_AddHighlightRect(NPP, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t colour) {
    Log(Format("djvup_AddHighlightRect %d %d %d %d colour=%d", x, y, w, h, colour));
}
EXPORT void djvup_ClearHighlightRects(NPP) { Log("djvup_ClearHighlightRects"); }
EXPORT void djvup_RestoreDefaults(NPP) { Log("djvup_RestoreDefaults"); }
EXPORT void djvup_ClearCache(NPP) { Log("djvup_ClearCache"); }
EXPORT void djvup_PrintDocTo(NPP, std::int32_t zero, std::int32_t first, std::int32_t last, std::int32_t zoom, const char* printer, std::int32_t options) {
    Log(Format("djvup_PrintDocTo %d %d %d %d %s %d", zero, first, last, zoom, Text(printer).c_str(), options));
}
EXPORT void djvup_OpenDlgCommand(NPP, const char* command) { Log("djvup_OpenDlgCommand " + Text(command)); }

// The log records which output pointers the host passed. The instance counts as live while its
// pdata is set, from NPP_New until NPP_Destroy.
EXPORT void djvup_GetProperty(NPP instance, const char* name, DjvupText* text, double* real, std::int32_t* i32,
                              std::int16_t* i16, std::uint8_t* flag) {
    std::string n = name ? name : "";
    Log(Format("djvup_GetProperty %s instance=%s text=%s real=%s i32=%s i16=%s flag=%s", Text(name).c_str(),
               instance && instance->pdata ? "live" : "bare", text ? "obj" : "null", real ? "ptr" : "null",
               i32 ? "ptr" : "null", i16 ? "ptr" : "null", flag ? "ptr" : "null"));
    // Each answer is written only when its output pointer is non-null; the text goes through the
    // host's assign callback.
    if (auto it = g_answers.find("text:" + n); it != g_answers.end()) AssignHostText(text, it->second, n);
    if (auto it = g_answers.find("real:" + n); it != g_answers.end() && real) *real = std::strtod(it->second.c_str(), nullptr);
    if (auto it = g_answers.find("i32:" + n); it != g_answers.end() && i32) *i32 = static_cast<std::int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
    if (auto it = g_answers.find("i16:" + n); it != g_answers.end() && i16) *i16 = static_cast<std::int16_t>(std::strtol(it->second.c_str(), nullptr, 10));
    if (auto it = g_answers.find("flag:" + n); it != g_answers.end() && flag) *flag = static_cast<std::uint8_t>(std::strtol(it->second.c_str(), nullptr, 10));
}

EXPORT void djvup_SetProperty(NPP instance, const char* name, const char* text, double real, std::int32_t i32,
                              std::int16_t i16, std::uint32_t flag) {
    Log(Format("djvup_SetProperty %s instance=%s text=%s real=%g i32=%d i16=%d flag=%u", Text(name).c_str(),
               instance && instance->pdata ? "live" : "bare", Text(text).c_str(), real, i32, i16, flag & 0xFF));
}

EXPORT void djvup_ShowMagnifier(NPP, std::uint32_t flag) { Log(Format("djvup_ShowMagnifier %u", flag)); }

#ifndef OMIT_djvup_Redraw
EXPORT void djvup_Redraw(NPP) { Log("djvup_Redraw"); }
#endif
#ifndef OMIT_djvup_ErrorFunc
// A null callback is stored and logged as null, which unregisters it.
EXPORT void djvup_ErrorFunc(DjvupErrorCallback callback) {
    Log(callback ? "djvup_ErrorFunc set" : "djvup_ErrorFunc null");
    g_onError = callback;
}
#endif
#ifndef OMIT_djvup_EventFunc
EXPORT void djvup_EventFunc(DjvupEventCallback callback) {
    Log(callback ? "djvup_EventFunc set" : "djvup_EventFunc null");
    g_onEvent = callback;
}
#endif
#ifndef OMIT_djvup_ComplexEventFunc
EXPORT void djvup_ComplexEventFunc(DjvupComplexEventCallback callback) {
    Log(callback ? "djvup_ComplexEventFunc set" : "djvup_ComplexEventFunc null");
    g_onComplexEvent = callback;
}
#endif
#ifndef OMIT_djvup_DoHyperlink
EXPORT void djvup_DoHyperlink(NPP, const char* url, const char* target, const char* comment) {
    // Logs its three strings and does nothing more.
    Log(Format("djvup_DoHyperlink %s %s %s", Text(url).c_str(), Text(target).c_str(), Text(comment).c_str()));
}
#endif
#ifndef OMIT_djvup_SetPasswordFunc
EXPORT void djvup_SetPasswordFunc(DjvupPasswordCallback callback) {
    // Registered last in the load sequence; a variant without it fails with -12.
    Log(callback ? "djvup_SetPasswordFunc set" : "djvup_SetPasswordFunc null");
    g_onPassword = callback;
}
#endif
