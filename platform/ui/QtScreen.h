#pragma once
// The real screen through Qt: the primary screen's size and pixels. Needs a
// QGuiApplication.

#include "platform/ui/Screen.h"

namespace platform::ui {

class QtScreen final : public IScreen {
public:
    ScreenSize Size() const override;
    std::optional<Bitmap> Grab() override;
};

}  // namespace platform::ui
