#pragma once
// The reduced program's full-screen windows. Both learn the file's path
// from the clipboard text the full-screen button put there, and empty the
// clipboard once they have it.

#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "viewer/panes/FullDocument.h"

namespace viewer {

namespace forms = platform::forms;

class Application;

// The picture alone over the whole screen: no slide show, the mouse pointer
// stays, and only a key closes it. Measures in twips.
class ReducedFullImage : public forms::Form {
public:
    explicit ReducedFullImage(Application& app);

    forms::ImageBox Image1{"Image1"};

    void Form_Load();
    void Form_KeyDown(int keyCode);

private:
    // Centred at its own size while the screen is wider or taller than the
    // picture, else stretched to the screen.
    void Place();

    Application& app_;
};

// The Flash movie over the whole screen, its movie set when it loads.
class ReducedFullFLASH : public FullFLASH {
public:
    explicit ReducedFullFLASH(Application& app);

    void Form_Load();

private:
    Application& app_;
};

}  // namespace viewer
