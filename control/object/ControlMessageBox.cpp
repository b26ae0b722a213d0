#include "control/object/ControlMessageBox.h"

#include "kernel/Utf16.h"
#include "platform/window/MessageBox.h"

namespace vellora {

void ShowControlMessageBox(platform::HWND owner, const std::string& text, const std::string& caption) {
    const std::u16string wideText = kernel::Utf8ToUtf16(text, kernel::BadText::Replace).value_or(u"");
    // An empty caption stays empty: the box is the control's, not the program's.
    const std::u16string wideCaption = kernel::Utf8ToUtf16(caption, kernel::BadText::Replace).value_or(u"");
    platform::MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), platform::MB_OK);
}

}  // namespace vellora
