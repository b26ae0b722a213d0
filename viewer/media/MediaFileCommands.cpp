// The "Файл" menu's commands for media: open the current file as audio or
// video, and add the folder's audio and video files to the playlist.

#include "viewer/shell/Form1.h"

#include "kernel/LetterCase.h"
#include "kernel/WindowsPathRules.h"
#include "viewer/media/FolderPlaylist.h"
#include "viewer/shell/Step.h"

namespace viewer {
// Hides every pane, shows the full path of the chosen file in upper case in Label1, stops the
// Flash pane and shows the player and playlist. It then plays the file unless musicNot is checked.
void Form1::FailikOpenAsAudioVideo_Click() {
    // An empty Label1 caption leaves the window exactly as it was: nothing has been hidden yet.
    if (Label1.Caption().empty()) return;
    SetCaption("-" + File1.FileName() + "-    ");
    for (forms::Control* c : std::initializer_list<forms::Control*>{&FULL, &List1, &Command4, &Command2, &Flash1,
                                                                     &Image1, &RTF1, &Gif, &MM1, &Web1, &PDF1})
        c->SetVisible(false);
    pic.SetEnabled(false);
    cmdRead.SetVisible(true);
    // This caption is both what the player opens and the line added to the playlist, so both carry
    // the upper-cased joined path.
    Label1.SetCaption(kernel::ToUpper(kernel::JoinWindowsPath(Dir1.Path(), File1.FileName())));
    resolutionText_.clear();
    Label7.SetCaption("");
    // Each Step runs on its own, and a failed one is skipped, so a missing Flash or player object
    // does not stop the steps after it.
    Step([&] { return KeepOrStopMusic(); });
    Step([&] { return Flash1.Object() != nullptr && Flash1.Object()->SetMovie("0"); });
    Command5.SetWidth(kOverlaySize);
    Command5.SetHeight(kOverlaySize);
    FULL.SetVisible(true);
    cmdRead.SetVisible(false);
    MM1.SetVisible(true);
    List1.SetVisible(true);
    MM1.SetWidth(kPlayerSize);
    MM1.SetHeight(kPlayerSize);
    Step([&] { return MM1.Object() != nullptr && MM1.Object()->Stop(); });
    // With musicNot checked the player is cleared, and nothing is played or added.
    if (musicNot.Checked()) {
        Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(""); });
        return;
    }
    Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(Label1.Caption()); });
    // When musicDontAdd is checked, the file is appended and the new last line is selected. For
    // example, after a fourth line is added, ListCount() is 4 and index 3 is selected.
    if (musicDontAdd.Checked()) {
        List1.AddItem(Label1.Caption());
        Step([&] { return List1.SetListIndex(List1.ListCount() - 1); });
    }
}

void Form1::failikAddAllToPlayList_Click() {
    std::vector<std::string> names;
    // Names that List(i) cannot give are skipped, so names may end up shorter than the reserved
    // count.
    names.reserve(static_cast<std::size_t>(File1.ListCount()));
    for (int i = 0; i < File1.ListCount(); ++i) {
        if (std::optional<std::string> name = File1.List(i)) names.push_back(std::move(*name));
    }
    // The lines that FolderPlaylistLines builds from the folder and the names are appended in one
    // call.
    List1.AddItems(media::FolderPlaylistLines(Dir1.Path(), names));
}

}  // namespace viewer
