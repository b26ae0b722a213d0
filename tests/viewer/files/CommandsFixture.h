#pragma once
// The program over drives held in memory, with fakes for every service, for
// the tests of the file, folder, navigation and picture commands. The file
// system records its calls and can fail any of them; Snapshot() lists every
// file and folder with its bytes, so a test can tell that a command changed
// nothing, or only the file it names.

#include "platform/fs/MemoryFileSystem.h"
#include "platform/panes/FakePanes.h"
#include "platform/ui/QtPictureDrawing.h"
#include "platform/ui/QtPictureLoader.h"
#include "viewer/script/SampleFiles.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace viewer::testing {

class CommandsFixture : public ::testing::Test {
protected:
    CommandsFixture() {
        fs.AddDrive('C', "SYSTEM");
        fs.AddDrive('D', "DATA");
        for (std::string_view name : kComponents) fs.AddFile("C:\\Windows\\system32\\" + std::string(name), "c");
        fs.AddFile("C:\\Program Files\\Viewer\\setting.ini", "C:\\Temp\\a.txt\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
        fs.AddFile("C:\\Temp\\a.txt", "alpha");
        fs.AddFile("C:\\Temp\\b.txt", "bravo");
        fs.AddFile("C:\\Temp\\c.txt", "charlie");
        fs.AddFile("C:\\Temp\\pic.bmp", script::MakeBmp(64, 48));
        fs.AddFolder("C:\\Temp\\Sub");
        fs.AddFolder("D:\\Data");
        panes.UseFiles(fs, loader);
    }

    // Builds the program and runs its start-up; the boxes and calls of the
    // start-up are forgotten.
    Form1& Open() {
        ShellServices services{fs,      dialogs, clipboard, regional, loader, env, cursor, starter,
                               [] {},   {},      panes.Set(), &screen,  &drawing};
        app = std::make_unique<Application>(std::move(services));
        form = &app->Main();
        form->Load();
        dialogs.ClearLog();
        fs.ClearCalls();
        return *form;
    }

    // Selects a file of the file list as a click does.
    void Select(const std::string& name) {
        form->File1.Refresh();
        for (int i = 0; i < form->File1.ListCount(); ++i) {
            if (*form->File1.List(i) == name) {
                form->File1.SetListIndex(i);
                form->File1.RaiseClick();
                return;
            }
        }
        FAIL() << name << " is not in the file list";
    }

    // Every folder and file of every drive, with a file's bytes (a long
    // file by its length and a hash of its bytes, so that a failure message
    // stays readable).
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> all;
        std::vector<std::string> folders{"C:\\", "D:\\"};
        while (!folders.empty()) {
            const std::string folder = folders.back();
            folders.pop_back();
            for (const platform::DirEntry& e : fs.List(folder)) {
                const std::string path = kernel::JoinWindowsPath(folder, e.name);
                if (e.isFolder) {
                    all[path + "\\"] = "";
                    folders.push_back(path);
                } else {
                    const std::string bytes = fs.Content(path).value_or("?");
                    all[path] = bytes.size() <= 64 ? bytes
                                                   : std::to_string(bytes.size()) + " bytes, hash " +
                                                         std::to_string(std::hash<std::string>{}(bytes));
                }
            }
        }
        return all;
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (int i = 0; i < form->File1.ListCount(); ++i) names.push_back(*form->File1.List(i));
        return names;
    }

    std::vector<std::string> Messages() const { return dialogs.MessageTexts(); }

    platform::MemoryFileSystem fs;
    platform::ui::FakeDialogs dialogs;
    platform::ui::FakeClipboard clipboard;
    platform::ui::FakeRegional regional;
    platform::ui::QtPictureLoader loader{fs};
    platform::ui::QtPictureDrawing drawing{fs};
    platform::ui::FakeScreen screen;
    platform::FakeEnvironment env{"C:\\Program Files\\Viewer"};
    platform::FakeCursor cursor;
    platform::FakeProgramStarter starter;
    platform::panes::FakePanes panes;
    std::unique_ptr<Application> app;
    Form1* form = nullptr;
};

}  // namespace viewer::testing
