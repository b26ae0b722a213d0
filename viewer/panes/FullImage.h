#pragma once
// The full-screen picture window: the current picture alone on a black
// screen without a mouse pointer, and a slide show through the pictures of
// the folder. It measures in twips. Any click or key closes it.

#include "platform/forms/FileLists.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/SimpleControls.h"

namespace viewer {

namespace forms = platform::forms;

class Application;

class FullImage : public forms::Form {
public:
    explicit FullImage(Application& app);

    forms::ImageBox Image1{"Image1"};
    forms::ListBox List1{"List1"};
    forms::Timer Timer1{"Timer1"};

    // Shows the window (modeless).
    void Show();
    // Fills the slide-show list from the file list of `folder` and shows the
    // window; the show runs when `run` is set.
    void OpenWithSlideShow(bool run, const std::string& folder, const forms::FileListBox& files);

    void Form_Load();
    void Form_Unload();
    void Form_Click();
    void Form_KeyDown(int keyCode);
    void Image1_Click();
    void List1_Click();
    void Timer1_Timer();

private:
    // Places the picture: centred at its natural size when it is smaller
    // than the screen both ways, else stretched over the whole screen.
    void pict();
    bool LoadPicture(const std::string& path);
    void Unstretch();
    void Close();

    Application& app_;
};

}  // namespace viewer
