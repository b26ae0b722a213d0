#pragma once
// The program over a temporary C: drive with fakes for every service.

#include "platform/panes/FakePanes.h"
#include "platform/ui/QtPictureLoader.h"
#include "viewer/script/SampleFiles.h"
#include "tests/support/StandInFileSystem.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace viewer::testing {

class ShellFixture : public ::testing::Test {
protected:
    static constexpr const char* kProgramFolder = "Program Files/Viewer";

    ShellFixture() {
        c.MakeFolder("Windows/system32");
        c.MakeFolder("Temp");
        c.MakeFolder(kProgramFolder);
        fs.drives['C'] = {c.path(), "SYSTEM", platform::DriveType::Fixed};
        panes.UseFiles(fs, loader);
        paneMaker.pdfAccepts = panes.PDF1.accepts;
    }

    // The ten support files beside the program.
    void ShipComponents() {
        for (std::string_view name : kComponents) c.Write(std::string(kProgramFolder) + "/" + std::string(name), "component");
    }

    ShellServices Services() {
        env.Set("windir", windir.empty() ? std::nullopt : std::optional<std::string>(windir));
        return ShellServices{fs,      dialogs, clipboard, regional, loader, env, cursor, starter,
                             [this] { ++endCalls; }, {}, panes.Set(), &screen, nullptr, &paneMaker};
    }

    // Builds the program and its main window; `load` runs the start-up sequence.
    Form1& Open(bool load = true) {
        app.reset();
        app = std::make_unique<Application>(Services());
        form = &app->Main();
        if (load) form->Load();
        return *form;
    }

    std::string ReadHost(const std::string& relative) const {
        std::ifstream in(c.path() / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Selects a file by name in File1 as a click would.
    void Select(const std::string& name) {
        Form1& f = *form;
        f.File1.Refresh();  // the test may have written files since the list was read
        for (int i = 0; i < f.File1.ListCount(); ++i) {
            if (*f.File1.List(i) == name) {
                ASSERT_TRUE(f.File1.SetListIndex(i));
                f.File1.RaiseClick();
                return;
            }
        }
        FAIL() << name << " is not in the file list";
    }

    testsupport::TempFolder c;
    testsupport::StandInFileSystem fs;
    platform::ui::FakeDialogs dialogs;
    platform::ui::FakeClipboard clipboard;
    platform::ui::FakeRegional regional;
    platform::ui::QtPictureLoader loader{fs};
    platform::panes::FakePanes panes;
    platform::panes::FakePaneMaker paneMaker;
    platform::ui::FakeScreen screen;
    std::string windir = "C:\\Windows";
    platform::FakeEnvironment env{"C:\\Program Files\\Viewer"};
    platform::FakeCursor cursor;
    platform::FakeProgramStarter starter;
    int endCalls = 0;
    std::unique_ptr<Application> app;
    Form1* form = nullptr;
};

}  // namespace viewer::testing
