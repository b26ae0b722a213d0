/*
 * Builds the about box entirely in its constructor: a hidden, fixed, centred dialog on a
 * paper-coloured background, with three transparent labels, a grey rule and an OK button placed in
 * twips. The controls are added to the form, and the button's click unloads the box through the
 * application under the same name given to the base form.
 */
#include "viewer/tools/About.h"

#include "viewer/shell/Application.h"

namespace viewer {

namespace {

constexpr std::int64_t kGrey = 0x808080;
constexpr std::int64_t kPaper = 0xF4EEDC;  // the box's warm background

}  // namespace

About::About(Application& app) : forms::Form("About"), app_(app) {
    SetCaption("About");
    scaleMode = 1;
    fixedDialog = true;
    centered = true;
    backColor = kPaper;
    // Shown by the menu command once it is loaded.
    SetVisible(false);
    Move(0, 0, 5730, 3150);  // client area

    lblTitle.SetCaption("Viewer");
    lblTitle.font = forms::Font{"Arial", 18, true, false, true};
    lblTitle.transparent = true;
    lblTitle.Move(240, 240, 5250, 480);
    lblVersion.SetCaption("Автор: команда Viewer");
    lblVersion.font = forms::Font{"Arial", 9.75, false, false, true};
    lblVersion.transparent = true;
    lblVersion.Move(240, 840, 5250, 300);
    lblDescription.SetCaption(
        "Картинки, документы, страницы, музыка и видео\nв одном окне.\nПишите: viewer@example.org");
    lblDescription.font = forms::Font{"Arial", 9, false, false, true};
    lblDescription.transparent = true;
    lblDescription.Move(240, 1260, 5250, 900);
    // The rule is a row of line characters in grey, clipped to its width.
    std::string rule;
    // Eighty characters are more than the 5250-twip label can show, so the label's width sets the
    // rule's visible length.
    for (int i = 0; i < 80; ++i) rule += "─";
    Line1.SetCaption(rule);
    Line1.foreColor = kGrey;
    Line1.transparent = true;
    Line1.Move(240, 2220, 5250, 240);
    cmdOK.SetCaption("OK");
    cmdOK.isDefault = true;
    cmdOK.isCancel = true;
    cmdOK.Move(4245, 2580, 1245, 375);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&lblTitle, &lblVersion, &lblDescription, &Line1, &cmdOK})
        Add(*c);

    // The handler captures this, which holds because the button is a member of this form.
    cmdOK.OnClick = [this] { cmdOK_Click(); };
}

// The name must match the one passed to forms::Form, or the application cannot find the box to
// unload.
void About::cmdOK_Click() { app_.Unload("About"); }

}  // namespace viewer
