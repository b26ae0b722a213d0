// The methods of IDjVuCtl: each calls its plug-in export with the instance
// record first, after the checks it needs. A method whose export the
// plug-in lacks does nothing and succeeds.
#include <sys/stat.h>

#include <cerrno>

#include "control/object/CDjVuCtl.h"
#include "control/object/ControlMessageBox.h"
#include "kernel/AsciiCase.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePages.h"

namespace vellora {

using namespace platform;

namespace {

// A null BSTR stays absent, and a failed conversion becomes an empty string.
std::optional<std::string> Narrow(UINT codePage, BSTR text) {
    if (!text) return std::nullopt;
    return ToNarrow(codePage, BstrView(text)).value_or(std::string());
}

// An absent text becomes a null pointer for the plug-in export.
const char* CString(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// A lowered copy; absent stays empty.
std::u16string Lowered(BSTR text) {
    std::u16string copy(BstrView(text));
    for (char16_t& c : copy) c = kernel::AsciiLower(c);
    return copy;
}

}  // namespace

// Null while no plug-in module is loaded, so every export check fails and the method returns S_OK
// without doing anything.
const PluginEntryPoints* CDjVuCtl::Exports() const {
    return library_.Module() != nullptr ? &library_.Entries() : nullptr;
}

// An existing directory passes, an existing regular file passes only with the owner write bit, and
// any other existing kind fails; a missing file passes when its parent folder exists, so a new
// 'out/a.djvu' passes under an existing 'out' and fails under a missing one.
bool CDjVuCtl::TargetWritable(BSTR path) {
    if (!path) return false;
    // The BSTR is converted to UTF-8, then mapped to a host path by the file system layer.
    auto name = ToNarrow(CP_UTF8, BstrView(path));
    if (!name || name->empty()) return false;
    IFileSystem& fs = FileSystem();
    auto host = fs.ToHost(*name);
    if (!host) return false;   // a malformed name or an unknown drive
    struct stat status {};
    // Any stat error other than a missing entry, such as denied access, makes the final check
    // fail.
    if (::stat(host->c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return true;
        // The owner's write bit stands for the read-only attribute.
        return S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) != 0;
    }
    // Nothing there yet: fine when the folder it would go into exists.
    return errno == ENOENT && ::stat(host->parent_path().c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Declares the local exports, so it can appear only once per method; a missing module or a null
// entry returns S_OK before any plug-in call.
#define VELLORA_EXPORT_OR_RETURN(name)              \
    const PluginEntryPoints* exports = Exports();   \
    if (!exports || !exports->name) return S_OK;

HRESULT CDjVuCtl::GetDocPagesCount(LONG* pages) {
    // A null output is refused; otherwise the value is zeroed before the export check, so a
    // missing export yields 0 with S_OK, as in the other getters.
    if (!pages) return E_POINTER;
    *pages = 0;
    VELLORA_EXPORT_OR_RETURN(GetDocPagesCount)
    *pages = exports->GetDocPagesCount(&instance_.record);
    return S_OK;
}

HRESULT CDjVuCtl::GetDocFormatVersion(SHORT* version) {
    if (!version) return E_POINTER;
    *version = 0;
    VELLORA_EXPORT_OR_RETURN(GetDocFormatVersion)
    *version = exports->GetDocFormatVersion(&instance_.record);
    return S_OK;
}

HRESULT CDjVuCtl::GetPageResolution(SHORT* dpi) {
    if (!dpi) return E_POINTER;
    *dpi = 0;
    VELLORA_EXPORT_OR_RETURN(GetPageResolution)
    *dpi = exports->GetPageResolution(&instance_.record);
    return S_OK;
}

HRESULT CDjVuCtl::GetPageLength(LONG* length) {
    if (!length) return E_POINTER;
    *length = 0;
    VELLORA_EXPORT_OR_RETURN(GetPageLength)
    *length = static_cast<LONG>(exports->GetPageLength(&instance_.record));   // 16 bits, sign-extended
    return S_OK;
}

HRESULT CDjVuCtl::GetPageWidth(LONG* width) {
    if (!width) return E_POINTER;
    *width = 0;
    VELLORA_EXPORT_OR_RETURN(GetPageWidth)
    *width = static_cast<LONG>(exports->GetPageWidth(&instance_.record));
    return S_OK;
}

HRESULT CDjVuCtl::GetDocType(BSTR* type) {
    // The output starts null and the export writes the BSTR into it; the caller frees it.
    if (!type) return E_POINTER;
    *type = nullptr;
    VELLORA_EXPORT_OR_RETURN(GetDocType)
    exports->GetDocType(&instance_.record, type);
    return S_OK;
}

// Every Cmd method passes its dialog name through here to OpenDlgCommand as ASCII text.
HRESULT CDjVuCtl::OpenDialog(const char* command) {
    VELLORA_EXPORT_OR_RETURN(OpenDlgCommand)
    exports->OpenDlgCommand(&instance_.record, command);
    return S_OK;
}

HRESULT CDjVuCtl::CmdHelp() { return OpenDialog("CmdHelp"); }
HRESULT CDjVuCtl::CmdPageInfo() { return OpenDialog("CmdPageInfo"); }
// Document info opens only for more than one page; a single page, no document, or a missing count
// export fires an error event and still returns S_OK.
HRESULT CDjVuCtl::CmdDocInfo() {
    LONG pages = 0;
    GetDocPagesCount(&pages);
    if (pages > 1) return OpenDialog("CmdDocInfo");
    ReportError("No Doc information for sigle page document");
    return S_OK;
}
HRESULT CDjVuCtl::CmdSavePageAs() { return OpenDialog("CmdSavePageAs"); }
HRESULT CDjVuCtl::CmdSaveDocAs() { return OpenDialog("CmdSaveDocAs"); }
HRESULT CDjVuCtl::CmdFind() { return OpenDialog("CmdFind"); }
HRESULT CDjVuCtl::CmdExportToFile() { return OpenDialog("CmdExportToFile"); }
HRESULT CDjVuCtl::CmdPrint() { return OpenDialog("CmdPrint"); }
HRESULT CDjVuCtl::CmdPreferences() { return OpenDialog("CmdPreferences"); }
HRESULT CDjVuCtl::CmdAboutDjVu() { return OpenDialog("CmdAboutDjVu"); }

HRESULT CDjVuCtl::ScrollImage(LONG dx, LONG dy) {
    VELLORA_EXPORT_OR_RETURN(ScrollImage)
    exports->ScrollImage(&instance_.record, dx, dy);
    return S_OK;
}

// The short argument is widened to 32 bits for the export.
HRESULT CDjVuCtl::NavView(SHORT np) {
    VELLORA_EXPORT_OR_RETURN(NavView)
    exports->NavView(&instance_.record, static_cast<std::int32_t>(np));
    return S_OK;
}

// The checks run in order, extension, then target, then export; each refusal fires a plug-in error
// event yet returns S_OK, so callers learn of it only through the event or GetLastDjVuError.
HRESULT CDjVuCtl::SaveAs(BSTR filename, BSTR doctype) {
    std::u16string_view name = BstrView(filename);
    // The extension is what follows the last dot of the whole name, so 'C:/a.b/file' gives
    // 'b/file' and is refused, while 'x.DjV' passes.
    size_t dot = name.rfind(u'.');
    std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
    if (dot == std::u16string_view::npos ||
        !(kernel::EqualsIgnoreAsciiCase(extension, u"djvu") || kernel::EqualsIgnoreAsciiCase(extension, u"djv"))) {
        ReportError("Invalid file extension");
        return S_OK;
    }
    if (!TargetWritable(filename)) {
        ReportError("Invalid path or file exsisting");
        return S_OK;
    }
    VELLORA_EXPORT_OR_RETURN(SaveAs)
    auto utf8Name = Narrow(CP_UTF8, filename);
    auto ansiType = Narrow(CP_THREAD_ACP, doctype);
    exports->SaveAs(&instance_.record, CString(utf8Name), CString(ansiType));
    return S_OK;
}

HRESULT CDjVuCtl::CopySelectedText() {
    VELLORA_EXPORT_OR_RETURN(CopySelectedText)
    exports->CopySelectedText(&instance_.record);
    return S_OK;
}
HRESULT CDjVuCtl::SelectAllText() {
    VELLORA_EXPORT_OR_RETURN(SelectedAllText)
    exports->SelectedAllText(&instance_.record);
    return S_OK;
}
HRESULT CDjVuCtl::UnSelectText() {
    VELLORA_EXPORT_OR_RETURN(UnSelectText)
    exports->UnSelectText(&instance_.record);
    return S_OK;
}
HRESULT CDjVuCtl::CopyImage() {
    VELLORA_EXPORT_OR_RETURN(CopyImage)
    exports->CopyImage(&instance_.record);
    return S_OK;
}

HRESULT CDjVuCtl::ExportImageAs(BSTR filename, BSTR) {
    // An unwritable target is dropped without an error event.
    if (!TargetWritable(filename)) return S_OK;
    VELLORA_EXPORT_OR_RETURN(ExportImageAs)
    auto utf8Name = Narrow(CP_UTF8, filename);
    exports->ExportImageAs(&instance_.record, CString(utf8Name));
    return S_OK;
}

HRESULT CDjVuCtl::HighlightTerm(BSTR exp, LONG matchCase, LONG matchWord, LONG allMatches, OLE_COLOR color) {
    VELLORA_EXPORT_OR_RETURN(SearchText)
    auto expression = Narrow(CP_UTF8, exp);
    // Positive flags become 1 and zero or negative ones become 0; the color's bits pass unchanged
    // as a signed 32-bit value.
    exports->SearchText(&instance_.record, CString(expression), matchCase > 0 ? 1 : 0, matchWord > 0 ? 1 : 0,
                        allMatches > 0 ? 1 : 0, static_cast<std::int32_t>(color));
    return S_OK;
}

HRESULT CDjVuCtl::AddHighlightRect(LONG x, LONG y, LONG w, LONG h, LONG color) {
    VELLORA_EXPORT_OR_RETURN(AddHighlightRect)
    exports->AddHighlightRect(&instance_.record, x, y, w, h, color);
    return S_OK;
}
HRESULT CDjVuCtl::RemoveAllHighlightRect() {
    VELLORA_EXPORT_OR_RETURN(ClearHighlightRects)
    exports->ClearHighlightRects(&instance_.record);
    return S_OK;
}
HRESULT CDjVuCtl::RestoreDefaults() {
    VELLORA_EXPORT_OR_RETURN(RestoreDefaults)
    exports->RestoreDefaults(&instance_.record);
    return S_OK;
}
HRESULT CDjVuCtl::ClearCache() {
    VELLORA_EXPORT_OR_RETURN(ClearCache)
    exports->ClearCache(&instance_.record);
    return S_OK;
}

HRESULT CDjVuCtl::PrintDocTo(LONG startPage, LONG endPage, BSTR zoom, BSTR printerName, BSTR option) {
    // Zoom words are compared after ASCII lowering: 'Current Zoom' gives 2, 'Original Size' gives
    // 1, and anything else, null included, gives 0.
    std::u16string zoomWord = Lowered(zoom);
    std::int32_t zoomCode = 0;
    if (zoomWord == u"current zoom" || zoomWord == u"currentzoom")
        zoomCode = 2;
    else if (zoomWord == u"orig. size" || zoomWord == u"original size" || zoomWord == u"orig.size")
        zoomCode = 1;
    std::u16string optionWords = Lowered(option);
    std::int32_t options = 0;
    // Options are found as substrings and summed as bits, so 'Annotations, Header' gives 1 + 2 =
    // 3, and 'footer' alone gives 4.
    if (optionWords.find(u"anno") != std::u16string::npos) options += 1;
    if (optionWords.find(u"header") != std::u16string::npos) options += 2;
    if (optionWords.find(u"footer") != std::u16string::npos) options += 4;
    // A null printer name shows a box, but the call goes on and passes an empty name.
    if (!printerName) ShowControlMessageBox(window_, "Printer Name == NULL", "");
    VELLORA_EXPORT_OR_RETURN(PrintDocTo)
    std::string printer = Narrow(CP_UTF8, printerName).value_or(std::string());
    exports->PrintDocTo(&instance_.record, 0, startPage, endPage, zoomCode, printer.c_str(), options);
    return S_OK;
}

HRESULT CDjVuCtl::ShowMagnifier(LONG show) {
    // A positive value shows the magnifier; zero or a negative value hides it.
    VELLORA_EXPORT_OR_RETURN(ShowMagnifier)
    exports->ShowMagnifier(&instance_.record, show > 0 ? 1 : 0);
    return S_OK;
}

HRESULT CDjVuCtl::GetLastDjVuError(BSTR* djvuError) {
    if (!djvuError) return E_POINTER;
    *djvuError = nullptr;
    // With no recorded error the result is a null BSTR with S_OK; otherwise the caller gets its
    // own copy to free.
    if (!settings_.lastError) return S_OK;
    *djvuError = BstrFrom(*settings_.lastError);
    return *djvuError ? S_OK : E_OUTOFMEMORY;
}

// The call does the same as setting the Rotate property.
HRESULT CDjVuCtl::RotateBy(BSTR angle) { return put_Rotate(angle); }

#undef VELLORA_EXPORT_OR_RETURN

}  // namespace vellora
