/*
 * Classifies a file name by its ending. Each kind has a table of endings and a compare mode;
 * IsKind picks the table for a kind, and HasAnyEnding tries each ending through HasEnding. KindsOf
 * runs IsKind over every kind in test order, and the slide show uses its own picture table.
 */
#include "viewer/shell/FileKinds.h"

#include <span>

#include "kernel/AsciiCase.h"

namespace viewer {
namespace {

// A kind's endings together with how they are compared.
struct EndingGroup {
    EndingMode mode;
    std::span<const std::string_view> endings;
};

// Compared exactly, so "gif" and "GIF" count but "Gif" does not.
constexpr std::string_view kAnimated[] = {"GIF", "gif", "png", "PNG"};
constexpr std::string_view kPdf[] = {"pdf", "PDF"};
constexpr std::string_view kBatch[] = {"bat", "BAT"};
constexpr std::string_view kProgram[] = {"exe", "EXE"};
constexpr std::string_view kWeb[] = {"html", "htm", "HTM", "HTML"};
// Each case form that counts is listed, because comparison is exact: "a.JPG" matches but "a.Jpg"
// does not.
constexpr std::string_view kPictureExact[] = {"bmp", "JPG", "BMP", "jpg", "jpeg", "JPEG"};
// Metafiles count as pictures in any case, so "a.wmf" matches as well as "a.WMF".
constexpr std::string_view kPictureAnyCase[] = {"WMF"};
constexpr std::string_view kAudioVideo[] = {
    "AAC", ".SMUS", "DIVX", "MKV", "M4A", "FLV", "AMR", "MP4", "3GP", "MPEG", "MPG", "VOB",
    "QT", "MOV", "WMS", "WMZ", "IVF", "CDA", "SND", "AU", "AIFC", "AIFF", "AIF", "RMI",
    "MPV2", "MPE", "MPA", "MP2", "OGG", "AVI", "WMD", "WMX", "WPL", "WVX", "WAX", "ASX",
    "ASF", "WMA", "WMV", "WM", "KAR", "MP3", "WAV", "MID", "MIDI"};
constexpr std::string_view kText[] = {
    "txt", ".aup", ".dtd", ".rdf", ".jad", ".ion", ".asm", ".pas", ".c", ".pag", ".ctl",
    ".manifest", ".hhk", ".hhc", ".lic", ".rc2", ".vsprops", ".srf", ".mof", ".rc", ".mk",
    ".rgs", ".idl", ".h", ".cpp", ".vcproj", ".js", ".vsz", ".vb", ".ascx", ".asmx", ".aspx",
    ".master", ".ashx", ".asax", ".cs", ".config", ".css", ".resx", ".sitemap", ".vsdir",
    ".snippet", ".xml", ".xsd", ".cfg", ".dep", ".directory", "sed", ".prof", "srg", "vbg",
    "def", "cls", "vbw", "vbp", "lnk", "reg", "diz", "frm", "log", "ini", "inf", "rtf"};
constexpr std::string_view kDisc[] = {"ISO"};
constexpr std::string_view kDjVu[] = {".DJVU"};
constexpr std::string_view kWord[] = {"DOC"};
constexpr std::string_view kFlash[] = {"swf", "SWF"};
// The same endings as the exact picture table, without the metafile one.
constexpr std::string_view kSlideShow[] = {"bmp", "JPG", "BMP", "jpg", "jpeg", "JPEG"};

// Returns true on the first ending that matches; an empty table never matches.
bool HasAnyEnding(std::string_view name, const EndingGroup& group) {
    for (std::string_view ending : group.endings) {
        if (HasEnding(name, ending, group.mode)) return true;
    }
    return false;
}

}  // namespace

// An empty ending always matches, because the tail taken is then empty. For example, the name
// "x.mp3" with the ending "MP3" under AnyCase takes the tail "mp3" and compares equal.
bool HasEnding(std::string_view name, std::string_view ending, EndingMode mode) {
    if (name.size() < ending.size()) return false;
    std::string_view tail = name.substr(name.size() - ending.size());
    if (mode == EndingMode::Exact) return tail == ending;
    // Endings are plain ASCII, so comparing the last bytes of a UTF-8 name is
    // the same as comparing its last characters: a multi-byte character never
    // equals an ASCII one.
    return kernel::EqualsIgnoreAsciiCase(tail, ending);
}

bool IsKind(std::string_view name, FileKind kind) {
    using M = EndingMode;
    // Each kind's table and mode are fixed here; Picture is the only kind that joins an exact
    // table with an any-case one.
    switch (kind) {
    case FileKind::AnimatedPicture: return HasAnyEnding(name, {M::Exact, kAnimated});
    case FileKind::PdfDocument: return HasAnyEnding(name, {M::Exact, kPdf});
    case FileKind::BatchFile: return HasAnyEnding(name, {M::Exact, kBatch});
    case FileKind::Program: return HasAnyEnding(name, {M::Exact, kProgram});
    case FileKind::WebPage: return HasAnyEnding(name, {M::Exact, kWeb});
    case FileKind::Picture:
        return HasAnyEnding(name, {M::Exact, kPictureExact}) ||
               HasAnyEnding(name, {M::AnyCase, kPictureAnyCase});
    case FileKind::AudioVideo: return HasAnyEnding(name, {M::AnyCase, kAudioVideo});
    case FileKind::Text: return HasAnyEnding(name, {M::AnyCase, kText});
    case FileKind::DiscImage: return HasAnyEnding(name, {M::AnyCase, kDisc});
    case FileKind::DjVuDocument: return HasAnyEnding(name, {M::AnyCase, kDjVu});
    case FileKind::WordDocument: return HasAnyEnding(name, {M::AnyCase, kWord});
    case FileKind::FlashMovie: return HasAnyEnding(name, {M::Exact, kFlash});
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// For example, "a.pdf" gives just PdfDocument, and a name with no listed ending gives an empty
// vector.
std::vector<FileKind> KindsOf(std::string_view name) {
    std::vector<FileKind> kinds;
    for (FileKind kind : kAllFileKinds) {
        if (IsKind(name, kind)) kinds.push_back(kind);
    }
    return kinds;
}

bool IsSlideShowPicture(std::string_view name) {
    return HasAnyEnding(name, {EndingMode::Exact, kSlideShow});
}

std::string_view KindName(FileKind kind) {
    switch (kind) {
    case FileKind::AnimatedPicture: return "animated picture";
    case FileKind::PdfDocument: return "PDF document";
    case FileKind::BatchFile: return "batch file";
    case FileKind::Program: return "program";
    case FileKind::WebPage: return "web page";
    case FileKind::Picture: return "picture";
    case FileKind::AudioVideo: return "audio or video";
    case FileKind::Text: return "text";
    case FileKind::DiscImage: return "disc image";
    case FileKind::DjVuDocument: return "DjVu document";
    case FileKind::WordDocument: return "word-processor document";
    case FileKind::FlashMovie: return "Flash movie";
    }
    // Returned for a value outside the enumerators.
    return "?";
}

}  // namespace viewer
