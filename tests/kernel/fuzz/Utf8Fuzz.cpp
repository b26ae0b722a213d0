// Any bytes through the UTF-8, code page, letter case and path rules: no
// crash, no read past the input, repaired and converted texts are valid
// UTF-8, folding is stable and a split path gives back pieces of itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel/CodePageTables.h"
#include "kernel/LetterCase.h"
#include "kernel/Utf16.h"
#include "kernel/Utf8.h"
#include "kernel/WindowsPathRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < text.size();) {
        const kernel::Utf8Step step = kernel::NextUtf8(text, i);
        if (step.length == 0 || step.length > 4) std::abort();
        i += step.length;
    }
    if (!kernel::IsValidUtf8(kernel::ReplaceInvalidUtf8(text))) std::abort();
    const auto wide = kernel::Utf8ToUtf16(text, kernel::BadText::Replace);
    if (!wide || !kernel::IsValidUtf8(*kernel::Utf16ToUtf8(*wide, kernel::BadText::Replace))) std::abort();
    if (kernel::IsValidUtf8(text) && kernel::Utf16ToUtf8(*wide, kernel::BadText::Refuse) != std::string(text))
        std::abort();
    if (!kernel::IsValidUtf8(kernel::AnsiToUtf8(text, 1251))) std::abort();
    (void)kernel::Utf8ToAnsi(text, 1252);
    const std::string folded = kernel::FoldCase(text);
    if (kernel::FoldCase(folded) != folded) std::abort();
    if (kernel::IsValidUtf8(text) && !kernel::IsValidUtf8(kernel::ToUpper(text))) std::abort();
    const kernel::WindowsPathSplit split = kernel::SplitWindowsPath(text);
    if (!text.ends_with(split.name) || !text.starts_with(split.folder)) std::abort();
    if (kernel::Utf8PrefixBytes(text, kernel::CountUtf8Characters(text)) != text.size()) std::abort();
    return 0;
}
