#include "viewer/panes/TextPaneFile.h"

#include "viewer/panes/PlainText.h"

namespace viewer::textpane {

std::optional<TextPaneFile> ReadTextPaneFile(const platform::IFileSystem& fs, std::string_view path) {
    // One byte more than is shown tells whether the file goes on.
    std::optional<std::string> bytes = fs.ReadHead(path, kLargestText + 1);
    if (!bytes) return std::nullopt;
    const bool head = bytes->size() > kLargestText;
    if (head) bytes->resize(kLargestText);
    return TextPaneFile{PaneText(*bytes, head), head};
}

}  // namespace viewer::textpane
