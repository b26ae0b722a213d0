// The playlist's commands and the status tick's playback steps on the main
// window, with a recording media player.
#include "tests/viewer/shell/ShellFixture.h"

#include <filesystem>

namespace viewer::testing {
namespace {

using Lines = std::vector<std::string>;
const std::string kStopped{platform::panes::kPlayerStopped};

class PlaylistTest : public ShellFixture {
protected:
    void SetUp() override {
        ShipComponents();
        Open();
        dialogs.ClearLog();
        ASSERT_EQ(form->Dir1.SetPath("C:\\Temp"), platform::FsError::None);
        form->AnotherShutDown.OnClick = [this] { ++shutDowns; };
    }
    Form1& f() { return *form; }

    void Fill(const Lines& lines, int selected) {
        f().List1.Clear();
        for (const std::string& line : lines) f().List1.AddItem(line);
        ASSERT_TRUE(f().List1.SetListIndex(selected));
    }
    // The player has run out of the current track.
    void EndTrack() {
        panes.MM1.status = kStopped;
        panes.MM1.currentPosition = 0;
    }
    Lines Items() const { return form->List1.Items(); }

    int shutDowns = 0;
};

// What one status tick does after the current track has run out.
TEST_F(PlaylistTest, AnEndedTrackMovesThePlaylistOn) {
    const struct {
        Lines lines;
        int selected;
        bool shutDownOption;
        int selectedAfter;
        const char* url;  // and the path label
        int shutDowns;
    } cases[] = {
        {{"C:\\A.MP3", "C:\\B.MP3", "C:\\C.MP3"}, 0, false, 1, "C:\\B.MP3", 0},
        {{"C:\\A.MP3", "C:\\B.MP3", "C:\\C.MP3"}, 2, false, 0, "C:\\A.MP3", 0},
        {{"C:\\A.MP3", "C:\\B.MP3", "C:\\C.MP3"}, -1, true, 0, "C:\\A.MP3", 0},
        // Past the last line with the option: the computer shuts down, and the
        // selected line plays on as it was.
        {{"C:\\A.MP3", "C:\\B.MP3"}, 1, true, 1, "C:\\B.MP3", 1},
        {{}, -1, true, -1, "", 1},
        // An empty playlist without it: playback stops, the path label empties.
        {{}, -1, false, -1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines.size() << " lines, line " << c.selected);
        Fill(c.lines, c.selected);
        f().MusicShutDown.SetChecked(c.shutDownOption);
        f().Label1.SetCaption("C:\\TEMP\\OTHER.TXT");
        shutDowns = 0;
        EndTrack();
        f().Timer1.Tick();
        EXPECT_EQ(f().List1.ListIndex(), c.selectedAfter);
        EXPECT_EQ(panes.MM1.url, c.url);
        EXPECT_EQ(f().Label1.Caption(), c.url);
        EXPECT_EQ(shutDowns, c.shutDowns);
        // Once the next track plays, or nothing is loaded, later ticks leave it.
        f().Timer1.Tick();
        EXPECT_EQ(f().List1.ListIndex(), c.selectedAfter);
        EXPECT_EQ(shutDowns, c.shutDowns);
    }
}

TEST_F(PlaylistTest, APlayingOrUnloadedPlayerDoesNotAdvance) {
    Fill({"C:\\A.MP3", "C:\\B.MP3"}, 0);
    f().Label1.SetCaption("C:\\TEMP\\NOTES.TXT");
    // Nothing loaded yet (the program's first ticks).
    f().Timer1.Tick();
    // Stopped in the middle of a track: position not 0.
    panes.MM1.status = kStopped;
    panes.MM1.currentPosition = 12.5;
    f().Timer1.Tick();
    // Playing from the start.
    panes.MM1.status = std::string(platform::panes::kPlayerPlaying);
    panes.MM1.currentPosition = 0;
    f().Timer1.Tick();
    // A player that cannot be asked.
    EndTrack();
    panes.MM1.refuse = true;
    f().Timer1.Tick();
    EXPECT_EQ(f().List1.ListIndex(), 0);
    EXPECT_EQ(f().Label1.Caption(), "C:\\TEMP\\NOTES.TXT");
    EXPECT_TRUE(panes.MM1.calls.empty() || panes.MM1.calls.back().rfind("URL=", 0) != 0);
}

TEST_F(PlaylistTest, MusicStoppedByTheMenuStaysStopped) {
    c.Write("Temp/a.mp3", "ID3");
    c.Write("Temp/b.mp3", "ID3");
    Select("a.mp3");
    Select("b.mp3");
    f().musicStop.RaiseClick();
    EXPECT_EQ(panes.MM1.url, "");
    EXPECT_FALSE(f().MM1.Visible());
    EXPECT_FALSE(f().List1.Visible());
    EXPECT_TRUE(f().LstNext.Visible());  // the buttons keep their state
    f().Timer1.Tick();
    EXPECT_EQ(panes.MM1.url, "");
    EXPECT_EQ(f().Label1.Caption(), "C:\\TEMP\\B.MP3");
}

TEST_F(PlaylistTest, NextAndPreviousFromButtonsAndMenu) {
    // The shut-down option plays no part inside the list or backwards.
    const struct {
        const char* trigger;
        int selected;
        bool shutDownOption;
        int selectedAfter;
    } cases[] = {
        {"LstNext", 0, true, 1},           {"PlayListNextTrack", 1, true, 2}, {"LstNext", 2, false, 0},
        {"PlayListNextTrack", -1, true, 0}, {"LstPrev", 2, true, 1},           {"PlayListPrevTrack", 0, true, 2},
        {"LstPrev", -1, false, 2},
    };
    const Lines lines = {"C:\\Music\\One.mp3", "C:\\Music\\Two.mp3", "C:\\Music\\Three.mp3"};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.trigger << " from " << c.selected);
        Fill(lines, c.selected);
        f().MusicShutDown.SetChecked(c.shutDownOption);
        shutDowns = 0;
        f().Find(c.trigger)->RaiseClick();
        const std::string& line = lines[static_cast<std::size_t>(c.selectedAfter)];
        EXPECT_EQ(f().List1.ListIndex(), c.selectedAfter);
        EXPECT_EQ(panes.MM1.url, line);
        EXPECT_EQ(f().Label1.Caption(), line);
        // The title names the track by the player's display name.
        EXPECT_EQ(f().Caption(), "-" + line.substr(9, line.size() - 13) + "-    ");
        EXPECT_EQ(shutDowns, 0);
    }
}

TEST_F(PlaylistTest, DoubleClickPlaysAndOpenPlaysUnlessBothAreEmpty) {
    Fill({"C:\\A.MP3", "C:\\B.MP3"}, 1);
    f().List1.RaiseDblClick();
    EXPECT_EQ(panes.MM1.url, "C:\\B.MP3");
    EXPECT_EQ(f().Caption(), "-B-    ");

    // Open: the same line again plays it again (it is not empty).
    panes.MM1.calls.clear();
    f().PlayListOpen.RaiseClick();
    EXPECT_EQ(panes.MM1.calls, Lines{"URL=C:\\B.MP3"});
    // Nothing selected but a path label: the player is emptied.
    ASSERT_TRUE(f().List1.SetListIndex(-1));
    f().PlayListOpen.RaiseClick();
    EXPECT_EQ(panes.MM1.url, "");
    EXPECT_EQ(f().Label1.Caption(), "");
    // Both empty: nothing at all.
    panes.MM1.calls.clear();
    f().PlayListOpen.RaiseClick();
    EXPECT_TRUE(panes.MM1.calls.empty());
}

TEST_F(PlaylistTest, RemoveAndEmptyLeaveThePlayerAlone) {
    Fill({"C:\\A.MP3", "C:\\B.MP3", "C:\\C.MP3"}, 1);
    panes.MM1.calls.clear();
    f().LstDel.RaiseClick();
    EXPECT_EQ(Items(), (Lines{"C:\\A.MP3", "C:\\C.MP3"}));
    EXPECT_EQ(f().List1.ListIndex(), -1);
    // With none selected nothing is removed.
    f().playlistDel.RaiseClick();
    EXPECT_EQ(Items().size(), 2u);
    // The next track after a removal starts again at the first line.
    f().LstNext.RaiseClick();
    EXPECT_EQ(f().List1.ListIndex(), 0);
    panes.MM1.calls.clear();
    f().LSTcLear.RaiseClick();
    EXPECT_TRUE(Items().empty());
    f().List1.AddItem("C:\\D.MP3");
    f().PlayListClear.RaiseClick();
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(panes.MM1.calls.empty());
}

TEST_F(PlaylistTest, DeleteFromDiskAsksThenDeletesStopsAndPlaysOn) {
    c.Write("Temp/a.mp3", "ID3");
    c.Write("Temp/b.mp3", "ID3");
    Fill({"C:\\TEMP\\A.MP3", "C:\\TEMP\\B.MP3"}, 0);
    f().Label6.SetCaption("Размер файла: 3 Байт");
    f().Label7.SetCaption("128 кбит/с");

    dialogs.QueueReply(platform::ui::MsgBoxResult::No);
    f().playlistDelWComp.RaiseClick();
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].title, "Удалить?");
    EXPECT_EQ(dialogs.Log()[0].text, "Вы действительно хотите безвозвратно удалить этот файл???");
    EXPECT_EQ(dialogs.Log()[0].buttons, platform::ui::MsgBoxButtons::YesNo);
    EXPECT_TRUE(std::filesystem::exists(c.path() / "Temp/a.mp3"));
    EXPECT_EQ(Items().size(), 2u);

    dialogs.QueueReply(platform::ui::MsgBoxResult::Yes);
    panes.MM1.calls.clear();
    f().playlistDelWComp.RaiseClick();
    EXPECT_FALSE(std::filesystem::exists(c.path() / "Temp/a.mp3"));
    EXPECT_EQ(Items(), Lines{"C:\\TEMP\\B.MP3"});
    // The player let go first, then the next track (the first that remains).
    EXPECT_EQ(panes.MM1.calls, (Lines{"URL=", "URL=C:\\TEMP\\B.MP3"}));
    EXPECT_EQ(f().Label1.Caption(), "C:\\TEMP\\B.MP3");
    EXPECT_EQ(f().Label6.Caption(), "");
    EXPECT_EQ(f().Label7.Caption(), "");
    EXPECT_EQ(f().List1.ListIndex(), 0);
    // The file list no longer shows the deleted file.
    for (int i = 0; i < f().File1.ListCount(); ++i) EXPECT_NE(f().File1.List(i), "a.mp3");
}

TEST_F(PlaylistTest, AFileThatCannotBeDeletedStillLeavesThePlaylist) {
    // The line names a file that is gone: the deletion fails, the rest runs.
    Fill({"C:\\TEMP\\GONE.MP3", "C:\\TEMP\\NEXT.MP3"}, 0);
    dialogs.QueueReply(platform::ui::MsgBoxResult::Yes);
    f().playlistDelWComp.RaiseClick();
    EXPECT_EQ(Items(), Lines{"C:\\TEMP\\NEXT.MP3"});
    EXPECT_EQ(panes.MM1.url, "C:\\TEMP\\NEXT.MP3");
    // With nothing selected nothing is deleted and the playlist stays.
    c.Write("Temp/keep.mp3", "ID3");
    Fill({"C:\\TEMP\\KEEP.MP3"}, -1);
    dialogs.QueueReply(platform::ui::MsgBoxResult::Yes);
    f().playlistDelWComp.RaiseClick();
    EXPECT_TRUE(std::filesystem::exists(c.path() / "Temp/keep.mp3"));
    EXPECT_EQ(f().List1.ListIndex(), 0);  // the next track then selects the first line
}

TEST_F(PlaylistTest, VolumeStepsPassEveryValueOn) {
    EXPECT_EQ(panes.MM1.volume, 100);  // set at start-up
    f().musicVolumeUp.RaiseClick();
    f().musicVolumeUp.RaiseClick();
    EXPECT_EQ(panes.MM1.volume, 130);
    for (int i = 0; i < 10; ++i) f().musicVolumeDown.RaiseClick();
    EXPECT_EQ(panes.MM1.volume, -20);
    panes.MM1.refuse = true;
    f().musicVolumeUp.RaiseClick();
    panes.MM1.refuse = false;
    EXPECT_EQ(panes.MM1.volume, -20);
}

TEST_F(PlaylistTest, DoubleClickInThePlayerTogglesFullScreen) {
    panes.MM1.RaiseDoubleClick();
    EXPECT_TRUE(panes.MM1.fullScreen);
    panes.MM1.RaiseDoubleClick();
    EXPECT_FALSE(panes.MM1.fullScreen);
    // A window that is gone no longer listens.
    app.reset();
    form = nullptr;
    EXPECT_EQ(panes.MM1.sink, nullptr);
}

TEST_F(PlaylistTest, RightButtonOverTheListPopsUpThePlaylistMenu) {
    f().List1.RaiseMouseUp(forms::MouseButton::Right);  // nothing selected
    Fill({"C:\\A.MP3"}, 0);
    f().List1.RaiseMouseUp(forms::MouseButton::Left);
    f().List1.RaiseMouseUp(forms::MouseButton::Right);
    EXPECT_EQ(f().PopupLog(), Lines{"PlayList"});
}

TEST_F(PlaylistTest, BitRateShowsWhileThePlayerIsSeen) {
    c.Write("Temp/a.mp3", "ID3");
    c.Write("Temp/notes.txt", "words");
    Select("a.mp3");
    panes.MM1.bitRate = 192000;
    f().Timer1.Tick();
    EXPECT_EQ(f().Label7.Caption(), "192 кбит/с");
    // Another file: the player plays on at 0 x 0, the line is the new file's.
    Select("notes.txt");
    f().Timer1.Tick();
    EXPECT_EQ(f().Label7.Caption(), "");
}

TEST_F(PlaylistTest, OpenTheCurrentFileAsAudioVideo) {
    c.Write("Temp/tune.dat", "RIFF");
    const struct {
        bool musicNot, musicDontAdd, musicAll;
        const char* url;
        Lines playlist;
    } cases[] = {
        {false, true, true, "C:\\TEMP\\TUNE.DAT", {"C:\\TEMP\\TUNE.DAT"}},
        {false, false, true, "C:\\TEMP\\TUNE.DAT", {}},
        {true, true, true, "", {}},
        {false, true, false, "C:\\TEMP\\TUNE.DAT", {"C:\\TEMP\\TUNE.DAT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.musicNot << c.musicDontAdd << c.musicAll);
        f().musicNot.SetChecked(c.musicNot);
        f().musicDontAdd.SetChecked(c.musicDontAdd);
        f().musicAll.SetChecked(c.musicAll);
        f().List1.Clear();
        Select("tune.dat");
        f().FailikOpenAsAudioVideo.RaiseClick();
        EXPECT_EQ(f().Caption(), "-tune.dat-    ");
        EXPECT_EQ(f().Label1.Caption(), "C:\\TEMP\\TUNE.DAT");
        EXPECT_TRUE(f().MM1.Visible());
        EXPECT_TRUE(f().List1.Visible());
        EXPECT_TRUE(f().FULL.Visible());
        EXPECT_FALSE(f().RTF1.Visible());
        EXPECT_FALSE(f().cmdRead.Visible());
        EXPECT_EQ(f().MM1.Width(), 500);
        EXPECT_EQ(f().MM1.Height(), 500);
        EXPECT_EQ(panes.MM1.url, c.url);
        EXPECT_EQ(Items(), c.playlist);
        EXPECT_EQ(f().List1.ListIndex(), c.playlist.empty() ? -1 : 0);
        EXPECT_EQ(panes.Flash1.movie, "0");
    }
    // Without a current file the command does nothing.
    f().Label1.SetCaption("");
    panes.MM1.calls.clear();
    f().FailikOpenAsAudioVideo.RaiseClick();
    EXPECT_TRUE(panes.MM1.calls.empty());
}

TEST_F(PlaylistTest, FolderToPlaylistFromTheFileList) {
    c.Write("Temp/b.mp3", "ID3");
    c.Write("Temp/a.Mp3", "ID3");
    c.Write("Temp/clip.avi", "RIFF");
    c.Write("Temp/notes.txt", "words");
    f().File1.Refresh();
    f().List1.AddItem("C:\\OLD.WAV");
    panes.MM1.calls.clear();
    f().failikAddAllToPlayList.RaiseClick();
    f().failikAddAllToPlayList.RaiseClick();
    Lines expected = {"C:\\OLD.WAV"};
    for (int run = 0; run < 2; ++run) {
        for (int i = 0; i < f().File1.ListCount(); ++i) {
            const std::string name = *f().File1.List(i);
            if (name == "b.mp3") expected.push_back("C:\\TEMP\\B.MP3");
            if (name == "clip.avi") expected.push_back("C:\\TEMP\\CLIP.AVI");
        }
    }
    EXPECT_EQ(Items(), expected);
    // Nothing plays, nothing is selected or shown.
    EXPECT_TRUE(panes.MM1.calls.empty());
    EXPECT_EQ(f().List1.ListIndex(), -1);
    EXPECT_FALSE(f().List1.Visible());

    // A folder of many songs reaches the list in one change, which a front
    // end redraws once.
    c.MakeFolder("Many");
    for (int i = 0; i < 300; ++i) c.Write("Many/t" + std::to_string(i) + ".mp3", "ID3");
    ASSERT_EQ(f().Dir1.SetPath("C:\\Many"), platform::FsError::None);
    f().List1.Clear();
    int listChanges = 0;
    const int watch = f().List1.Subscribe([&](forms::Control&, forms::Property p) {
        if (p == forms::Property::List) ++listChanges;
    });
    f().failikAddAllToPlayList.RaiseClick();
    f().List1.Unsubscribe(watch);
    EXPECT_EQ(f().List1.ListCount(), 300);
    EXPECT_EQ(listChanges, 1);

    // A folder holding one file: that file, as it is named, whatever it is.
    c.Write("One/Readme.TXT", "x");
    ASSERT_EQ(f().Dir1.SetPath("C:\\One"), platform::FsError::None);
    f().List1.Clear();
    f().failikAddAllToPlayList.RaiseClick();
    EXPECT_EQ(Items(), Lines{"C:\\One\\Readme.TXT"});
}

}  // namespace
}  // namespace viewer::testing
