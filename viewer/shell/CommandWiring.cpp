// The main window's commands bound to their menu items and buttons (the
// file and folder commands, navigation and the picture tools), and the
// plain message box they report with.

#include "viewer/shell/Form1.h"

namespace viewer {

// Binds the file commands, the folder and navigation commands and the picture tools to their
// handlers. It is called from Wire during construction, so every binding exists before the window
// loads. Each lambda captures this and calls the Form1 method of the same stem.
void Form1::WireCommands() {
    failik2.OnClick = [this] { failik2_Click(); };
    failik1.OnClick = [this] { failik1_Click(); };
    Command7.OnClick = [this] { Command7_Click(); };
    failik4.OnClick = [this] { failik4_Click(); };
    failikDel.OnClick = [this] { failikDel_Click(); };
    Command3.OnClick = [this] { Command3_Click(); };
    failikInfo.OnClick = [this] { failikInfo_Click(); };
    failikExplorer.OnClick = [this] { failikExplorer_Click(); };
    failikCopyPath.OnClick = [this] { failikCopyPath_Click(); };

    direcOpen.OnClick = [this] { direcOpen_Click(); };
    direcDel.OnClick = [this] { direcDel_Click(); };
    direcRen.OnClick = [this] { direcRen_Click(); };
    direcNew.OnClick = [this] { direcNew_Click(); };
    direcCopy.OnClick = [this] { direcCopy_Click(); };
    NavigationOpenFile.OnClick = [this] { NavigationOpenFile_Click(); };
    Navigation1.OnClick = [this] { Navigation1_Click(); };
    navigation2.OnClick = [this] { navigation2_Click(); };

    failikOpenAsPict.OnClick = [this] { failikOpenAsPict_Click(); };
    picInfo.OnClick = [this] { picInfo_Click(); };
    picSlydeShow.OnClick = [this] { picSlydeShow_Click(); };
    pic_full.OnClick = [this] { pic_full_Click(); };
    // Image1 is bound on double click, not on click.
    Image1.OnDblClick = [this] { Image1_DblClick(); };
    pic_size.OnClick = [this] { pic_size_Click(); };
    Command1.OnClick = [this] { Command1_Click(); };
    Command8.OnClick = [this] { Command8_Click(); };
    Command6.OnClick = [this] { Command6_Click(); };
}

// Reports the text in a box with only an OK button and no icon; the second string is left empty,
// and the box's result is not used.
void Form1::Tell(std::string text) {
    services_.dialogs.MessageBox({std::move(text), "", platform::ui::MsgBoxButtons::Ok, platform::ui::MsgBoxIcon::None});
}

}  // namespace viewer
