// The playlist moves on when the real player, without sound, reaches the end
// of a real file.
#include "tests/viewer/shell/ShellFixture.h"

#include "platform/media/MpvPlayer.h"
#include "tests/support/SampleMedia.h"

#include <chrono>
#include <thread>

namespace viewer::testing {
namespace {

using namespace std::chrono_literals;

using PlaylistWithMpvTest = ShellFixture;

TEST_F(PlaylistWithMpvTest, APlayedTrackThatEndsAdvancesThePlaylist) {
    platform::media::MpvPlayer player{fs, {platform::media::VideoOutput::None, "null"}};
    ShipComponents();
    c.Write("Temp/first.wav", testsupport::MakeWav(600));
    c.Write("Temp/second.wav", testsupport::MakeWav(5000));
    app = std::make_unique<Application>([&] {
        ShellServices services = Services();
        services.panes.MM1 = &player;
        return services;
    }());
    form = &app->Main();
    form->Load();
    ASSERT_EQ(form->Dir1.SetPath("C:\\Temp"), platform::FsError::None);
    Select("first.wav");
    form->List1.AddItem("C:\\TEMP\\SECOND.WAV");
    ASSERT_EQ(form->List1.ListIndex(), 0);
    EXPECT_EQ(player.Volume(), 100);

    // The status timer ticks until the first track has run out; a generous
    // bound only keeps a broken player from hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (form->List1.ListIndex() == 0 && std::chrono::steady_clock::now() < deadline) {
        form->Timer1.Tick();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(form->List1.ListIndex(), 1);
    EXPECT_EQ(form->Label1.Caption(), "C:\\TEMP\\SECOND.WAV");
    EXPECT_NE(player.Status(), std::string(platform::panes::kPlayerStopped));
    // Further ticks while the second track plays leave the playlist there.
    for (int i = 0; i < 5; ++i) form->Timer1.Tick();
    EXPECT_EQ(form->List1.ListIndex(), 1);
    app.reset();
}

}  // namespace
}  // namespace viewer::testing
