#pragma once
// The about box: the program's name, its author and a contact address, and
// an OK button that closes it. A fixed dialog centred on the screen that
// does not block the main window. It measures in twips.

#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"

namespace viewer {

namespace forms = platform::forms;

class Application;

class About : public forms::Form {
public:
    explicit About(Application& app);

    forms::Label lblTitle{"lblTitle"};
    forms::Label lblVersion{"lblVersion"};
    forms::Label lblDescription{"lblDescription"};
    forms::Label Line1{"Line1"};  // the grey rule above the button, drawn as line characters
    forms::CommandButton cmdOK{"cmdOK"};

    void cmdOK_Click();

private:
    Application& app_;
};

}  // namespace viewer
