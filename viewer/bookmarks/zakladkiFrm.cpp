#include "viewer/bookmarks/zakladkiFrm.h"

#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"
#include "viewer/shell/Step.h"

namespace viewer {

zakladkiFrm::zakladkiFrm(Application& app) : forms::Form("zakladkiFrm"), app_(app) {
    SetCaption("Закладки");
    scaleMode = 1;
    // Created hidden: adding a bookmark does not show the window.
    SetVisible(false);
    Move(0, 0, 3495, 4215);  // client area: the list and the two buttons
    List1.Move(0, 0, 3495, 3375);
    Add(List1);
    Command2.SetCaption("Удалить закладку");
    Command2.Move(0, 3480, 3495, 375);
    Add(Command2);
    Command1.SetCaption("Закрыть закладки");
    Command1.Move(0, 3840, 3495, 375);
    Add(Command1);
    Timer1.SetInterval(1);
    Timer1.SetEnabled(true);
    Add(Timer1);

    Command1.OnClick = [this] { Command1_Click(); };
    Command2.OnClick = [this] { Command2_Click(); };
    // The window sees every key released inside it, whichever control has
    // the keyboard.
    OnKeyUp = [this](int keyCode, int) { Form_KeyUp(keyCode); };
    List1.OnDblClick = [this] { List1_DblClick(); };
    Timer1.OnTimer = [this] { Timer1_Timer(); };
}

void zakladkiFrm::Command1_Click() { SetVisible(false); }

void zakladkiFrm::Command2_Click() { RemoveSelected(); }

void zakladkiFrm::Form_KeyUp(int keyCode) {
    if (keyCode == kKeyDelete) RemoveSelected();
}

void zakladkiFrm::RemoveSelected() {
    // With no line selected there is nothing to remove.
    List1.RemoveItem(List1.ListIndex());
}

void zakladkiFrm::List1_DblClick() {
    const std::string folder = List1.Text();
    if (folder.empty()) return;
    // A folder that no longer exists leaves the folder list where it was.
    Step([&] { return app_.Main().Dir1.SetPath(folder) == platform::FsError::None; });
}

void zakladkiFrm::Timer1_Timer() { Command2.SetEnabled(!List1.Text().empty()); }

}  // namespace viewer
