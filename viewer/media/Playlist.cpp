// The playlist: its buttons, the "PlayList" menu, the list's own events and
// the playback steps of the status tick. Every step runs on its own; a step
// that fails (no line selected, a player call refused) is skipped.

#include "viewer/shell/Form1.h"

#include "viewer/media/PlaybackStatus.h"
#include "viewer/media/TrackOrder.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

constexpr std::string_view kDeleteTitle = "Удалить?";
constexpr std::string_view kDeleteQuestion = "Вы действительно хотите безвозвратно удалить этот файл???";
constexpr int kVolumeStep = 15;
// A player this short shows no picture, so the bit-rate line is left alone.
constexpr int kSmallestPlayerHeight = 10;

// The window's title while a track plays: its display name between dashes,
// and room for the title to scroll.
bool ShowTrackTitle(Form1& form) {
    std::optional<std::string> name = form.MM1.Object() ? form.MM1.Object()->CurrentMediaName() : std::nullopt;
    if (name) form.SetCaption("-" + *name + "-    ");
    return name.has_value();
}

}  // namespace

void Form1::WireMedia() {
    List1.OnDblClick = [this] { List1_DblClick(); };
    List1.OnMouseUp = [this](forms::MouseButton b, int, int, int) { List1_MouseUp(b); };
    LSTcLear.OnClick = [this] { EmptyPlaylist(); };
    LstDel.OnClick = [this] { RemoveSelectedLine(); };
    LstNext.OnClick = [this] { NextTrack(); };
    LstPrev.OnClick = [this] { PreviousTrack(); };
    PlayListOpen.OnClick = [this] { OpenSelectedLine(); };
    playlistDel.OnClick = [this] { RemoveSelectedLine(); };
    playlistDelWComp.OnClick = [this] { DeleteSelectedTrack(); };
    PlayListPrevTrack.OnClick = [this] { PreviousTrack(); };
    PlayListNextTrack.OnClick = [this] { NextTrack(); };
    PlayListClear.OnClick = [this] { EmptyPlaylist(); };
    musicStop.OnClick = [this] { musicStop_Click(); };
    musicVolumeUp.OnClick = [this] { StepVolume(kVolumeStep); };
    musicVolumeDown.OnClick = [this] { StepVolume(-kVolumeStep); };
    FailikOpenAsAudioVideo.OnClick = [this] { FailikOpenAsAudioVideo_Click(); };
    failikAddAllToPlayList.OnClick = [this] { failikAddAllToPlayList_Click(); };
    mm1Events_ = std::make_unique<media::PlayerEvents>(MM1.Object(), [this] { MM1_DoubleClick(); });
}

void Form1::List1_DblClick() { PlaySelectedLine(); }

void Form1::List1_MouseUp(forms::MouseButton button) {
    if (button == forms::MouseButton::Right && List1.ListIndex() != -1) PopupMenu(PlayList);
}

void Form1::PlaySelectedLine() {
    const std::string line = List1.Text();
    Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(line); });
    Label1.SetCaption(line);
    if (!line.empty()) {
        Step([&] { return ShowTrackTitle(*this); });
    }
}

void Form1::OpenSelectedLine() {
    const std::string line = List1.Text();
    if (line != Label1.Caption() || !line.empty()) PlaySelectedLine();
}

void Form1::NextTrack() {
    const media::AtPlaylistEnd atEnd =
        MusicShutDown.Checked() ? media::AtPlaylistEnd::ShutDown : media::AtPlaylistEnd::Wrap;
    const media::NextTrackStep next = media::NextTrack(List1.ListIndex(), List1.ListCount(), atEnd);
    if (next.shutDown) {
        // The same command as the "Выключить компьютер" item.
        AnotherShutDown.RaiseClick();
    } else {
        Step([&] { return List1.SetListIndex(next.select); });
    }
    PlaySelectedLine();
    if (!List1.Text().empty()) {
        Step([&] { return ShowTrackTitle(*this); });
    }
}

void Form1::PreviousTrack() {
    Step([&] { return List1.SetListIndex(media::PreviousTrack(List1.ListIndex(), List1.ListCount())); });
    PlaySelectedLine();
    if (!List1.Text().empty()) {
        Step([&] { return ShowTrackTitle(*this); });
    }
}

void Form1::RemoveSelectedLine() {
    Step([&] { return List1.RemoveItem(List1.ListIndex()); });
}

void Form1::EmptyPlaylist() { List1.Clear(); }

void Form1::DeleteSelectedTrack() {
    const auto answer = services_.dialogs.MessageBox(
        {std::string(kDeleteQuestion), std::string(kDeleteTitle), platform::ui::MsgBoxButtons::YesNo,
         platform::ui::MsgBoxIcon::None});
    if (answer != platform::ui::MsgBoxResult::Yes) return;
    // The file goes first; while the player still holds it this fails, and
    // the line and the player are let go all the same.
    const std::string track = List1.Text();
    Step([&] { return !track.empty() && bool(services_.fs.DeleteFile(track)); });
    RemoveSelectedLine();
    Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(""); });
    Step([&] {
        File1.Refresh();
        return true;
    });
    for (forms::Label* label : {&Label1, &Label6, &Label7}) label->SetCaption("");
    NextTrack();
}

void Form1::PlaybackTick() {
    Step([&] {
        if (MM1.Height() <= kSmallestPlayerHeight || !MM1.Visible() || MM1.Object() == nullptr) return true;
        std::optional<std::int32_t> rate = MM1.Object()->BitRate();
        if (!rate) return false;
        Label7.SetCaption(media::BitRateText(*rate));
        return true;
    });
    Step([&] {
        if (MM1.Object() == nullptr) return false;
        if (media::TrackHasEnded(MM1.Object()->CurrentPosition(), MM1.Object()->Status())) NextTrack();
        return true;
    });
}

}  // namespace viewer
