#pragma once
// The twelve file kinds the file selection knows, decided by the ending of a
// file name alone. The file is never looked into.

#include <string_view>
#include <vector>

namespace viewer {

// In the order the file selection tests them.
enum class FileKind {
    AnimatedPicture = 1,
    PdfDocument,
    BatchFile,
    Program,
    WebPage,
    Picture,
    AudioVideo,
    Text,
    DiscImage,
    DjVuDocument,
    WordDocument,
    FlashMovie,
};

inline constexpr FileKind kAllFileKinds[] = {
    FileKind::AnimatedPicture, FileKind::PdfDocument, FileKind::BatchFile,
    FileKind::Program,         FileKind::WebPage,     FileKind::Picture,
    FileKind::AudioVideo,      FileKind::Text,        FileKind::DiscImage,
    FileKind::DjVuDocument,    FileKind::WordDocument, FileKind::FlashMovie,
};

// How an ending is compared with the end of a name.
enum class EndingMode {
    Exact,    // character for character; the tables list each case form that counts
    AnyCase,  // ASCII letters compared without regard to case
};

// Whether `name` ends with `ending` under `mode`. A name shorter than the
// ending never has it.
bool HasEnding(std::string_view name, std::string_view ending, EndingMode mode);

// Whether the file name (without folder) is of the kind.
bool IsKind(std::string_view name, FileKind kind);

// Every kind the name is of, in test order (at most one with the current tables).
std::vector<FileKind> KindsOf(std::string_view name);

// Pictures the full-screen slide show steps through (no metafiles).
bool IsSlideShowPicture(std::string_view name);

// A short English name of the kind, for logs and tests.
std::string_view KindName(FileKind kind);

}  // namespace viewer
