#pragma once
// The full-screen document windows: a PDF document (FULLPDF) or a Flash
// movie (FullFLASH) over the whole screen, with a "Закрыть" button at the
// top-left corner that unloads the window. Both measure in twips and get a
// new component each time they are created.

#include "platform/forms/Form.h"
#include "platform/forms/OleControl.h"
#include "platform/forms/SimpleControls.h"
#include "platform/panes/Panes.h"

#include <memory>

namespace viewer {

namespace forms = platform::forms;

class Application;
struct ShellServices;

// Gives a component of a full-screen window the screen's height and width,
// in twips; false when the screen is not known.
bool SizeToScreen(const ShellServices& services, forms::Control& component);

class FULLPDF : public forms::Form {
public:
    explicit FULLPDF(Application& app);
    ~FULLPDF() override;

    forms::CommandButton Command1{"Command1"};
    forms::OleControl<platform::panes::IPdfControl> AcroPDF1{"AcroPDF1", "AcroPDFLibCtl.AcroPDF"};

    void Form_Load();
    void Command1_Click();
    // The document control could not open what it was given.
    void AcroPDF1_OnError();

private:
    Application& app_;
    std::unique_ptr<platform::panes::IPdfControl> pdf_;
};

class FullFLASH : public forms::Form {
public:
    explicit FullFLASH(Application& app);
    ~FullFLASH() override;

    forms::CommandButton Command1{"Command1"};
    forms::OleControl<platform::panes::IFlashPlayer> ShockwaveFlash1{"ShockwaveFlash1",
                                                                     "ShockwaveFlashObjectsCtl.ShockwaveFlash"};

    void Command1_Click();

private:
    Application& app_;
    std::unique_ptr<platform::panes::IFlashPlayer> flash_;
};

}  // namespace viewer
