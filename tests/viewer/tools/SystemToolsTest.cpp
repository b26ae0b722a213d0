// Screenshots, shut-down and restart, and the version message.
#include "viewer/tools/SystemTools.h"

#include "tests/viewer/tools/ToolsFixture.h"

namespace viewer::testing {
namespace {

using platform::FsError;
using platform::FsOperation;
using platform::PowerAction;
using Fault = platform::MemoryFileSystem::Fault;

// The default name for the fixture clock's start, 25.12.2009 9:05:07: day and month keep two
// digits, while hour, minute and second drop their leading zero.
constexpr const char* kAt90507 = "C:\\Temp\\Screens\\ScreenShot25.12.2009_9.5.7.bmp";

// Midnight gives 0.0.0, and two-digit values such as 23.59.59 or 10.10.10 pass through unchanged.
TEST(ScreenshotName, IsBuiltFromTheShortDateAndTheTimeWithoutLeadingZeros) {
    struct Case {
        platform::ui::LocalDateTime now;
        const char* name;
    };
    const Case cases[] = {
        {{2009, 12, 25, 9, 5, 7}, kAt90507},
        {{2026, 1, 2, 0, 0, 0}, "C:\\Temp\\Screens\\ScreenShot02.01.2026_0.0.0.bmp"},
        {{2026, 12, 31, 23, 59, 59}, "C:\\Temp\\Screens\\ScreenShot31.12.2026_23.59.59.bmp"},
        {{2026, 6, 1, 10, 10, 10}, "C:\\Temp\\Screens\\ScreenShot01.06.2026_10.10.10.bmp"},
    };
    for (const Case& c : cases) {
        MovingClock clock;
        clock.now = c.now;
        EXPECT_EQ(DefaultScreenshotName(clock), c.name);
    }
}

// An empty description still leaves the space after the numbers.
TEST(VersionMessage, GivesTheNumbersAndTheSystemsName) {
    struct Case {
        platform::SystemVersion version;
        const char* message;
    };
    const Case cases[] = {
        {{6, 1, 0, "Debian GNU/Linux 12 (bookworm)"}, "Версия Windows: 6.1.0 Debian GNU/Linux 12 (bookworm)"},
        {{5, 1, 2600, "Service Pack 3"}, "Версия Windows: 5.1.2600 Service Pack 3"},
        {{6, 1, 10, ""}, "Версия Windows: 6.1.10 "},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionMessage(c.version), c.message);
}

class ScreenshotTest : public ToolsFixture {};

// The screen is 5 by 2 pixels, the program waits 300 ms with the window still visible, asks once
// where to save, offering the default name, and creates C:\Temp\Screens.
TEST_F(ScreenshotTest, WithTheWindowSavesTheScreenAsBmpAndPutsItOnTheClipboard) {
    screen.metrics.width = 5;
    screen.metrics.height = 2;
    Form1& f = Open();
    dialogs.QueueAnswer("C:\\Temp\\shot.bmp");
    f.AnotherScreenShotWith.RaiseClick();

    EXPECT_EQ(waits, std::vector<int>{300});
    EXPECT_EQ(visibleWhileWaiting, std::vector<bool>{true});
    ASSERT_EQ(dialogs.Log().size(), 1u);
    const auto& box = dialogs.Log()[0];
    EXPECT_EQ(box.text, "Куда сохранить снимок?");
    EXPECT_EQ(box.title, "Сохранение");
    EXPECT_EQ(box.defaultText, kAt90507);
    EXPECT_TRUE(fs.FolderExists("C:\\Temp\\Screens"));
    EXPECT_EQ(f.ScreenShot.Width(), 5);
    EXPECT_EQ(f.ScreenShot.Height(), 2);
    // The picture control takes the screen's size but stays hidden.
    EXPECT_FALSE(f.ScreenShot.Visible());

    const std::optional<std::string> file = fs.Content("C:\\Temp\\shot.bmp");
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(f.ScreenShotPicture().has_value());
    EXPECT_EQ(*file, platform::ui::EncodeBmp(*f.ScreenShotPicture()));
    // (0,0) and (4,1) are the first and last pixels of the 5 by 2 grab, so the fake screen's
    // distinct corner shows the whole screen was taken the right way round.
    EXPECT_EQ(f.ScreenShotPicture()->At(0, 0), screen.corner);
    EXPECT_EQ(f.ScreenShotPicture()->At(4, 1), screen.color);
    ASSERT_TRUE(clipboard.HeldBitmap().has_value());
    EXPECT_EQ(clipboard.HeldBitmap()->pixels, f.ScreenShotPicture()->pixels);
    EXPECT_TRUE(Messages().empty());
}

// After a cancelled or empty answer the default name is built again. With a moving clock, the name
// offered was read at 9:05:07 and the file is written under the 9:05:08 name.
TEST_F(ScreenshotTest, AnEmptyOrCancelledAnswerSavesUnderTheDefaultNameAsTheClockGivesItThen) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;
        bool clockMoves;
        const char* saved;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, false, kAt90507},
        {"empty", std::string(), false, kAt90507},
        // The name offered was built at 9:05:07, the one used a second later.
        {"cancelled while the clock runs", std::nullopt, true, "C:\\Temp\\Screens\\ScreenShot25.12.2009_9.5.8.bmp"},
    };
    for (const Case& c : cases) {
        clock.now = {2009, 12, 25, 9, 5, 7};
        Form1& f = Open();
        // Only the write made by this click is counted.
        fs.ClearCalls();
        clock.moving = c.clockMoves;
        dialogs.QueueAnswer(c.answer);
        f.AnotherScreenShotWith.RaiseClick();
        // Stopped at once so that later reads in the checks do not move the clock.
        clock.moving = false;
        EXPECT_EQ(dialogs.Log().back().defaultText, kAt90507) << c.what;
        EXPECT_EQ(fs.CallsOf(FsOperation::WriteAll), std::vector<std::string>{c.saved}) << c.what;
        EXPECT_TRUE(fs.Content(c.saved).has_value()) << c.what;
        EXPECT_TRUE(Messages().empty()) << c.what;
    }
}

// Without C:\Temp the folder creation and the write each fail, giving two messages; a full disk
// fails only the write. An unreadable screen gives three messages and no bitmap; an existing
// Screens folder gives none.
TEST_F(ScreenshotTest, EachFailingStepSaysPathNotFoundAndTheRestStillRuns) {
    struct Case {
        const char* what;
        std::function<void(ToolsFixture&)> arrange;
        int messages;
        bool saved;
        bool onClipboard;
    };
    const Case cases[] = {
        // The folder cannot be made, and the picture cannot be saved in it.
        {"no C:\\Temp", [](ToolsFixture& t) { t.fs.RemoveFolder("C:\\Temp"); }, 2, false, true},
        {"full disk",
         [](ToolsFixture& t) { t.fs.Inject(Fault{FsOperation::WriteAll, "", {}, FsError::DiskFull}); }, 1, false,
         true},
        // Nothing to save and nothing for the clipboard.
        {"screen unreadable", [](ToolsFixture& t) { t.screen.refuse = true; }, 3, false, false},
        {"folder already there", [](ToolsFixture& t) { t.fs.AddFolder("C:\\Temp\\Screens"); }, 0, true, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a readable screen, no injected faults and C:\Temp present, since
        // an earlier case may have removed it.
        screen.refuse = false;
        fs.ClearFaults();
        fs.AddFolder("C:\\Temp");
        Form1& f = Open();
        c.arrange(*this);
        // Text on the clipboard first, so HeldBitmap being empty means no bitmap was put there by
        // this click.
        clipboard.SetText("before");
        dialogs.QueueAnswer(std::nullopt);
        f.AnotherScreenShotWith.RaiseClick();
        EXPECT_EQ(Messages(), std::vector<std::string>(c.messages, "Путь не найден!")) << c.what;
        EXPECT_EQ(fs.Content(kAt90507).has_value(), c.saved) << c.what;
        EXPECT_EQ(clipboard.HeldBitmap().has_value(), c.onClipboard) << c.what;
        // Removing the saved file keeps the next case's saved check from seeing this one's file.
        fs.DeleteFile(kAt90507);
    }
}

// Without the window the wait is 1000 ms with the window hidden, a single grab is taken, and the
// window is shown again even though both file steps fail.
TEST_F(ScreenshotTest, WithoutTheWindowHidesItWhileGrabbingAndShowsItAgainEvenAfterAFailure) {
    fs.RemoveFolder("C:\\Temp");
    Form1& f = Open();
    dialogs.QueueAnswer(std::nullopt);
    f.AnotherScreenShotWithOut.RaiseClick();
    EXPECT_EQ(waits, std::vector<int>{1000});
    EXPECT_EQ(visibleWhileWaiting, std::vector<bool>{false});
    EXPECT_EQ(screen.grabs, 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Путь не найден!", "Путь не найден!"}));
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(clipboard.HeldBitmap().has_value());
    EXPECT_EQ(f.AnotherScreenShotWithOut.Shortcut(), "Ctrl+Ins");
}

class PowerTest : public ToolsFixture {};

// Shut-down is never reported, even when refused or with no service. Restart reports both a
// refusal and a missing service with the same message, and no power request is made when the
// service is absent.
TEST_F(PowerTest, ShutDownAndRestartAskNoQuestionAndOnlyARefusedRestartIsReported) {
    struct Case {
        const char* what;
        bool available;
        bool refuse;
        void (Form1::*command)();
        std::vector<PowerAction> requests;
        std::vector<std::string> messages;
    };
    const std::vector<std::string> none;
    const std::vector<std::string> refused{"Компьютер перезагрузить не удается"};
    const Case cases[] = {
        {"shut down", true, false, &Form1::AnotherShutDown_Click, {PowerAction::PowerOff}, none},
        {"shut down refused", true, true, &Form1::AnotherShutDown_Click, {PowerAction::PowerOff}, none},
        {"shut down, no service", false, false, &Form1::AnotherShutDown_Click, {}, none},
        {"restart", true, false, &Form1::AnotherReBoot_Click, {PowerAction::Reboot}, none},
        {"restart refused", true, true, &Form1::AnotherReBoot_Click, {PowerAction::Reboot}, refused},
        {"restart, no service", false, false, &Form1::AnotherReBoot_Click, {}, refused},
    };
    for (const Case& c : cases) {
        withPower = c.available;
        // Resetting power clears the calls recorded by the previous case.
        power = {};
        power.refuse = c.refuse;
        Form1& f = Open();
        (f.*c.command)();
        EXPECT_EQ(power.calls, c.requests) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
        // Every dialog that appears has only an OK button, so nothing is ever asked.
        for (const auto& shown : dialogs.Log()) EXPECT_EQ(shown.buttons, platform::ui::MsgBoxButtons::Ok) << c.what;
    }
}

// The menu items must reach the handlers, and the requests must arrive in click order.
TEST_F(PowerTest, MenuItemsReachTheirCommands) {
    Form1& f = Open();
    f.AnotherShutDown.RaiseClick();
    f.AnotherReBoot.RaiseClick();
    EXPECT_EQ(power.calls, (std::vector<PowerAction>{PowerAction::PowerOff, PowerAction::Reboot}));
}

TEST_F(PowerTest, SystemInformationShowsTheRunningSystemsVersion) {
    version.version = {6, 1, 0, "Debian GNU/Linux 12 (bookworm)"};
    Form1& f = Open();
    f.InfoSys.RaiseClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Версия Windows: 6.1.0 Debian GNU/Linux 12 (bookworm)"});
    // The version message is shown with an empty title.
    EXPECT_EQ(dialogs.Log()[0].title, "");
}

}  // namespace
}  // namespace viewer::testing
