/*
 * Exercises the scripted dialog fake and the regional formatter. FakeDialogs answers message and
 * input boxes from queued replies first and from defaults after, logging each request.
 * FakeRegional formats a clock fixed by the test.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/Regional.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Once the queue is empty, YesNo answers Yes and OkCancel answers Ok, the first button of each.
// The log stores the answer as text and keeps the icon.
TEST(FakeDialogs, ScriptedRepliesFirstThenDefaultButtons) {
    FakeDialogs dialogs;
    dialogs.QueueReply(MsgBoxResult::No);
    EXPECT_EQ(dialogs.MessageBox({"Удалить?", "t", MsgBoxButtons::YesNo, MsgBoxIcon::Question}), MsgBoxResult::No);
    EXPECT_EQ(dialogs.MessageBox({"again", "", MsgBoxButtons::YesNo}), MsgBoxResult::Yes);
    EXPECT_EQ(dialogs.MessageBox({"ok?", "", MsgBoxButtons::OkCancel}), MsgBoxResult::Ok);
    ASSERT_EQ(dialogs.Log().size(), 3u);
    EXPECT_EQ(dialogs.Log()[0].answer, "No");
    EXPECT_EQ(dialogs.Log()[0].icon, MsgBoxIcon::Question);
    EXPECT_EQ(dialogs.MessageTexts(), (std::vector<std::string>{"Удалить?", "again", "ok?"}));
}

// A queued nullopt stands for Cancel and marks that log entry cancelled. After the queue runs dry,
// the box returns its default text. Input boxes never appear among MessageTexts.
TEST(FakeDialogs, InputBoxAnswersScriptedTextCancelOrItsDefault) {
    FakeDialogs dialogs;
    dialogs.QueueAnswer("new.txt");
    dialogs.QueueAnswer(std::nullopt);
    EXPECT_EQ(dialogs.InputBox({"Имя:", "Создание", "a.txt"}), "new.txt");
    EXPECT_EQ(dialogs.InputBox({"Имя:", "Создание", "a.txt"}), std::nullopt);
    EXPECT_EQ(dialogs.InputBox({"Имя:", "Создание", "a.txt"}), "a.txt");
    EXPECT_TRUE(dialogs.Log()[1].cancelled);
    EXPECT_TRUE(dialogs.MessageTexts().empty());
}

TEST(Regional, RussianDateAndTimeFormats) {
    FakeRegional regional;
    // The fields read as year, month, day, hour, minute, second, as the expected output shows. The
    // date pads day and month to two digits, while the time leaves the hour unpadded.
    regional.now = {2026, 3, 7, 9, 5, 7};
    EXPECT_EQ(regional.FormatDate(regional.Now()), "07.03.2026");
    EXPECT_EQ(regional.FormatTime(regional.Now()), "9:05:07");
}

}  // namespace
}  // namespace platform::ui
