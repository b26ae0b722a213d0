#pragma once
// Message boxes and input boxes as real modal Qt dialogs, with the buttons
// and icons the program asks for and Russian button texts.

#include "platform/ui/Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace viewer::qt {

class QtDialogs final : public platform::ui::IDialogs {
public:
    // `programTitle` is the title of a box that names none.
    explicit QtDialogs(std::string programTitle = "viewer") : programTitle_(std::move(programTitle)) {}

    // The window the boxes belong to; may be null.
    void SetParent(QWidget* parent) { parent_ = parent; }

    platform::ui::MsgBoxResult MessageBox(const platform::ui::MessageBoxRequest& request) override;
    std::optional<std::string> InputBox(const platform::ui::InputBoxRequest& request) override;

private:
    std::string programTitle_;
    QPointer<QWidget> parent_;
};

}  // namespace viewer::qt
