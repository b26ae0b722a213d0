/*
 * Keeps the program's windows. A fixed table maps each design name to a factory; the constructor
 * builds the main window from the table's first row, and Load builds any other window on demand,
 * checked against the edition's window list. Open windows are held in the order they were opened.
 * Unload moves a window to a closed list, which the next Load or the destructor empties. The two
 * callbacks are told around creation and destruction.
 */
#include "viewer/shell/Application.h"

#include "viewer/panes/FullDocument.h"
#include "viewer/bookmarks/zakladkiFrm.h"
#include "viewer/panes/FullImage.h"
#include "viewer/reduced/ReducedWindows.h"
#include "viewer/shell/Form1.h"
#include "viewer/tools/About.h"

namespace viewer {
namespace {

// One row of the window table: a design name and a factory that builds that window for the given
// application.
struct WindowEntry {
    std::string_view name;
    std::unique_ptr<platform::forms::Form> (*make)(Application& app);
};

template <class Window>
std::unique_ptr<platform::forms::Form> Make(Application& app) {
    return std::make_unique<Window>(app);
}

// A window the reduced program has in a variant of its own.
template <class Full, class Reduced>
std::unique_ptr<platform::forms::Form> MakeFor(Application& app) {
    // The edition is read from the application, so the choice is made each time the window is
    // created.
    if (app.Traits().edition == Edition::Reduced) return std::make_unique<Reduced>(app);
    return std::make_unique<Full>(app);
}

// Every window of the program, the main window first.
constexpr WindowEntry kWindows[] = {
    {"Form1", &Make<Form1>},
    {"FullImage", &MakeFor<FullImage, ReducedFullImage>},
    {"FULLPDF", &Make<FULLPDF>},
    {"FullFLASH", &MakeFor<FullFLASH, ReducedFullFLASH>},
    {"zakladkiFrm", &Make<zakladkiFrm>},
    {"About", &Make<About>},
};

const WindowEntry* EntryOf(std::string_view name) {
    for (const WindowEntry& entry : kWindows) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace

// Row 0 is Make<Form1>, so the cast below holds. The main window is neither announced through
// onWindowCreated nor loaded here.
Application::Application(ShellServices services, Edition edition)
    : services_(std::move(services)), traits_(TraitsOf(edition)) {
    std::unique_ptr<platform::forms::Form> main = kWindows[0].make(*this);
    main_ = static_cast<Form1*>(main.get());
    open_.push_back({kWindows[0].name, std::move(main)});
}

Application::~Application() {
    // The secondary windows first, newest first: they may read the main one.
    while (open_.size() > 1) {
        if (onWindowClosing) onWindowClosing(*open_.back().form);
        open_.pop_back();
    }
    // Windows unloaded earlier are destroyed without a callback, since they were already reported
    // as closing when they were unloaded.
    closed_.clear();
    if (onWindowClosing) onWindowClosing(*main_);
}

platform::forms::Form* Application::Find(std::string_view name) const {
    for (const Open& open : open_) {
        if (open.name == name) return open.form.get();
    }
    return nullptr;
}

platform::forms::Form* Application::Load(std::string_view name) {
    // Any window unloaded since the last Load has finished its own handler by now, so it is
    // destroyed here.
    closed_.clear();
    if (platform::forms::Form* open = Find(name)) return open;
    const WindowEntry* entry = EntryOf(name);
    if (entry == nullptr || !traits_.HasWindow(name)) return nullptr;
    // The name stored is the table's own string, so it outlives the caller's argument.
    open_.push_back({entry->name, entry->make(*this)});
    platform::forms::Form& window = *open_.back().form;
    if (onWindowCreated) onWindowCreated(window);
    window.Load();
    return &window;
}

void Application::Unload(std::string_view name) {
    if (name == kWindows[0].name) {
        main_->Unload();
        return;
    }
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->name != name) continue;
        // The window leaves the open list before its unload runs, so Find and Windows no longer
        // report it.
        std::unique_ptr<platform::forms::Form> window = std::move(it->form);
        open_.erase(it);
        window->Unload();
        if (onWindowClosing) onWindowClosing(*window);
        closed_.push_back(std::move(window));
        return;
    }
}

std::vector<platform::forms::Form*> Application::Windows() const {
    std::vector<platform::forms::Form*> windows;
    for (const Open& open : open_) windows.push_back(open.form.get());
    return windows;
}

std::vector<std::string_view> Application::WindowNames() {
    std::vector<std::string_view> names;
    for (const WindowEntry& entry : kWindows) names.push_back(entry.name);
    return names;
}

}  // namespace viewer
