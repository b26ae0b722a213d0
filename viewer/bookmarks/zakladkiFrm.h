#pragma once
// The bookmarks window: folders kept for quick return while the program
// runs. It measures in twips. It is created the first time a bookmark
// command needs it and is only ever hidden, so its list lives as long as
// the program; nothing of it is written anywhere.

#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/SimpleControls.h"

namespace viewer {

namespace forms = platform::forms;

class Application;

inline constexpr int kKeyDelete = 46;

class zakladkiFrm : public forms::Form {
public:
    explicit zakladkiFrm(Application& app);

    forms::ListBox List1{"List1"};
    forms::CommandButton Command2{"Command2"};
    forms::CommandButton Command1{"Command1"};
    forms::Timer Timer1{"Timer1"};

    void Command1_Click();
    void Command2_Click();
    void Form_KeyUp(int keyCode);
    void List1_DblClick();
    void Timer1_Timer();

private:
    void RemoveSelected();

    Application& app_;
};

}  // namespace viewer
