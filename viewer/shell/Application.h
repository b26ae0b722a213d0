#pragma once
// The program as a whole: the services, built once and shared by every
// window, and every window of the program. The main window lives as long
// as the application; the others are created when first opened, as a
// Windows program's forms are, and destroyed when unloaded.
//
// A new window is a class (a form taking the application) and one row of
// the window table in Application.cpp.

#include "viewer/shell/Edition.h"
#include "viewer/shell/ShellServices.h"

#include "platform/forms/Form.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace viewer {

class Form1;

class Application {
public:
    // The services every window uses; the front end, a test or a script
    // decides what stands behind them.
    explicit Application(ShellServices services, Edition edition = Edition::Full);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const ShellServices& Services() const { return services_; }
    Form1& Main() { return *main_; }
    // Which of the two programs this is.
    const EditionTraits& Traits() const { return traits_; }

    // The open window of that design name, or null.
    platform::forms::Form* Find(std::string_view name) const;
    template <class Window>
    Window* Find() const {
        for (const Open& open : open_) {
            if (auto* window = dynamic_cast<Window*>(open.form.get())) return window;
        }
        return nullptr;
    }
    // The window, created and loaded first when it is not open; null for a
    // name no window of the program has (the reduced program has fewer).
    platform::forms::Form* Load(std::string_view name);
    // Unloads and closes a window; the main window ends the program instead.
    // The window object lives until the next Load or the end of the
    // application, so a window may unload itself from its own handler.
    void Unload(std::string_view name);
    // The open windows, the main window first.
    std::vector<platform::forms::Form*> Windows() const;
    // Names of all the program's windows, in the order of the window table.
    static std::vector<std::string_view> WindowNames();

    // Told after a window is created (before its load runs) and before one
    // is destroyed, so that a front end shows and forgets it.
    std::function<void(platform::forms::Form&)> onWindowCreated;
    std::function<void(platform::forms::Form&)> onWindowClosing;

private:
    struct Open {
        std::string_view name;
        std::unique_ptr<platform::forms::Form> form;
    };

    ShellServices services_;
    const EditionTraits& traits_;
    Form1* main_ = nullptr;
    std::vector<Open> open_;
    std::vector<std::unique_ptr<platform::forms::Form>> closed_;
};

}  // namespace viewer
