// The libmpv player plays real files, made by the test, without sound.
#include "platform/media/MpvPlayer.h"

#include "tests/support/SampleMedia.h"
#include "tests/support/StandInFileSystem.h"

#include <gtest/gtest.h>

#include <link.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::media {
namespace {

using namespace std::chrono_literals;

class MpvPlayerTest : public ::testing::Test {
protected:
    MpvPlayerTest() { fs.drives['C'] = {c.path(), "SYSTEM", DriveType::Fixed}; }

    // Polls the player until `done` holds; a generous bound only keeps a
    // broken player from hanging the run.
    template <class Done>
    bool WaitFor(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    std::string StatusOf(const MpvPlayer& p) { return p.Status().value_or("(none)"); }

    testsupport::TempFolder c;
    testsupport::StandInFileSystem fs;
    // Statuses told by the player's thread; they outlive the player.
    std::mutex toldLock;
    std::vector<std::string> told;
    MpvPlayer player{fs, MpvOptions{VideoOutput::None, "null"}};
};

// Whether libmpv is loaded in this process.
bool LibmpvLoaded() {
    return dl_iterate_phdr(
               [](dl_phdr_info* info, std::size_t, void*) {
                   return info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/libmpv.so") != nullptr ? 1 : 0;
               },
               nullptr) != 0;
}

TEST_F(MpvPlayerTest, LibmpvIsLoadedWhenTheFirstFilePlaysOrWhenPreloadedNotBefore) {
    c.Write("Music/tone.wav", testsupport::MakeWav(200));
    // Each in a process of its own, where no earlier test has played anything.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preloaded on another thread" : "loaded by the first file");
        EXPECT_EXIT(
            {
                int fault = 0;
                if (LibmpvLoaded()) fault |= 1;
                // Nothing to play yet: the player answers without the library.
                if (StatusOf(player) != panes::kPlayerReady || !player.SetVolume(80) || player.Volume() != 80 ||
                    !player.Stop() || LibmpvLoaded())
                    fault |= 2;
                if (preload) {
                    bool loaded = false;
                    std::thread([&] { loaded = PreloadMpv(); }).join();
                    if (!loaded || !LibmpvLoaded()) fault |= 4;
                }
                if (!player.SetURL("C:\\Music\\tone.wav") || !LibmpvLoaded()) fault |= 8;
                if (!WaitFor([&] { return StatusOf(player) == panes::kPlayerStopped; })) fault |= 16;
                std::_Exit(fault);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(MpvPlayerTest, PlaysASoundToItsEndAndReportsStopped) {
    c.Write("Music/tone.wav", testsupport::MakeWav(1500));
    EXPECT_EQ(StatusOf(player), panes::kPlayerReady);
    // What the core changes is told on the player's own thread.
    player.onStatusChanged = [&] {
        const std::string status = StatusOf(player);
        std::lock_guard<std::mutex> hold(toldLock);
        told.push_back(status);
    };
    // A Windows path in upper case, as the file list gives it.
    ASSERT_TRUE(player.SetURL("C:\\MUSIC\\TONE.WAV"));
    EXPECT_NE(StatusOf(player), panes::kPlayerStopped);
    EXPECT_EQ(player.CurrentMediaName(), "TONE");
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerPlaying; })) << StatusOf(player);
    // 8000 samples of 16 bits a second.
    ASSERT_TRUE(WaitFor([&] { return player.BitRate().value_or(0) > 0; }));
    EXPECT_EQ(player.BitRate().value_or(0) / 1000, 128);
    EXPECT_NEAR(player.Duration().value_or(0), 1.5, 0.05);
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerStopped; })) << StatusOf(player);
    EXPECT_EQ(player.CurrentPosition(), 0.0);
    {
        std::lock_guard<std::mutex> hold(toldLock);
        EXPECT_EQ(told, (std::vector<std::string>{std::string(panes::kPlayerPlaying), std::string(panes::kPlayerStopped)}));
    }
    // A stopped track plays again from its start with the play button.
    ASSERT_TRUE(player.TogglePause());
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerStopped; })) << StatusOf(player);
}

TEST_F(MpvPlayerTest, StopEmptyAndPause) {
    c.Write("Music/long.wav", testsupport::MakeWav(20000));
    ASSERT_TRUE(player.SetURL("C:\\Music\\long.wav"));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerPlaying; }));
    ASSERT_TRUE(player.TogglePause());
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerPaused; }));
    ASSERT_TRUE(player.Seek(5));
    ASSERT_TRUE(WaitFor([&] { return player.CurrentPosition().value_or(0) >= 4.9; }));
    ASSERT_TRUE(player.TogglePause());
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerPlaying; }));
    // Stopped by the user: position 0 and the stopped status, as at an end.
    ASSERT_TRUE(player.Stop());
    EXPECT_EQ(StatusOf(player), panes::kPlayerStopped);
    EXPECT_EQ(player.CurrentPosition(), 0.0);
    // "" lets go of the file: nothing loaded, which is not "stopped".
    ASSERT_TRUE(player.SetURL("C:\\Music\\long.wav"));
    ASSERT_TRUE(player.SetURL(""));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(StatusOf(player), panes::kPlayerReady);
    EXPECT_EQ(player.CurrentPosition(), 0.0);
}

TEST_F(MpvPlayerTest, PauseHoldsATrackAndAskedAgainChangesNothing) {
    c.Write("Music/long.wav", testsupport::MakeWav(20000));
    // Nothing loaded: nothing to hold.
    EXPECT_FALSE(player.Pause());
    EXPECT_EQ(StatusOf(player), panes::kPlayerReady);

    // Asked at once, while the file still opens: it starts held.
    ASSERT_TRUE(player.SetURL("C:\\Music\\long.wav"));
    ASSERT_TRUE(player.Pause());
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerPaused; })) << StatusOf(player);
    const double held = player.CurrentPosition().value_or(-1);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(StatusOf(player), panes::kPlayerPaused);
    EXPECT_NEAR(player.CurrentPosition().value_or(-1), held, 0.05);
    // A second pause is no toggle.
    ASSERT_TRUE(player.Pause());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(StatusOf(player), panes::kPlayerPaused);
    // The pane's play button goes on from there.
    ASSERT_TRUE(player.TogglePause());
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerPlaying; })) << StatusOf(player);
    ASSERT_TRUE(WaitFor([&] { return player.CurrentPosition().value_or(0) > held + 0.1; }));

    // While playing; a new file afterwards plays rather than inherit the hold.
    ASSERT_TRUE(player.Pause());
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerPaused; })) << StatusOf(player);
    ASSERT_TRUE(player.SetURL("C:\\Music\\long.wav"));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerPlaying; })) << StatusOf(player);

    // Stopped: nothing to hold, the stop stays.
    ASSERT_TRUE(player.Stop());
    EXPECT_FALSE(player.Pause());
    EXPECT_EQ(StatusOf(player), panes::kPlayerStopped);
}

TEST_F(MpvPlayerTest, FilesThatCannotBePlayedFailWithoutEndingATrack) {
    c.Write("Music/broken.mp3", "ID3 and nothing else");
    // Missing file, a folder, unmapped drive, malformed path: refused at once.
    for (const char* url : {"C:\\Music\\gone.mp3", "C:\\MUSIC", "Q:\\song.mp3", "C:"}) {
        EXPECT_FALSE(player.SetURL(url)) << url;
        EXPECT_EQ(StatusOf(player), kPlayerFailed) << url;
        EXPECT_EQ(player.CurrentPosition(), 0.0);
    }
    // A file that is no media: the core says so a little later.
    EXPECT_TRUE(player.SetURL("C:\\Music\\broken.mp3"));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == kPlayerFailed; })) << StatusOf(player);
    // The player keeps working.
    c.Write("Music/tone.wav", testsupport::MakeWav(200));
    ASSERT_TRUE(player.SetURL("C:\\Music\\tone.wav"));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(player) == panes::kPlayerStopped; })) << StatusOf(player);
}

TEST_F(MpvPlayerTest, VolumeKeepsTheMenusValueAndFullScreenIsTold) {
    // Before any file, the value is kept for the core that starts later.
    EXPECT_TRUE(player.SetVolume(145));
    c.Write("Music/tone.wav", testsupport::MakeWav(200));
    ASSERT_TRUE(player.SetURL("C:\\Music\\tone.wav"));
    EXPECT_TRUE(player.SetVolume(-20));
    EXPECT_EQ(player.Volume(), -20);
    std::vector<bool> told;
    player.onFullScreen = [&](bool on) { told.push_back(on); };
    EXPECT_TRUE(player.SetFullScreen(true));
    EXPECT_TRUE(player.SetFullScreen(true));
    EXPECT_TRUE(player.SetFullScreen(false));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(player.FullScreen(), false);
}

TEST_F(MpvPlayerTest, AFilmsFramesAreDrawnForTheCaller) {
    MpvPlayer film{fs, MpvOptions{VideoOutput::Frames, "null"}};
    c.Write("Video/red.avi", testsupport::MakeAvi(64, 48, 30, 0xE01010));
    ASSERT_TRUE(film.SetURL("C:\\Video\\red.avi"));
    ASSERT_TRUE(WaitFor([&] { return film.VideoSize().has_value(); })) << StatusOf(film);
    EXPECT_EQ(film.VideoSize(), (std::pair{64, 48}));
    std::vector<std::uint32_t> pixels(64 * 48, 0);
    ASSERT_TRUE(WaitFor([&] {
        return film.RenderFrame(64, 48, 64 * 4, pixels.data()) && pixels[24 * 64 + 32] != 0;
    }));
    const std::uint32_t centre = pixels[24 * 64 + 32];
    EXPECT_GT((centre >> 16) & 0xFF, 0xC0u);  // red
    EXPECT_LT((centre >> 8) & 0xFF, 0x40u);   // green
    EXPECT_LT(centre & 0xFF, 0x40u);          // blue
}

}  // namespace
}  // namespace platform::media
