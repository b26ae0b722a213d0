// Media benchmarks, each beside its baseline in the same run, printed as one
// table of medians and their ratio:
//  - selecting an audio file in the viewer until its sound has started,
//    beside libmpv alone starting the same file with the same settings;
//  - the status tick with a playlist of 10,000 lines, beside the same tick
//    with an empty playlist (goal: well under a millisecond a tick), with a
//    recording player and with the real one playing.
// Sound goes to mpv's null output, so the runs need no sound device.
//
//     media_bench            (BENCH_STARTS=N starts, BENCH_TICKS=N ticks a sample)

#include "SideBySide.h"

#include "platform/fs/HostFileSystem.h"
#include "platform/media/MpvPlayer.h"
#include "platform/panes/FakePanes.h"
#include "platform/ui/QtPictureLoader.h"
#include "tests/support/SampleMedia.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

#include <mpv/client.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using viewer::Application;
using viewer::Form1;

// Between two starts both runs let the core come to rest alike.
constexpr auto kSettle = std::chrono::milliseconds(20);
constexpr int kPlaylistLines = 10000;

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
        platform::panes::PaneSet set = panes_.Set();
        if (player != nullptr) set.MM1 = player;
        app_ = std::make_unique<Application>(viewer::ShellServices{
            fs_, dialogs_, clipboard_, regional_, pictures_, env_, cursor_, starter_, [] {}, {}, set});
        form().Load();
        form().Dir1.SetPath("C:\\Music");
    }
    Form1& form() { return app_->Main(); }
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
    void FillPlaylist(int lines) {
        form().List1.Clear();
        for (int i = 0; i < lines; ++i) form().List1.AddItem("C:\\MUSIC\\TRACK" + std::to_string(i) + ".MP3");
    }

private:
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

// libmpv alone, with the player's settings: loading a file until playback
// has started.
class BareMpv {
public:
    BareMpv() : mpv_(mpv_create()) {
        for (const char* option : {"config=no", "load-scripts=no", "ytdl=no", "osc=no", "input-default-bindings=no",
                                   "input-vo-keyboard=no", "terminal=no", "idle=yes", "keep-open=no",
                                   "audio-display=no", "hwdec=no", "vo=null", "ao=null"}) {
            const std::string o(option);
            const std::size_t eq = o.find('=');
            mpv_set_option_string(mpv_, o.substr(0, eq).c_str(), o.substr(eq + 1).c_str());
        }
        mpv_initialize(mpv_);
    }
    ~BareMpv() { mpv_terminate_destroy(mpv_); }
    BareMpv(const BareMpv&) = delete;
    BareMpv& operator=(const BareMpv&) = delete;

    void Start(const std::string& path) {
        const char* load[] = {"loadfile", path.c_str(), "replace", nullptr};
        mpv_command(mpv_, load);
        for (;;) {
            mpv_event* event = mpv_wait_event(mpv_, 10);
            if (event->event_id == MPV_EVENT_PLAYBACK_RESTART || event->event_id == MPV_EVENT_SHUTDOWN) return;
        }
    }
    void StopAndSettle() {
        const char* stop[] = {"stop", nullptr};
        mpv_command(mpv_, stop);
        for (mpv_event* e = mpv_wait_event(mpv_, 1); e->event_id != MPV_EVENT_IDLE && e->event_id != MPV_EVENT_NONE;
             e = mpv_wait_event(mpv_, 1)) {
        }
        std::this_thread::sleep_for(kSettle);
    }

private:
    mpv_handle* mpv_;
};

// Sound started: from the click that selects the file to the moment the
// player tells that it plays, beside libmpv alone. The viewer's selection
// goes on after it has handed the file to the player (playlist, size line,
// setting.ini); what it does then overlaps the core's start and counts only
// where it holds the core up.
void SoundStarts(int runs) {
    Drive drive;
    platform::HostFileSystem fs({{'C', drive.Root(), "SYSTEM"}});
    // What the player's thread tells; it outlives the player.
    const std::string playing(platform::panes::kPlayerPlaying);
    std::mutex lock;
    std::condition_variable told;
    std::optional<std::chrono::steady_clock::time_point> started;
    platform::media::MpvPlayer player(fs, {platform::media::VideoOutput::None, "null"});
    player.onStatusChanged = [&] {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> hold(lock);
        if (!started && player.Status() == playing) started = now;
        told.notify_all();
    };
    Viewer viewer(drive, &player);
    BareMpv bare;
    const std::string path = (drive.Root() / "Music/tone.wav").string();

    const auto ours = [&] {
        {
            std::lock_guard<std::mutex> hold(lock);
            started.reset();
        }
        const auto click = std::chrono::steady_clock::now();
        viewer.Select("tone.wav");
        std::unique_lock<std::mutex> hold(lock);
        told.wait(hold, [&] { return started.has_value(); });
        const double ms = std::chrono::duration<double, std::milli>(*started - click).count();
        hold.unlock();
        player.SetURL("");
        viewer.form().List1.Clear();
        std::this_thread::sleep_for(kSettle);
        return ms;
    };
    const auto floor = [&] {
        const double ms = bench::Milliseconds([&] { bare.Start(path); });
        bare.StopAndSettle();
        return ms;
    };
    // The first start of each pays for starting the core.
    ours();
    floor();
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(ours());
        b.push_back(floor());
    }
    bench::PrintRow("select a WAV until sound starts / libmpv alone", {bench::Median(a), bench::Median(b)},
                    "<= 1.10x");
}

// Milliseconds a tick over `ticks` ticks; each tick's own time is added to
// `each` when given.
double TimeTicks(Form1& form, int ticks, const std::function<void()>& before, std::vector<double>* each) {
    double total = 0;
    for (int i = 0; i < ticks; ++i) {
        if (before) before();
        const double ms = bench::Milliseconds([&] { form.Timer1.Tick(); });
        total += ms;
        if (each != nullptr) each->push_back(ms);
    }
    return total / ticks;
}

// The status tick (clock, bit rate, auto-advance test, title marquee) with
// 10,000 lines beside the same tick with none or one: medians of
// alternating samples, and the longest single tick seen with the long list.
void TickRow(const std::string& what, Viewer& longList, Viewer& shortList, int samples, int ticks,
             const std::function<void(Viewer&)>& before = {}) {
    const auto prepare = [&](Viewer& v) { return before ? std::function<void()>([&] { before(v); }) : nullptr; };
    std::vector<double> a, b, each;
    for (int i = 0; i < samples; ++i) {
        a.push_back(TimeTicks(longList.form(), ticks, prepare(longList), &each));
        b.push_back(TimeTicks(shortList.form(), ticks, prepare(shortList), nullptr));
    }
    // Ticks are far below a millisecond: shown in microseconds. On a busy
    // machine the longest tick is mostly the time the thread was not run.
    const bench::Pair p{bench::Median(a), bench::Median(b)};
    std::printf("%-58s %8.2fus %8.2fus %7.2f  %s\n", what.c_str(), p.ours * 1000, p.floor * 1000, p.Ratio(),
                "< 1 ms a tick");
    std::sort(each.begin(), each.end());
    std::printf("%-58s %8.2fus %8.2fus\n", "  ticks with 10,000 lines: 99th percentile, longest",
                each[each.size() * 99 / 100] * 1000, each.back() * 1000);
    std::fflush(stdout);
}

void StatusTicks(int samples, int ticks) {
    Drive drive;
    // A track playing: the tick shows the bit rate and finds nothing ended.
    {
        Viewer longList(drive), shortList(drive);
        for (Viewer* v : {&longList, &shortList}) {
            v->Select("tone.wav");
            v->Panes().MM1.bitRate = 128000;
        }
        longList.FillPlaylist(kPlaylistLines);
        shortList.FillPlaylist(0);
        TickRow("status tick playing, 10,000 lines / empty playlist", longList, shortList, samples, ticks);
    }
    // Every tick finds the track ended and moves to the next line.
    {
        Viewer longList(drive), shortList(drive);
        for (Viewer* v : {&longList, &shortList}) v->Select("tone.wav");
        longList.FillPlaylist(kPlaylistLines);
        shortList.FillPlaylist(1);
        TickRow("status tick advancing, 10,000 lines / one line", longList, shortList, samples, ticks, [](Viewer& v) {
            v.Panes().MM1.status = std::string(platform::panes::kPlayerStopped);
            v.Panes().MM1.currentPosition = 0;
        });
    }
    // The real player playing, its readings coming from libmpv.
    {
        platform::HostFileSystem fs({{'C', drive.Root(), "SYSTEM"}});
        platform::media::MpvPlayer longPlayer(fs, {platform::media::VideoOutput::None, "null"});
        platform::media::MpvPlayer shortPlayer(fs, {platform::media::VideoOutput::None, "null"});
        Viewer longList(drive, &longPlayer), shortList(drive, &shortPlayer);
        longList.Select("tone.wav");
        shortList.Select("tone.wav");
        longList.FillPlaylist(kPlaylistLines);
        shortList.FillPlaylist(0);
        const std::string stopped(platform::panes::kPlayerStopped);
        // A track that ends mid-run starts again, so every tick sees one playing.
        TickRow("status tick with libmpv playing, 10,000 lines / empty", longList, shortList, samples, ticks,
                [&](Viewer& v) {
                    auto& player = &v == &longList ? longPlayer : shortPlayer;
                    if (player.Status() == stopped) player.TogglePause();
                });
    }
}

}  // namespace

int main() {
    const int starts = bench::EnvCount("BENCH_STARTS", 31);
    const int ticks = bench::EnvCount("BENCH_TICKS", 200);
    bench::PrintHeader();
    SoundStarts(starts);
    StatusTicks(15, ticks);
    return 0;
}
