/*
 * Shows the program's message and input requests as modal Qt dialogs. Each request's buttons
 * become captioned push buttons tied to result values, the dialog runs until closed, and the
 * clicked button is mapped back to a result. Message boxes can also be logged to a file set by
 * ReportTo, so an unattended run records which boxes appeared.
 */
#include "viewer/qt/QtDialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace viewer::qt {

using platform::ui::MsgBoxButtons;
using platform::ui::MsgBoxIcon;
using platform::ui::MsgBoxResult;

namespace {

// Maps the platform icon to Qt's; Exclamation becomes Qt's Warning icon.
QMessageBox::Icon ToQtIcon(MsgBoxIcon icon) {
    switch (icon) {
    case MsgBoxIcon::None: return QMessageBox::NoIcon;
    case MsgBoxIcon::Critical: return QMessageBox::Critical;
    case MsgBoxIcon::Question: return QMessageBox::Question;
    case MsgBoxIcon::Exclamation: return QMessageBox::Warning;
    case MsgBoxIcon::Information: return QMessageBox::Information;
    }
    // Reached only for a value outside the listed enumerators, which then shows no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

MsgBoxResult QtDialogs::MessageBox(const platform::ui::MessageBoxRequest& request) {
    // A request with an empty title takes the program title given at construction.
    const std::string& title = request.title.empty() ? programTitle_ : request.title;
    // The line is flushed at once, so the log already names the box while exec() below is still
    // blocking.
    if (report_ != nullptr) {
        std::fprintf(report_, "message box: %s\n", request.text.c_str());
        std::fflush(report_);
    }
    QMessageBox box(ToQtIcon(request.icon), QString::fromStdString(title), QString::fromStdString(request.text),
                    QMessageBox::NoButton, parent_);
    // Message text is shown literally, so text that looks like HTML is not rendered as markup.
    box.setTextFormat(Qt::PlainText);

    // Ties each result to its caption and Qt role; the order of the choices is the order the
    // buttons are added in.
    struct Choice {
        MsgBoxResult result;
        const char* caption;
        QMessageBox::ButtonRole role;
    };
    std::vector<Choice> choices;
    switch (request.buttons) {
    case MsgBoxButtons::Ok: choices = {{MsgBoxResult::Ok, "ОК", QMessageBox::AcceptRole}}; break;
    case MsgBoxButtons::OkCancel:
        choices = {{MsgBoxResult::Ok, "ОК", QMessageBox::AcceptRole},
                   {MsgBoxResult::Cancel, "Отмена", QMessageBox::RejectRole}};
        break;
    case MsgBoxButtons::YesNo:
        choices = {{MsgBoxResult::Yes, "Да", QMessageBox::YesRole}, {MsgBoxResult::No, "Нет", QMessageBox::NoRole}};
        break;
    case MsgBoxButtons::YesNoCancel:
        choices = {{MsgBoxResult::Yes, "Да", QMessageBox::YesRole},
                   {MsgBoxResult::No, "Нет", QMessageBox::NoRole},
                   {MsgBoxResult::Cancel, "Отмена", QMessageBox::RejectRole}};
        break;
    }
    // Keeps each added button beside its result, so the click can be mapped back after exec().
    std::vector<std::pair<QAbstractButton*, MsgBoxResult>> buttons;
    for (const Choice& choice : choices) {
        QPushButton* button = box.addButton(QString::fromUtf8(choice.caption), choice.role);
        buttons.emplace_back(button, choice.result);
    }
    // The first button is the default, as on Windows; Escape means Cancel
    // where there is one, and closes a box with a single button.
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
    for (auto& [button, result] : buttons) {
        if (result == MsgBoxResult::Cancel) box.setEscapeButton(button);
    }
    if (buttons.size() == 1) box.setEscapeButton(buttons.front().first);

    box.exec();
    // clickedButton() is compared with each added button; a box closed without any of them falls
    // through to the default below.
    for (auto& [button, result] : buttons) {
        if (box.clickedButton() == button) return result;
    }
    // Closed without a button (the program is ending): the box's default.
    return platform::ui::DefaultButton(request.buttons);
}

// Returns nullopt when the dialog is cancelled or closed. An accepted dialog returns its text,
// which may be empty, so empty input is distinct from cancelling.
std::optional<std::string> QtDialogs::InputBox(const platform::ui::InputBoxRequest& request) {
    const std::string& title = request.title.empty() ? programTitle_ : request.title;
    QInputDialog dialog(parent_);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(QString::fromStdString(request.prompt));
    dialog.setTextValue(QString::fromStdString(request.defaultText));
    dialog.setOkButtonText(QString::fromUtf8("ОК"));
    dialog.setCancelButtonText(QString::fromUtf8("Отмена"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace viewer::qt
