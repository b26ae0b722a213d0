#pragma once
// Message boxes and input boxes as real modal Qt dialogs, with the buttons
// and icons the program asks for and Russian button texts.

#include "platform/ui/Dialogs.h"

#include <QPointer>
#include <QWidget>

#include <cstdio>

namespace viewer::qt {

class QtDialogs final : public platform::ui::IDialogs {
public:
    // `programTitle` is the title of a box that names none.
    explicit QtDialogs(std::string programTitle = "viewer") : programTitle_(std::move(programTitle)) {}

    // The window the boxes belong to; may be null.
    void SetParent(QWidget* parent) { parent_ = parent; }
    // Writes a line naming every message box to `out` (null: none), so a run
    // without a user can tell which boxes appeared.
    void ReportTo(std::FILE* out) { report_ = out; }

    platform::ui::MsgBoxResult MessageBox(const platform::ui::MessageBoxRequest& request) override;
    std::optional<std::string> InputBox(const platform::ui::InputBoxRequest& request) override;

private:
    std::string programTitle_;
    QPointer<QWidget> parent_;
    std::FILE* report_ = nullptr;
};

}  // namespace viewer::qt
