/*
 * Sets up the program over an in-memory C: drive that holds a file for each entry of kComponents,
 * plus C:\Temp and the program folder, with fake dialogs, clipboard, clock, screen, power service
 * and system version. Tests change the public members first and then call Open, which builds a
 * fresh Application from them and loads and shows its main window. The wait hook lets tests see
 * each delay the program asked for and whether the main window was visible at that moment.
 */
#pragma once
// The program over drives held in memory, with a fake screen, power
// service and system version, and a record of the waits it asks for.

#include "platform/fs/MemoryFileSystem.h"
#include "platform/panes/FakePanes.h"
#include "platform/ui/QtPictureLoader.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

#include <gtest/gtest.h>

#include <memory>

namespace viewer::testing {

// A clock that moves on by one second each time it is read.
class MovingClock final : public platform::ui::HostRegional {
public:
    // Mutable so that the const Now can advance it; while moving, each read returns the current
    // value and then adds one second.
    mutable platform::ui::LocalDateTime now{2009, 12, 25, 9, 5, 7};
    bool moving = false;
    platform::ui::LocalDateTime Now() const override {
        platform::ui::LocalDateTime t = now;
        if (moving) ++now.second;
        return t;
    }
    std::string DecimalSeparator() const override { return ","; }
};

class ToolsFixture : public ::testing::Test {
public:
    ToolsFixture() {
        fs.AddDrive('C', "SYSTEM");
        // Each component file gets the one-letter content "c".
        for (std::string_view name : kComponents) fs.AddFile("C:\\Windows\\system32\\" + std::string(name), "c");
        fs.AddFolder("C:\\Temp");
        fs.AddFolder("C:\\Program Files\\Viewer");
        panes.UseFiles(fs, loader);
    }

    // Assigning app destroys the Application from any earlier call, so a Form1 reference taken
    // from a previous Open must not be used after this one.
    Form1& Open() {
        ShellServices services{fs,      dialogs, clipboard, clock, loader, env, cursor, starter,
                               [] {},   {},      panes.Set()};
        services.screen = &screen;
        // With withPower false the program gets no power service at all, which the restart tests
        // rely on.
        services.power = withPower ? &power : nullptr;
        services.systemVersion = &version;
        services.wait = [this](int ms) {
            waits.push_back(ms);
            visibleWhileWaiting.push_back(app->Main().Visible());
        };
        app = std::make_unique<Application>(std::move(services));
        form = &app->Main();
        form->Load();
        form->SetVisible(true);
        // The log is cleared after loading, so tests see only the dialogs raised by what they do
        // next.
        dialogs.ClearLog();
        return *form;
    }

    std::vector<std::string> Messages() const { return dialogs.MessageTexts(); }

    platform::MemoryFileSystem fs;
    platform::ui::FakeDialogs dialogs;
    platform::ui::FakeClipboard clipboard;
    MovingClock clock;
    platform::ui::QtPictureLoader loader{fs};
    platform::panes::FakePanes panes;
    platform::FakeEnvironment env{"C:\\Program Files\\Viewer"};
    platform::FakeCursor cursor;
    platform::FakeProgramStarter starter;
    platform::ui::FakeScreen screen;
    platform::FakePower power;
    bool withPower = true;
    platform::FakeSystemVersion version;
    std::vector<int> waits;
    std::vector<bool> visibleWhileWaiting;
    std::unique_ptr<Application> app;
    Form1* form = nullptr;
};

}  // namespace viewer::testing
