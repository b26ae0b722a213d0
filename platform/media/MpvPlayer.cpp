#include "platform/media/MpvPlayer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace platform::media {
namespace {

// The item's name when it carries no title: the file name without folder
// and ending.
std::string NameOf(const std::string& url) {
    std::size_t slash = url.find_last_of("\\/");
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::optional<double> DoubleProperty(mpv_handle* mpv, const char* name) {
    double value = 0;
    if (mpv == nullptr || mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) < 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> IntProperty(mpv_handle* mpv, const char* name) {
    std::int64_t value = 0;
    if (mpv == nullptr || mpv_get_property(mpv, name, MPV_FORMAT_INT64, &value) < 0) return std::nullopt;
    return value;
}

std::optional<std::string> StringProperty(mpv_handle* mpv, const char* name) {
    char* value = mpv == nullptr ? nullptr : mpv_get_property_string(mpv, name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    mpv_free(value);
    return text;
}

}  // namespace

// The libmpv core and, when frames are drawn by the caller, its render
// context, freed in the order libmpv asks: the context first.
struct MpvPlayer::Core {
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    ~Core() {
        if (render != nullptr) mpv_render_context_free(render);
        if (mpv != nullptr) mpv_terminate_destroy(mpv);
    }
};

MpvPlayer::MpvPlayer(const IFileSystem& fs, MpvOptions options) : fs_(fs), options_(std::move(options)) {}

MpvPlayer::~MpvPlayer() = default;

void MpvPlayer::SetWakeup(std::function<void()> wakeup) { wakeup_ = std::move(wakeup); }

bool MpvPlayer::Start() {
    if (core_) return true;
    auto core = std::make_unique<Core>();
    core->mpv = mpv_create();
    if (core->mpv == nullptr) return false;
    mpv_handle* mpv = core->mpv;
    // A player inside a program: no user configuration, scripts, key
    // bindings, on-screen controls or network helpers of the mpv program.
    const std::pair<const char*, std::string> settings[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"keep-open", "no"},
        {"audio-display", "no"},
        {"hwdec", "no"},
        {"vo", options_.video == VideoOutput::Frames ? "libmpv" : "null"},
    };
    for (const auto& [name, value] : settings) mpv_set_option_string(mpv, name, value.c_str());
    if (!options_.audioOutput.empty()) mpv_set_option_string(mpv, "ao", options_.audioOutput.c_str());
    if (mpv_initialize(mpv) < 0) return false;
    if (options_.video == VideoOutput::Frames) {
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&core->render, mpv, params) < 0) return false;
    }
    mpv_observe_property(mpv, 0, "pause", MPV_FORMAT_FLAG);
    core_ = std::move(core);
    if (wakeup_) {
        auto wake = [](void* self) {
            auto* player = static_cast<MpvPlayer*>(self);
            if (player->wakeup_) player->wakeup_();
        };
        mpv_set_wakeup_callback(core_->mpv, wake, this);
        if (core_->render != nullptr) mpv_render_context_set_update_callback(core_->render, wake, this);
    }
    SetVolume(volume_);
    return true;
}

bool MpvPlayer::Load(const std::string& hostPath) {
    const char* command[] = {"loadfile", hostPath.c_str(), "replace", nullptr};
    mpv_node result{};
    if (mpv_command_ret(core_->mpv, command, &result) < 0) return false;
    entry_ = -1;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (std::string_view(result.u.list->keys[i]) == "playlist_entry_id" &&
                result.u.list->values[i].format == MPV_FORMAT_INT64)
                entry_ = result.u.list->values[i].u.int64;
        }
    }
    mpv_free_node_contents(&result);
    mpv_set_property_string(core_->mpv, "pause", "no");
    return true;
}

bool MpvPlayer::SetURL(const std::string& url) {
    Pump();
    url_ = url;
    hostPath_.clear();
    if (url.empty()) {
        // Lets go of the file: nothing is loaded any more.
        if (core_) {
            const char* command[] = {"stop", nullptr};
            mpv_command(core_->mpv, command);
        }
        entry_ = -1;
        state_ = State::Ready;
        return true;
    }
    std::optional<std::filesystem::path> host = fs_.ToHost(url);
    if (!host || !fs_.FileExists(url) || !Start()) {
        state_ = State::Failed;
        return false;
    }
    hostPath_ = host->string();
    if (!Load(hostPath_)) {
        state_ = State::Failed;
        return false;
    }
    state_ = State::Opening;
    return true;
}

bool MpvPlayer::Stop() {
    Pump();
    if (state_ == State::Ready || state_ == State::Failed) return true;
    if (core_) {
        const char* command[] = {"stop", nullptr};
        mpv_command(core_->mpv, command);
    }
    entry_ = -1;
    state_ = State::Stopped;
    return true;
}

bool MpvPlayer::TogglePause() {
    Pump();
    if (!core_ || hostPath_.empty()) return false;
    switch (state_) {
    case State::Stopped:
        // Play from the start again, as a stopped media control does.
        if (!Load(hostPath_)) return false;
        state_ = State::Opening;
        return true;
    case State::Playing:
    case State::Opening: return mpv_set_property_string(core_->mpv, "pause", "yes") >= 0;
    case State::Paused: return mpv_set_property_string(core_->mpv, "pause", "no") >= 0;
    default: return false;
    }
}

bool MpvPlayer::Paused() const {
    Pump();
    return state_ == State::Paused;
}

bool MpvPlayer::Seek(double seconds) {
    Pump();
    if (!core_ || (state_ != State::Playing && state_ != State::Paused)) return false;
    const std::string to = std::to_string(std::max(0.0, seconds));
    const char* command[] = {"seek", to.c_str(), "absolute", nullptr};
    return mpv_command(core_->mpv, command) >= 0;
}

std::optional<double> MpvPlayer::CurrentPosition() const {
    Pump();
    if (state_ != State::Playing && state_ != State::Paused) return 0.0;
    return DoubleProperty(core_->mpv, "time-pos").value_or(0.0);
}

std::optional<double> MpvPlayer::Duration() const {
    Pump();
    if (!core_ || (state_ != State::Playing && state_ != State::Paused)) return std::nullopt;
    return DoubleProperty(core_->mpv, "duration");
}

std::optional<std::string> MpvPlayer::Status() const {
    Pump();
    switch (state_) {
    case State::Ready: return std::string(panes::kPlayerReady);
    case State::Opening: return std::string(panes::kPlayerOpening);
    case State::Playing: return std::string(panes::kPlayerPlaying);
    case State::Paused: return std::string(panes::kPlayerPaused);
    case State::Stopped: return std::string(panes::kPlayerStopped);
    case State::Failed: return std::string(kPlayerFailed);
    }
    return std::nullopt;
}

bool MpvPlayer::SetVolume(std::int32_t volume) {
    volume_ = volume;
    if (!core_) return true;  // applied when the core starts
    double level = std::clamp(volume, 0, 100);
    return mpv_set_property(core_->mpv, "volume", MPV_FORMAT_DOUBLE, &level) >= 0;
}

std::optional<std::string> MpvPlayer::CurrentMediaName() const {
    Pump();
    if (core_ && (state_ == State::Playing || state_ == State::Paused)) {
        if (auto title = StringProperty(core_->mpv, "metadata/by-key/title"); title && !title->empty()) return title;
    }
    return NameOf(url_);
}

std::optional<std::int32_t> MpvPlayer::BitRate() const {
    Pump();
    if (!core_ || (state_ != State::Playing && state_ != State::Paused)) return 0;
    double bits = DoubleProperty(core_->mpv, "audio-bitrate").value_or(0) +
                  DoubleProperty(core_->mpv, "video-bitrate").value_or(0);
    if (bits <= 0) {
        // Without a rate of the streams: the file's average.
        std::optional<std::int64_t> size = IntProperty(core_->mpv, "file-size");
        std::optional<double> duration = DoubleProperty(core_->mpv, "duration");
        if (size && duration && *duration > 0) bits = static_cast<double>(*size) * 8 / *duration;
    }
    return static_cast<std::int32_t>(std::clamp(bits, 0.0, 2147483647.0));
}

bool MpvPlayer::SetFullScreen(bool fullScreen) {
    if (fullScreen_ == fullScreen) return true;
    fullScreen_ = fullScreen;
    if (onFullScreen) onFullScreen(fullScreen);
    return true;
}

void MpvPlayer::RaiseDoubleClick(int button, int shiftState, int x, int y) {
    if (sink_ != nullptr) sink_->DoubleClick(button, shiftState, x, y);
}

bool MpvPlayer::Pump() const {
    if (!core_) return false;
    for (;;) {
        mpv_event* event = mpv_wait_event(core_->mpv, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        Apply(event);
    }
    return core_->render != nullptr && (mpv_render_context_update(core_->render) & MPV_RENDER_UPDATE_FRAME) != 0;
}

void MpvPlayer::Apply(const void* raw) const {
    const auto* event = static_cast<const mpv_event*>(raw);
    switch (event->event_id) {
    case MPV_EVENT_PLAYBACK_RESTART:
        if (state_ == State::Opening) state_ = State::Playing;
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* change = static_cast<const mpv_event_property*>(event->data);
        if (std::string_view(change->name) != "pause" || change->format != MPV_FORMAT_FLAG) break;
        const bool paused = *static_cast<const int*>(change->data) != 0;
        if (paused && state_ == State::Playing) state_ = State::Paused;
        if (!paused && state_ == State::Paused) state_ = State::Playing;
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event->data);
        // The end of a file replaced or stopped on purpose is no news: the
        // state was set when that was asked.
        if (entry_ != -1 && end->playlist_entry_id != entry_) break;
        if (state_ != State::Opening && state_ != State::Playing && state_ != State::Paused) break;
        if (end->reason == MPV_END_FILE_REASON_EOF) state_ = State::Stopped;
        else if (end->reason == MPV_END_FILE_REASON_ERROR) state_ = State::Failed;
        break;
    }
    default: break;
    }
}

std::optional<std::pair<int, int>> MpvPlayer::VideoSize() const {
    Pump();
    if (!core_ || (state_ != State::Playing && state_ != State::Paused)) return std::nullopt;
    std::optional<std::int64_t> w = IntProperty(core_->mpv, "dwidth"), h = IntProperty(core_->mpv, "dheight");
    if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    return std::pair{static_cast<int>(*w), static_cast<int>(*h)};
}

bool MpvPlayer::RenderFrame(int width, int height, std::size_t stride, void* pixels) {
    if (!core_ || core_->render == nullptr || width <= 0 || height <= 0 || pixels == nullptr) return false;
    if (!VideoSize()) return false;
    int size[2] = {width, height};
    char format[] = "bgr0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, pixels},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    return mpv_render_context_render(core_->render, params) >= 0;
}

}  // namespace platform::media
