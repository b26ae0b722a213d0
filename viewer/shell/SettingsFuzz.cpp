// Fuzz target: setting.ini may hold anything.
#include "viewer/shell/TextRules.h"

#include <cstddef>
#include <cstdint>

#include "kernel/LetterCase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    viewer::SettingsLines lines = viewer::ParseSettings(bytes);
    for (const std::string* line : {&lines.file, &lines.folder, &lines.drive}) {
        if (line->size() > viewer::kMaxSettingsLine || line->find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
        // What the window does with a line: upper case and a title rotation.
        (void)viewer::RotateLeft(kernel::ToUpper(*line));
    }
    return 0;
}
