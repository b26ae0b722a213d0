#pragma once
// The media player on libmpv. Files come as Windows paths and are played
// from where the file system maps them. The core is started on the first
// file, so a program that plays nothing pays nothing for it.
//
// Threads: every member is called on one thread (the user-interface
// thread). A thread of the player's own takes libmpv's events and keeps
// what they tell (state, position, rates, title, picture size), so the
// readers never wait for libmpv's core: the status tick stays cheap however
// busy the core is. Commands (a new file, stop, pause, seek) do wait for it.

#include "platform/fs/FileSystem.h"
#include "platform/panes/Panes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform::media {

enum class VideoOutput {
    None,    // sound only; a film's picture goes nowhere
    Frames,  // the caller draws each frame with RenderFrame
};

struct MpvOptions {
    VideoOutput video = VideoOutput::None;
    // mpv's audio output; "" for the system's own, "null" for none.
    std::string audioOutput;
};

// The status of a file that cannot be played. It is not the stopped status:
// a failed file leaves the playlist where it is.
inline constexpr std::string_view kPlayerFailed = "Не удается воспроизвести файл";

// Loads libmpv, which a player otherwise loads when its first file plays,
// on the calling thread (any thread): a program that may play media soon
// calls it on a thread of its own once it is ready, so that the first file
// then starts without waiting for it. False when libmpv cannot be loaded.
bool PreloadMpv();

class MpvPlayer final : public panes::IMediaPlayer {
public:
    MpvPlayer(const IFileSystem& fs, MpvOptions options);
    ~MpvPlayer() override;
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    bool SetURL(const std::string& url) override;
    bool Stop() override;
    // Holds the track where it is, also while it is still opening; a
    // paused track stays paused. False when nothing is loaded.
    bool Pause() override;
    std::optional<double> CurrentPosition() const override;
    std::optional<std::string> Status() const override;
    // The value last set, as the menu steps it; the sound is played at that
    // value held within 0 to 100.
    std::optional<std::int32_t> Volume() const override { return volume_; }
    bool SetVolume(std::int32_t volume) override;
    std::optional<std::string> CurrentMediaName() const override;
    std::optional<std::int32_t> BitRate() const override;
    std::optional<bool> FullScreen() const override { return fullScreen_; }
    bool SetFullScreen(bool fullScreen) override;
    void SetEventSink(panes::IMediaPlayerEvents* sink) override { sink_ = sink; }

    // The pane's own controls.
    bool TogglePause();
    bool Seek(double seconds);
    std::optional<double> Duration() const;
    bool Paused() const;
    // The pane tells of a double click in the picture.
    void RaiseDoubleClick(int button, int shiftState, int x, int y);
    // Told when the full-screen state changes, so the pane can follow.
    std::function<void(bool fullScreen)> onFullScreen;
    // Told on the player's own thread, without the lock, each time the core
    // changes the status (a file starts, is held, goes on, ends or fails);
    // set before the first file. It must not call back into the player's
    // commands; reading the status is fine.
    std::function<void()> onStatusChanged;

    // Whether a new picture waits to be drawn.
    bool FrameWaiting() const;
    // The natural size of the film's picture; empty for sound alone.
    std::optional<std::pair<int, int>> VideoSize() const;
    // Draws the current picture, scaled with black bars, into 32-bit pixels
    // (blue, green, red, unused) of width x height with `stride` bytes a
    // line. False when there is no picture to draw.
    bool RenderFrame(int width, int height, std::size_t stride, void* pixels);

private:
    enum class State { Ready, Opening, Playing, Paused, Stopped, Failed };
    struct Core;

    bool Start();
    // Loads a file; called with the lock held.
    bool Load(const std::string& hostPath);
    void ListenToEvents(Core& core);
    void Apply(const void* event);
    // Asks the core to hold or go on, without waiting.
    bool Hold(bool hold);
    // Whether a file is loaded and playing or paused; with the lock held.
    bool Loaded() const;

    const IFileSystem& fs_;
    MpvOptions options_;
    std::unique_ptr<Core> core_;
    std::string url_;        // as given, a Windows path
    std::string hostPath_;   // where it is played from
    std::int32_t volume_ = 50;
    bool fullScreen_ = false;
    panes::IMediaPlayerEvents* sink_ = nullptr;
    // What libmpv last told of the file now loaded.
    struct Readings {
        std::optional<double> position, duration, audioBitRate, videoBitRate;
        std::optional<std::int64_t> fileSize, width, height;
        std::string title;
    };

    // Shared with the event thread, under the lock.
    mutable std::mutex lock_;
    State state_ = State::Ready;
    std::int64_t entry_ = -1;  // mpv's id of the file now loaded
    // The core's pause flag as last told; a file that starts while it is
    // set starts paused.
    bool corePaused_ = false;
    // Whether this player last asked the core to hold (pause=yes).
    bool pauseAsked_ = false;
    Readings readings_;
};

}  // namespace platform::media
