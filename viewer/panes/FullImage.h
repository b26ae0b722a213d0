#pragma once
// The full-screen picture window: the current picture alone on a black
// screen. It measures in twips. Loading it shows the main window's current
// picture at its natural size at the top-left corner; the slide-show list
// lies out of sight.

#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/SimpleControls.h"

namespace viewer {

namespace forms = platform::forms;

class Application;

class FullImage : public forms::Form {
public:
    explicit FullImage(Application& app);

    forms::ImageBox Image1{"Image1"};
    forms::ListBox List1{"List1"};
    forms::Timer Timer1{"Timer1"};

    void Form_Load();

private:
    Application& app_;
};

}  // namespace viewer
