/*
 * Implements the platform clipboard interface over Qt, so the program can copy text, pictures and
 * bitmaps without knowing the toolkit.
 */
#pragma once
// The system clipboard through Qt.

#include "platform/ui/Clipboard.h"

namespace viewer::qt {

class QtClipboard final : public platform::ui::IClipboard {
public:
    void Clear() override;
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    bool SetPicture(const std::string& hostPath) override;
    bool SetBitmap(const platform::ui::Bitmap& bitmap) override;
};

}  // namespace viewer::qt
