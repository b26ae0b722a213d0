#pragma once
// The main window's DjVu pane as an OLE container holds it: the control is
// created through its class identifier (the registry names the library, the
// library's class object makes it), given a client site and an in-place
// site, activated in place in the pane's rectangle of the window, and
// driven through IDispatch by member name, as a form drives its controls.

#include <memory>
#include <optional>
#include <string>

#include "platform/com/Com.h"
#include "platform/panes/Panes.h"
#include "platform/window/Window.h"

namespace viewer {

class DjVuControlHost final : public platform::panes::IDjVuControl {
public:
    // Null, with the failure in *error, when the class is not registered,
    // its library does not load or the control refuses activation.
    static std::unique_ptr<DjVuControlHost> Create(platform::HWND parent, const platform::RECT& place,
                                                   platform::HRESULT* error = nullptr);
    ~DjVuControlHost() override;
    DjVuControlHost(const DjVuControlHost&) = delete;
    DjVuControlHost& operator=(const DjVuControlHost&) = delete;

    std::optional<std::string> SRC() const override;
    bool SetSRC(const std::string& src) override;

    // A property of the control read by name, as text, or the value of a
    // method without arguments; empty when the control has no such member
    // or the read fails.
    std::optional<std::string> Member(std::string_view name) const;
    // The control's window while it is active in place.
    platform::HWND Window() const;
    // Moves the control within the parent window.
    void Place(const platform::RECT& place);
    // Shows or hides the control's window with its pane.
    void Show(bool visible);

private:
    class Site;
    DjVuControlHost() = default;

    std::unique_ptr<Site> site_;
    platform::ComPtr<platform::IDispatch> control_;
};

}  // namespace viewer
