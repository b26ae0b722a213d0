// Media benchmarks, each beside its baseline in the same run:
//  - selecting an audio file in the viewer until its sound has started,
//    beside libmpv alone starting the same file with the same settings;
//  - the status tick with a playlist of 10,000 lines, beside the same tick
//    with an empty playlist (the target: well under a millisecond).
// Sound goes to mpv's null output, so the runs need no sound device.

#include "platform/fs/HostFileSystem.h"
#include "platform/media/MpvPlayer.h"
#include "platform/panes/FakePanes.h"
#include "platform/ui/QtPictureLoader.h"
#include "tests/support/SampleMedia.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

#include <benchmark/benchmark.h>
#include <mpv/client.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Between two starts both runs let the core come to rest alike.
constexpr auto kSettle = std::chrono::milliseconds(20);
using viewer::Application;
using viewer::Form1;

// A C: drive in a folder of its own, with the program's components and a
// two-second sound.
class Drive {
public:
    Drive() {
        root_ = fs::temp_directory_path() / ("media-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(root_ / "Windows/system32");
        fs::create_directories(root_ / "Program Files/Viewer");
        fs::create_directories(root_ / "Music");
        for (std::string_view component : viewer::kComponents)
            Write("Program Files/Viewer/" + std::string(component), "component");
        Write("Music/tone.wav", testsupport::MakeWav(2000));
        Write("Music/notes.txt", "words");
    }
    ~Drive() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& Root() const { return root_; }

private:
    void Write(const std::string& relative, const std::string& bytes) {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }
    fs::path root_;
};

// The viewer's main window over that drive, with recording stand-ins for
// everything but the media player, which is `player` when given.
class Viewer {
public:
    explicit Viewer(const Drive& drive, platform::panes::IMediaPlayer* player = nullptr)
        : fs_({{'C', drive.Root(), "SYSTEM"}}) {
        ShellServicesFor(player);
        form().Load();
        form().Dir1.SetPath("C:\\Music");
    }
    Form1& form() { return app_->Main(); }
    platform::IFileSystem& Fs() { return fs_; }
    platform::panes::FakePanes& Panes() { return panes_; }

    void Select(std::string_view name) {
        for (int i = 0; i < form().File1.ListCount(); ++i) {
            if (form().File1.List(i) == name) {
                form().File1.SetListIndex(i);
                form().File1.RaiseClick();
                return;
            }
        }
    }

private:
    void ShellServicesFor(platform::panes::IMediaPlayer* player) {
        platform::panes::PaneSet set = panes_.Set();
        if (player != nullptr) set.MM1 = player;
        app_ = std::make_unique<Application>(viewer::ShellServices{
            fs_, dialogs_, clipboard_, regional_, pictures_, env_, cursor_, starter_, [] {}, {}, set});
    }

    platform::HostFileSystem fs_;
    platform::ui::FakeDialogs dialogs_;
    platform::ui::FakeClipboard clipboard_;
    platform::ui::FakeRegional regional_;
    platform::ui::QtPictureLoader pictures_{fs_};
    platform::FakeEnvironment env_;
    platform::FakeCursor cursor_;
    platform::FakeProgramStarter starter_;
    platform::panes::FakePanes panes_;
    std::unique_ptr<Application> app_;
};

// Sound started: libmpv alone, with the player's settings, from loading the
// file to the restart of playback.
void BM_LibmpvStartsAFile(benchmark::State& state) {
    Drive drive;
    const std::string path = (drive.Root() / "Music/tone.wav").string();
    mpv_handle* mpv = mpv_create();
    for (const char* option : {"config=no", "load-scripts=no", "ytdl=no", "osc=no", "input-default-bindings=no",
                               "terminal=no", "idle=yes", "keep-open=no", "audio-display=no", "hwdec=no", "vo=null",
                               "ao=null"}) {
        std::string o(option);
        const std::size_t eq = o.find('=');
        mpv_set_option_string(mpv, o.substr(0, eq).c_str(), o.substr(eq + 1).c_str());
    }
    mpv_initialize(mpv);
    for (auto _ : state) {
        const char* load[] = {"loadfile", path.c_str(), "replace", nullptr};
        mpv_command(mpv, load);
        for (;;) {
            mpv_event* event = mpv_wait_event(mpv, 10);
            if (event->event_id == MPV_EVENT_PLAYBACK_RESTART || event->event_id == MPV_EVENT_SHUTDOWN) break;
        }
        state.PauseTiming();
        const char* stop[] = {"stop", nullptr};
        mpv_command(mpv, stop);
        for (mpv_event* e = mpv_wait_event(mpv, 1); e->event_id != MPV_EVENT_IDLE && e->event_id != MPV_EVENT_NONE;
             e = mpv_wait_event(mpv, 1)) {
        }
        std::this_thread::sleep_for(kSettle);
        state.ResumeTiming();
    }
    mpv_terminate_destroy(mpv);
}
BENCHMARK(BM_LibmpvStartsAFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sound started: the viewer's file selection of the same file (pane reset,
// path label, player, playlist, size line, setting.ini) until the player
// reports that it plays. The player is polled every 50 microseconds.
void BM_ViewerSelectsAnAudioFile(benchmark::State& state) {
    Drive drive;
    platform::HostFileSystem fs({{'C', drive.Root(), "SYSTEM"}});
    platform::media::MpvPlayer player(fs, {platform::media::VideoOutput::None, "null"});
    Viewer viewer(drive, &player);
    const std::string playing(platform::panes::kPlayerPlaying);
    for (auto _ : state) {
        viewer.Select("tone.wav");
        while (player.Status() != playing) std::this_thread::sleep_for(std::chrono::microseconds(50));
        state.PauseTiming();
        player.SetURL("");
        viewer.form().List1.Clear();
        std::this_thread::sleep_for(kSettle);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewerSelectsAnAudioFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The status tick: clock, bit rate, auto-advance test, title marquee.
// Argument: the playlist's length. Ticks while a track plays.
void BM_StatusTickWhilePlaying(benchmark::State& state) {
    Drive drive;
    Viewer viewer(drive);
    for (int i = 0; i < state.range(0); ++i) viewer.form().List1.AddItem("C:\\MUSIC\\TRACK" + std::to_string(i) + ".MP3");
    viewer.Select("tone.wav");
    viewer.Panes().MM1.bitRate = 128000;
    for (auto _ : state) viewer.form().Timer1.Tick();
}
BENCHMARK(BM_StatusTickWhilePlaying)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every tick finds the track ended and moves to the next line.
void BM_StatusTickAdvancing(benchmark::State& state) {
    Drive drive;
    Viewer viewer(drive);
    for (int i = 0; i < state.range(0); ++i) viewer.form().List1.AddItem("C:\\MUSIC\\TRACK" + std::to_string(i) + ".MP3");
    viewer.Select("tone.wav");
    auto& player = viewer.Panes().MM1;
    for (auto _ : state) {
        player.status = std::string(platform::panes::kPlayerStopped);
        player.currentPosition = 0;
        viewer.form().Timer1.Tick();
    }
}
BENCHMARK(BM_StatusTickAdvancing)->Arg(1)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same tick with the real player playing, its readings coming from libmpv.
void BM_StatusTickWithLibmpv(benchmark::State& state) {
    Drive drive;
    platform::HostFileSystem fs({{'C', drive.Root(), "SYSTEM"}});
    platform::media::MpvPlayer player(fs, {platform::media::VideoOutput::None, "null"});
    Viewer viewer(drive, &player);
    for (int i = 0; i < state.range(0); ++i) viewer.form().List1.AddItem("C:\\MUSIC\\TRACK" + std::to_string(i) + ".MP3");
    viewer.Select("tone.wav");
    for (auto _ : state) {
        // A track that ends mid-run starts again, so every tick sees one playing.
        if (player.Status() == std::string(platform::panes::kPlayerStopped)) player.TogglePause();
        viewer.form().Timer1.Tick();
    }
}
BENCHMARK(BM_StatusTickWithLibmpv)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
