// Drives the plug-in's exports as a hostile or confused caller would: a
// program of calls read from the input, on three instance records that may
// be live, destroyed or never created, copies of them and null; absurd
// numbers; texts that are empty, null, overlong or not UTF-8; files written
// only into a scratch folder, printing only to a recording print service.
//
// Input: a sequence of operations, each a byte choosing the export (modulo
// their number) followed by the bytes its arguments take; arguments read
// past the end are zero.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/system/PrintService.h"
#include "platform/ui/ClipboardService.h"
#include "plugin/npdjvu/Contract.h"
#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"

extern "C" {
// The exports are declared with C linkage, so these calls reach the plug-in's own exported
// symbols.
NPError NP_GetEntryPoints(NPPluginFuncs*);
NPError NP_Initialize(NPNetscapeFuncs*);
NPError NP_Shutdown();
void djvup_ErrorFunc(DjvupErrorCallback);
void djvup_EventFunc(DjvupEventCallback);
void djvup_ComplexEventFunc(DjvupComplexEventCallback);
void djvup_SetPasswordFunc(DjvupPasswordCallback);
std::int32_t djvup_GetDocPagesCount(NPP);
std::int16_t djvup_GetDocFormatVersion(NPP);
std::int16_t djvup_GetPageResolution(NPP);
std::int16_t djvup_GetPageLength(NPP);
std::int16_t djvup_GetPageWidth(NPP);
void djvup_GetDocType(NPP, char16_t**);
void djvup_ScrollImage(NPP, std::int32_t, std::int32_t);
void djvup_NavView(NPP, std::int32_t);
void djvup_SaveAs(NPP, const char*, const char*);
void djvup_CopySelectedText(NPP);
void djvup_CopyImage(NPP);
void djvup_SelectedAllText(NPP);
void djvup_UnSelectText(NPP);
void djvup_ExportImageAs(NPP, const char*);
void djvup_SearchText(NPP, const char*, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t);
void djvup_AddHighlightRect(NPP, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
void djvup_ClearHighlightRects(NPP);
void djvup_RestoreDefaults(NPP);
void djvup_ClearCache(NPP);
void djvup_PrintDocTo(NPP, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*, std::int32_t);
void djvup_OpenDlgCommand(NPP, const char*);
void djvup_SetProperty(NPP, const char*, const char*, double, std::int32_t, std::int16_t, std::uint32_t);
void djvup_GetProperty(NPP, const char*, DjvupText*, double*, std::int32_t*, std::int16_t*, std::uint8_t*);
void djvup_ShowMagnifier(NPP, std::uint32_t);
void djvup_Redraw(NPP);
void djvup_DoHyperlink(NPP, const char*, const char*, const char*);
}

namespace {

// Reads the arguments of the operations; zero once the input is used up.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    // Past the end every read gives zero, so an operation cut short by the input still gets all
    // its arguments.
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t Word() {
        std::uint32_t v = 0;
        // Four bytes, most significant first.
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    // Numbers a caller might send: small, at the edges of the range, or any.
    std::int32_t Number() {
        static constexpr std::int32_t kEdges[] = {0, 1, -1, 2, 3, 100, -100, 0x7FFF, -0x8000, 0x7FFFFFFF,
                                                  static_cast<std::int32_t>(0x80000000u), 65536, 1 << 30};
        const std::uint8_t how = Byte();
        // Bytes 0 to 127 give -16 to 111; 128 to 199 pick an edge value by the byte modulo 13 (128
        // gives index 11, 65536); 200 and above read a whole word.
        if (how < 128) return static_cast<std::int32_t>(how) - 16;
        if (how < 200) return kEdges[how % std::size(kEdges)];
        return static_cast<std::int32_t>(Word());
    }
    double Real() {
        static constexpr double kEdges[] = {0, 1, -1, 0.5, 1e-300, 1e300, -1e300, 400, 25};
        const std::uint8_t how = Byte();
        // Bytes 0 to 63 give multiples of ten up to 630; 64 to 127 pick an edge modulo 9.
        if (how < 64) return static_cast<double>(how) * 10;
        if (how < 128) return kEdges[how % std::size(kEdges)];
        // Bytes 128 to 135: odd ones give NaN, 130 and 134 give HUGE_VAL, 128 and 132 its
        // negative.
        if (how < 136) return how & 1 ? std::nan("") : (how & 2 ? HUGE_VAL : -HUGE_VAL);
        // Above 135, eight more bytes are taken as the raw bits of a double, so any NaN payload or
        // denormal can appear.
        std::uint64_t bits = std::uint64_t{Word()} << 32 | Word();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // A text: a length byte and that many bytes; 255 makes an overlong one
    // of a repeated byte.
    std::string Text() {
        const std::uint8_t n = Byte();
        // Two further bytes set the length, 100000 plus up to 255000, and the fill byte, whose low
        // bit is forced on so the text holds no zero byte.
        if (n == 255) return std::string(100000 + Byte() * 1000, static_cast<char>(Byte() | 1));
        std::string s;
        // Stops early when the input runs out; n is at most 254 here, so the 8-bit counter cannot
        // wrap.
        for (std::uint8_t i = 0; i < n && !Done(); ++i) s.push_back(static_cast<char>(Byte()));
        return s;
    }
    // A text or null; the string must outlive the pointer.
    const char* TextOrNull(std::string& storage) {
        // Byte values that are multiples of eight (one in eight) give null.
        if (Byte() % 8 == 0) return nullptr;
        storage = Text();
        return storage.c_str();
    }
    std::vector<std::uint8_t> Bytes(std::size_t most) {
        // The word modulo (most + 1) gives a length from 0 to most, e.g. 0 to 4096.
        const std::size_t n = std::min<std::size_t>(most, Word() % (most + 1));
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < n && !Done(); ++i) out.push_back(Byte());
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Where files may be written: a folder of this process alone.
const std::string& Scratch() {
    // Never destroyed: the folder is removed at exit, after the statics
    // made before this one are gone.
    static const std::string* folder = [] {
        auto* f = new std::string(
            (std::filesystem::temp_directory_path() / ("npdjvu-exports-fuzz-" + std::to_string(::getpid()))).string());
        std::filesystem::create_directories(*f);
        std::atexit([] { std::filesystem::remove_all(Scratch()); });
        return f;
    }();
    return *folder;
}

// A file name for the writing exports: null, empty, a name of each kind
// in the scratch folder, an overlong one there, or one in a folder that
// does not exist.
const char* FileName(Input& in, std::string& storage) {
    static const char* const kEndings[] = {".djvu", ".pdf", ".PDF", ".png", ".bmp", ".ppm", ".txt", ""};
    const std::uint8_t choice = in.Byte();
    // The byte modulo 6 picks null, empty, an overlong name of at least 302 characters, a folder
    // that does not exist, or a plain name; bits above pick the ending, e.g. 52 gives a plain name
    // with ".txt" (52 / 8 = 6).
    switch (choice % 6) {
        case 0: return nullptr;
        case 1: storage = ""; break;
        case 2: storage = Scratch() + "/" + std::string(300 + choice, 'n') + ".bmp"; break;
        case 3: storage = "/nonexistent-npdjvu-folder/x" + std::string(kEndings[choice / 8 % 8]); break;
        default: storage = Scratch() + "/out" + kEndings[choice / 8 % 8]; break;
    }
    return storage.c_str();
}

const std::vector<std::uint8_t>& Document() {
    // Built once and shared by every input; operation 4 feeds it to a slot in pieces.
    static const auto file = npdjvu::testing::Bundle({{90, 120}, {120, 80}, {60, 60}});
    return file;
}

// The host's url request always reports success and fetches nothing.
NPError GetUrl(NPP, const char*, const char*) { return NPERR_NO_ERROR; }
void OnError(NPP, const char*) {}
void OnEvent(NPP, const char*, const char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void OnComplexEvent(NPP, const char*, const char*, const char*, const char*, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, std::int32_t, std::int32_t) {}
void OnPassword(NPP, DjvupPasswordRequest*, std::uint32_t* supplied) {
    // Answers every password request with nothing supplied.
    if (supplied) *supplied = 0;
}
// How the plug-in hands back a text through DjvupText: the old buffer is freed, a new one of
// length + 1 bytes is filled and ended with zero; if allocation fails, data stays null and length
// keeps its old value.
void Assign(DjvupText* self, const char* text, std::uint32_t length) {
    std::free(self->data);
    self->data = static_cast<char*>(std::malloc(length + 1));
    if (!self->data) return;
    std::memcpy(self->data, text, length);
    self->data[length] = 0;
    self->length = length;
}

// Known property names, so property operations reach real handlers and not only unknown-name
// paths.
constexpr const char* kPropertyNames[] = {"Zoom", "Mode", "Page", "Rotate", "Layout", "NavPane", "Toolbar", "HAlign",
                                          "VAlign", "MaxCacheSize", "DisplayGamma", "PrintGamma", "MagSize", "MagZoom",
                                          "PageInfo", "DocInfo", "PageText", "SRC", "MouseMode", "ZoomFast"};

// One instance record with its stream. url owns the text the stream's url points at, and written
// counts the bytes of the built-in document fed so far.
struct Slot {
    NPP_t record{};
    NPStream stream{};
    std::string url;
    void* lastInstance = nullptr;   // kept once destroyed, for stale copies
    std::uint64_t written = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A recording printer and clipboard, installed once for the process, so printing and copying
    // never reach the system; each input starts with no print jobs.
    static platform::FakePrintService printer;
    static platform::ui::FakeClipboard clipboard;
    static const bool once = [] {
        platform::SetPrintService(&printer);
        platform::ui::SetSystemClipboard(&clipboard);
        return true;
    }();
    (void)once;
    printer.jobs.clear();

    NPPluginFuncs f{};
    // Setting the full size asks for the whole table of entry points.
    f.size = sizeof f;
    if (NP_GetEntryPoints(&f) != NPERR_NO_ERROR) return 0;
    NPNetscapeFuncs browser{};
    browser.size = sizeof browser;
    browser.geturl = &GetUrl;
    // The browser table offers only geturl; the result is not checked, so later calls also meet an
    // uninitialised plug-in.
    NP_Initialize(&browser);
    djvup_ErrorFunc(&OnError);
    djvup_EventFunc(&OnEvent);
    djvup_ComplexEventFunc(&OnComplexEvent);
    djvup_SetPasswordFunc(&OnPassword);

    Input in(data, size);
    // Fresh records for each input, so every input starts with no instances.
    Slot slots[3];
    // The address of a local int stands in as a window handle.
    int window = 0;   // a handle that is no window of the process
    // Choices 0 to 2 give a slot's record, 3 gives null, 4 a copy of a slot's record, and 5 such a
    // copy carrying the slot's last destroyed instance; copy belongs to the loop step, so it
    // outlives the call.
    auto pick = [&](NPP_t& copy) -> NPP {
        const std::uint8_t which = in.Byte() % 6;
        if (which < 3) return &slots[which].record;
        if (which == 3) return nullptr;
        // A copy of a record, or a record holding a destroyed instance.
        const Slot& s = slots[in.Byte() % 3];
        copy = s.record;
        if (which == 5) copy.pdata = s.lastInstance;
        return &copy;
    };

    // At most 200 operations per input keep each run short.
    for (int steps = 0; !in.Done() && steps < 200; ++steps) {
        NPP_t copy{};
        std::string a, b, c;
        // Operations 0 to 28 each have a case; 29 falls to the default.
        const std::uint8_t op = in.Byte() % 30;
        NPP record = pick(copy);
        switch (op) {
            case 0: {
                std::vector<std::string> names, values;
                const int count = in.Byte() % 6;
                for (int i = 0; i < count; ++i) {
                    names.push_back(in.Byte() & 1 ? kPropertyNames[in.Byte() % std::size(kPropertyNames)] : in.Text());
                    values.push_back(in.Text());
                }
                std::vector<char*> n, v;
                for (int i = 0; i < count; ++i) {
                    n.push_back(names[i].data());
                    v.push_back(values[i].data());
                }
                // The count may be sent negated, so the plug-in sees a negative argc with non-null
                // arrays.
                const std::int16_t argc = static_cast<std::int16_t>(in.Byte() & 0x80 ? -count : count);
                // The name and value strings live until after the call; with no pairs both arrays
                // are null.
                f.newp(nullptr, record, NP_EMBED, argc, count ? n.data() : nullptr, count ? v.data() : nullptr, nullptr);
                break;
            }
            case 1:
                // Keeps the instance about to be destroyed, so choice 5 can later pass it again.
                for (Slot& s : slots)
                    if (record == &s.record) s.lastInstance = s.record.pdata;
                {
                    NPSavedData* saved = nullptr;
                    // Half the time no place for saved data is offered.
                    f.destroy(record, in.Byte() & 1 ? nullptr : &saved);
                }
                break;
            case 2: {
                NPWindow w{};
                w.window = in.Byte() & 1 ? &window : nullptr;
                w.width = in.Word();
                w.height = in.Word();
                // One time in four no window is passed at all.
                f.setwindow(record, in.Byte() % 4 ? &w : nullptr);
                break;
            }
            case 3:
                // Streams exist only on slot records; for a copy or null the operation does
                // nothing.
                for (Slot& s : slots)
                    if (record == &s.record) {
                        s.stream = NPStream{};
                        s.url = in.Byte() & 1 ? "file:///Z:/books/doc.djvu" : in.Text();
                        s.stream.url = s.url.c_str();
                        // Resetting written makes operation 4 send the document again from its
                        // start on the new stream.
                        s.written = 0;
                        std::uint16_t type = 0;
                        f.newstream(record, nullptr, &s.stream, 0, &type);
                    }
                break;
            case 4:   // the built-in document, the next piece of it
                for (Slot& s : slots)
                    if (record == &s.record && s.written < Document().size()) {
                        // A piece of 1 to 65536 bytes; written advances whether or not the write
                        // happened, so a refused piece leaves a gap that later pieces follow.
                        const std::size_t n = std::min<std::size_t>(Document().size() - s.written, 1 + in.Word() % 65536);
                        if (f.writeready(record, &s.stream) > 0)
                            f.write(record, &s.stream, static_cast<std::int32_t>(s.written), static_cast<std::int32_t>(n),
                                    const_cast<std::uint8_t*>(Document().data() + s.written));
                        s.written += n;
                    }
                break;
            case 5:   // bytes of the input at an offset of its choice
                for (Slot& s : slots)
                    if (record == &s.record) {
                        const std::int32_t offset = in.Number();
                        auto bytes = in.Bytes(4096);
                        // The readiness answer is ignored here, so writes also arrive when the
                        // plug-in asked for none.
                        f.writeready(record, &s.stream);
                        f.write(record, &s.stream, offset, static_cast<std::int32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data());
                    }
                break;
            case 6:
                for (Slot& s : slots)
                    if (record == &s.record) f.destroystream(record, &s.stream, static_cast<NPReason>(in.Byte() % 3));
                break;
            case 7: {
                djvup_GetDocPagesCount(record);
                djvup_GetDocFormatVersion(record);
                djvup_GetPageResolution(record);
                djvup_GetPageLength(record);
                djvup_GetPageWidth(record);
                char16_t* type = nullptr;
                // Half the time the place for the type text is null; whatever text comes back is
                // freed.
                djvup_GetDocType(record, in.Byte() & 1 ? nullptr : &type);
                platform::SysFreeString(type);
                break;
            }
            case 8: {
                const std::int32_t dx = in.Number();
                djvup_ScrollImage(record, dx, in.Number());
                break;
            }
            case 9: djvup_NavView(record, in.Number()); break;
            case 10: {
                const char* name = FileName(in, a);
                djvup_SaveAs(record, name, in.TextOrNull(b));
                break;
            }
            case 11: djvup_ExportImageAs(record, FileName(in, a)); break;
            case 12: {
                const char* expression = in.TextOrNull(a);
                const std::uint32_t m = in.Word(), w = in.Word(), all = in.Word();
                djvup_SearchText(record, expression, m, w, all, in.Number());
                break;
            }
            case 13: {
                const std::int32_t x = in.Number(), y = in.Number(), w = in.Number(), h = in.Number();
                djvup_AddHighlightRect(record, x, y, w, h, in.Number());
                break;
            }
            case 14: djvup_ClearHighlightRects(record); break;
            case 15: djvup_RestoreDefaults(record); break;
            case 16: djvup_ClearCache(record); break;
            case 17: djvup_SelectedAllText(record); break;
            case 18: djvup_UnSelectText(record); break;
            case 19: djvup_CopySelectedText(record); break;
            case 20: djvup_CopyImage(record); break;
            case 21: djvup_Redraw(record); break;
            case 22: {
                const std::int32_t first = in.Number(), last = in.Number(), zoom = in.Number();
                // A PDF file of the scratch folder, or a printer of the
                // system by a name of the input.
                const char* printer = in.Byte() & 1 ? FileName(in, a) : in.TextOrNull(b);
                // The first number is always zero; the range, zoom and last number come from the
                // input.
                djvup_PrintDocTo(record, 0, first, last, zoom, printer, in.Number());
                break;
            }
            case 23: djvup_OpenDlgCommand(record, in.TextOrNull(a)); break;
            case 24: {
                // Half the time a known name, otherwise any text or null.
                const char* name = in.Byte() & 1 ? kPropertyNames[in.Byte() % std::size(kPropertyNames)] : in.TextOrNull(a);
                const char* text = in.TextOrNull(b);
                const double real = in.Real();
                const std::int32_t i32 = in.Number();
                const std::int16_t i16 = static_cast<std::int16_t>(in.Number());
                djvup_SetProperty(record, name, text, real, i32, i16, in.Word());
                break;
            }
            case 25: {
                const char* name = in.Byte() & 1 ? kPropertyNames[in.Byte() % std::size(kPropertyNames)] : in.TextOrNull(a);
                DjvupText text{nullptr, 0, &Assign};
                DjvupText noAssign{nullptr, 0, nullptr};
                double real = 0;
                std::int32_t i32 = 0;
                std::int16_t i16 = 0;
                std::uint8_t flag = 0;
                const std::uint8_t outs = in.Byte();
                // Bits of outs choose which outputs are passed: bit 0 a text (bit 5 makes it one
                // with no assign function), then bits 1 to 4 the real, 32-bit, 16-bit and flag
                // outputs; e.g. 0x21 passes only the text without an assign function.
                djvup_GetProperty(record, name, outs & 1 ? (outs & 32 ? &noAssign : &text) : nullptr, outs & 2 ? &real : nullptr,
                                  outs & 4 ? &i32 : nullptr, outs & 8 ? &i16 : nullptr, outs & 16 ? &flag : nullptr);
                // Frees what Assign may have allocated; std::free does nothing on null.
                std::free(text.data);
                break;
            }
            case 26: djvup_ShowMagnifier(record, in.Word()); break;
            case 27: {
                const char* url = in.TextOrNull(a);
                const char* target = in.TextOrNull(b);
                djvup_DoHyperlink(record, url, target, in.TextOrNull(c));
                break;
            }
            case 28: {   // the plug-in unloaded and loaded again; records keep their dead instances
                for (Slot& s : slots)
                    if (s.record.pdata) s.lastInstance = s.record.pdata;
                NP_Shutdown();
                NP_Initialize(&browser);
                break;
            }
            default: {   // a table of an older, smaller size
                NPPluginFuncs small{};
                // Table sizes come from single bytes, so both tables may claim less room than
                // their structs have.
                small.size = static_cast<std::uint16_t>(in.Byte());
                NP_GetEntryPoints(&small);
                NPNetscapeFuncs old{};
                old.size = static_cast<std::uint16_t>(in.Byte());
                old.geturl = &GetUrl;
                // Initialization may get null or the small table; the full table is given again
                // right after, so later operations find the usual callbacks.
                NP_Initialize(in.Byte() & 1 ? &old : nullptr);
                NP_Initialize(&browser);
                break;
            }
        }
    }
    // Destroys all three records and shuts down, so the next input starts from an unloaded
    // plug-in.
    for (Slot& s : slots) f.destroy(&s.record, nullptr);
    NP_Shutdown();
    return 0;
}
