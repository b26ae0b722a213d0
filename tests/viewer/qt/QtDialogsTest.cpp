// Real message and input boxes: a timer plays the user on the box that
// opens, while the box's own event loop runs.

#include "viewer/qt/QtDialogs.h"

#include "tests/viewer/qt/TestApp.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace viewer::qt {
namespace {

using platform::ui::MsgBoxButtons;
using platform::ui::MsgBoxIcon;
using platform::ui::MsgBoxResult;

// Runs `act` on the first modal box that opens.
void WhenShown(std::function<void(QWidget*)> act) {
    // Polls every 5 ms instead of firing once, because the box only becomes the active modal
    // widget after MessageBox or InputBox has entered its own event loop; the timer is started
    // before that call, so its ticks run inside the box's loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    // The timer has no parent and deletes itself with deleteLater once it finds a visible box;
    // stopping it first keeps a later tick from running act a second time.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
}

// Matches the caption exactly and returns nullptr when no button has it, so callers that click the
// result rely on the caption being there.
QPushButton* ButtonByText(QWidget* box, const char* text) {
    for (QPushButton* b : box->findChildren<QPushButton*>()) {
        if (b->text() == QString::fromUtf8(text)) return b;
    }
    return nullptr;
}

// One message-box scenario: the buttons asked for, the captions expected on the box, the button to
// press, and the result MessageBox must return.
struct BoxCase {
    MsgBoxButtons buttons;
    std::vector<const char*> captions;  // in the order shown
    const char* press;                  // nullptr: Enter, the default button
    MsgBoxResult expected;
};

TEST(QtDialogsTest, MessageBoxesOfferTheAskedButtonsAndReportThePressedOne) {
    testing::TestApp();
    const BoxCase cases[] = {
        {MsgBoxButtons::Ok, {"ОК"}, nullptr, MsgBoxResult::Ok},
        {MsgBoxButtons::OkCancel, {"ОК", "Отмена"}, "Отмена", MsgBoxResult::Cancel},
        {MsgBoxButtons::OkCancel, {"ОК", "Отмена"}, nullptr, MsgBoxResult::Ok},
        {MsgBoxButtons::YesNo, {"Да", "Нет"}, "Нет", MsgBoxResult::No},
        {MsgBoxButtons::YesNo, {"Да", "Нет"}, nullptr, MsgBoxResult::Yes},
        {MsgBoxButtons::YesNoCancel, {"Да", "Нет", "Отмена"}, "Отмена", MsgBoxResult::Cancel},
    };
    // Each case gets a fresh QtDialogs and a fresh WhenShown, since each timer is used up by the
    // one box it acts on.
    for (const BoxCase& c : cases) {
        QtDialogs dialogs;
        std::vector<std::string> seen;
        QString text, title;
        WhenShown([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            for (const char* caption : c.captions) EXPECT_NE(ButtonByText(box, caption), nullptr) << caption;
            // An exact count, so a box with an extra button fails even when every expected caption
            // is found.
            EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.captions.size()));
            if (c.press != nullptr) ButtonByText(box, c.press)->click();
            else QTest::keyClick(box, Qt::Key_Return);
        });
        // The call blocks in the box's event loop and the lambda answers from inside it, so text
        // and title are filled in by the time it returns; the title passed is empty.
        EXPECT_EQ(dialogs.MessageBox({"строка 1\nстрока 2", "", c.buttons, MsgBoxIcon::None}), c.expected);
        EXPECT_EQ(text, QString::fromUtf8("строка 1\nстрока 2"));
        EXPECT_EQ(title, QString("viewer"));  // no title given: the program's
    }
}

TEST(QtDialogsTest, IconsAndTitlesAsAsked) {
    testing::TestApp();
    // Maps each platform icon to the Qt icon the box must show; Exclamation is expected to appear
    // as Warning.
    const std::pair<MsgBoxIcon, QMessageBox::Icon> cases[] = {
        {MsgBoxIcon::Critical, QMessageBox::Critical},
        {MsgBoxIcon::Question, QMessageBox::Question},
        {MsgBoxIcon::Exclamation, QMessageBox::Warning},
        {MsgBoxIcon::Information, QMessageBox::Information},
        {MsgBoxIcon::None, QMessageBox::NoIcon},
    };
    for (auto [icon, qtIcon] : cases) {
        QtDialogs dialogs;
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        QString title;
        WhenShown([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            shown = box->icon();
            title = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);  // a single-button box closes with Escape
        });
        // The result is Ok even though Escape closed the box.
        EXPECT_EQ(dialogs.MessageBox({"x", "Заголовок", MsgBoxButtons::Ok, icon}), MsgBoxResult::Ok);
        EXPECT_EQ(shown, qtIcon);
        EXPECT_EQ(title, QString::fromUtf8("Заголовок"));
    }
}

TEST(QtDialogsTest, InputBoxReturnsTheTypedTextOrNothingWhenCancelled) {
    testing::TestApp();
    QtDialogs dialogs;
    QString offered, prompt;
    WhenShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->textValue();
        prompt = dialog->labelText();
        // Replaces the offered text before pressing the OK button, so the returned string must be
        // the typed one and not the default.
        dialog->setTextValue(QString::fromUtf8("новое имя.txt"));
        ButtonByText(dialog, "ОК")->click();
    });
    EXPECT_EQ(dialogs.InputBox({"Введите имя", "", "старое.txt"}), std::optional<std::string>("новое имя.txt"));
    EXPECT_EQ(offered, QString::fromUtf8("старое.txt"));
    EXPECT_EQ(prompt, QString::fromUtf8("Введите имя"));

    // Cancel gives nullopt, while the empty answer below gives an empty string, so the two stay
    // distinct.
    WhenShown([&](QWidget* w) { ButtonByText(w, "Отмена")->click(); });
    EXPECT_EQ(dialogs.InputBox({"Введите имя", "", "x"}), std::nullopt);

    // An empty answer is an answer, not a cancel.
    WhenShown([&](QWidget* w) {
        qobject_cast<QInputDialog*>(w)->setTextValue("");
        ButtonByText(w, "ОК")->click();
    });
    EXPECT_EQ(dialogs.InputBox({"?", "", "x"}), std::optional<std::string>(""));
}

}  // namespace
}  // namespace viewer::qt
