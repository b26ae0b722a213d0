#include "platform/media/MpvPlayer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/modules/SystemLibrary.h"

namespace platform::media {
namespace {

// libmpv and the libraries it draws in (codecs, sound and video outputs:
// about two hundred) are loaded when the first file plays rather than
// linked to the program, whose start would otherwise spend most of its
// time linking them. The library stays loaded until the process ends.
#define VIEWER_MPV_FUNCTIONS(X)                                                                        \
    X(mpv_create) X(mpv_initialize) X(mpv_terminate_destroy) X(mpv_set_option_string) X(mpv_command)   \
    X(mpv_command_ret) X(mpv_free_node_contents) X(mpv_set_property) X(mpv_set_property_async)        \
    X(mpv_observe_property) X(mpv_wait_event) X(mpv_wakeup) X(mpv_render_context_create)              \
    X(mpv_render_context_free) X(mpv_render_context_render) X(mpv_render_context_update)

struct MpvLibrary {
#define VIEWER_MPV_POINTER(name) decltype(&::name) name = nullptr;
    VIEWER_MPV_FUNCTIONS(VIEWER_MPV_POINTER)
#undef VIEWER_MPV_POINTER
};

// The library's functions, loaded on the first call; null when it is
// missing or lacks one of them. The library's file name carries the major
// version of its client interface.
const MpvLibrary* LoadMpv() {
    static const MpvLibrary* const loaded = []() -> const MpvLibrary* {
        const std::string file = "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
        void* handle = OpenSystemLibrary({file.c_str()});
        if (handle == nullptr) return nullptr;
        static MpvLibrary library;
#define VIEWER_MPV_RESOLVE(name) \
    if (!ResolveSystemFunction(handle, library.name, #name)) return nullptr;
        VIEWER_MPV_FUNCTIONS(VIEWER_MPV_RESOLVE)
#undef VIEWER_MPV_RESOLVE
        return &library;
    }();
    return loaded;
}
#undef VIEWER_MPV_FUNCTIONS

// The loaded library; only called once a core exists, which needs it.
const MpvLibrary& Mpv() { return *LoadMpv(); }


// The item's name when it carries no title: the file name without folder
// and ending.
std::string NameOf(const std::string& url) {
    std::size_t slash = url.find_last_of("\\/");
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Sets the core's pause flag without waiting. Queued behind the unpause a
// new file asks for, so a pause asked while the file opens is not undone
// by it.
bool SetPause(mpv_handle* mpv, bool pause) {
    char yes[] = "yes", no[] = "no";
    char* value = pause ? yes : no;
    return Mpv().mpv_set_property_async(mpv, 0, "pause", MPV_FORMAT_STRING, &value) >= 0;
}

void Command(mpv_handle* mpv, std::initializer_list<const char*> words) {
    std::vector<const char*> args(words);
    args.push_back(nullptr);
    Mpv().mpv_command(mpv, args.data());
}

}  // namespace

// The libmpv core, the thread that takes its events and, when frames are
// drawn by the caller, its render context; freed in the order libmpv asks.
struct MpvPlayer::Core {
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    std::thread events;
    std::atomic<bool> ending{false};
    ~Core() {
        if (events.joinable()) {
            ending = true;
            Mpv().mpv_wakeup(mpv);
            events.join();
        }
        if (render != nullptr) Mpv().mpv_render_context_free(render);
        if (mpv != nullptr) Mpv().mpv_terminate_destroy(mpv);
    }
};

bool PreloadMpv() { return LoadMpv() != nullptr; }

MpvPlayer::MpvPlayer(const IFileSystem& fs, MpvOptions options) : fs_(fs), options_(std::move(options)) {}

MpvPlayer::~MpvPlayer() {
    // The event thread ends first: it uses the lock and the state below.
    core_.reset();
}

bool MpvPlayer::Start() {
    if (core_) return true;
    if (LoadMpv() == nullptr) return false;
    auto core = std::make_unique<Core>();
    core->mpv = Mpv().mpv_create();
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
    for (const auto& [name, value] : settings) Mpv().mpv_set_option_string(mpv, name, value.c_str());
    if (!options_.audioOutput.empty()) Mpv().mpv_set_option_string(mpv, "ao", options_.audioOutput.c_str());
    if (Mpv().mpv_initialize(mpv) < 0) return false;
    if (options_.video == VideoOutput::Frames) {
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (Mpv().mpv_render_context_create(&core->render, mpv, params) < 0) return false;
    }
    Mpv().mpv_observe_property(mpv, 0, "pause", MPV_FORMAT_FLAG);
    for (const char* name : {"time-pos", "duration", "audio-bitrate", "video-bitrate"})
        Mpv().mpv_observe_property(mpv, 0, name, MPV_FORMAT_DOUBLE);
    for (const char* name : {"file-size", "dwidth", "dheight"})
        Mpv().mpv_observe_property(mpv, 0, name, MPV_FORMAT_INT64);
    Mpv().mpv_observe_property(mpv, 0, "metadata/by-key/title", MPV_FORMAT_STRING);
    core_ = std::move(core);
    core_->events = std::thread([this, core = core_.get()] { ListenToEvents(*core); });
    SetVolume(volume_);
    return true;
}

void MpvPlayer::ListenToEvents(Core& core) {
    while (!core.ending) {
        mpv_event* event = Mpv().mpv_wait_event(core.mpv, -1);
        if (event->event_id == MPV_EVENT_SHUTDOWN) break;
        if (event->event_id == MPV_EVENT_NONE) continue;
        bool changed = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            const State before = state_;
            Apply(event);
            changed = state_ != before;
        }
        if (changed && onStatusChanged) onStatusChanged();
    }
}

bool MpvPlayer::Load(const std::string& hostPath) {
    const char* command[] = {"loadfile", hostPath.c_str(), "replace", nullptr};
    mpv_node result{};
    if (Mpv().mpv_command_ret(core_->mpv, command, &result) < 0) return false;
    entry_ = -1;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (std::string_view(result.u.list->keys[i]) == "playlist_entry_id" &&
                result.u.list->values[i].format == MPV_FORMAT_INT64)
                entry_ = result.u.list->values[i].u.int64;
        }
    }
    Mpv().mpv_free_node_contents(&result);
    readings_ = {};
    state_ = State::Opening;
    corePaused_ = false;
    // A new file plays even where the last one was held; without waiting,
    // and only when a hold was asked for, so a plain start asks the core
    // for nothing more than the file.
    if (pauseAsked_) SetPause(core_->mpv, false);
    pauseAsked_ = false;
    return true;
}

bool MpvPlayer::Hold(bool hold) {
    if (!SetPause(core_->mpv, hold)) return false;
    pauseAsked_ = hold;
    return true;
}

bool MpvPlayer::Loaded() const { return state_ == State::Playing || state_ == State::Paused; }

bool MpvPlayer::SetURL(const std::string& url) {
    url_ = url;
    hostPath_.clear();
    if (url.empty()) {
        // Lets go of the file: nothing is loaded any more.
        if (core_) Command(core_->mpv, {"stop"});
        std::lock_guard<std::mutex> hold(lock_);
        entry_ = -1;
        state_ = State::Ready;
        return true;
    }
    // The path is resolved once: in a large folder, finding a name whose
    // letter case differs from the host's means reading the whole folder.
    std::optional<std::filesystem::path> host = fs_.ToHost(url);
    std::error_code ec;
    const bool started = host && std::filesystem::is_regular_file(*host, ec) && Start();
    std::lock_guard<std::mutex> hold(lock_);
    if (!started) {
        state_ = State::Failed;
        return false;
    }
    hostPath_ = host->string();
    // Under the lock, so that the events of the new file are judged by its id.
    if (!Load(hostPath_)) {
        state_ = State::Failed;
        return false;
    }
    return true;
}

bool MpvPlayer::Stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (state_ == State::Ready || state_ == State::Failed) return true;
        entry_ = -1;
        state_ = State::Stopped;
    }
    if (core_) Command(core_->mpv, {"stop"});
    return true;
}

bool MpvPlayer::TogglePause() {
    if (!core_ || hostPath_.empty()) return false;
    std::lock_guard<std::mutex> hold(lock_);
    switch (state_) {
    case State::Stopped:
        // Play from the start again, as a stopped media control does.
        return Load(hostPath_);
    case State::Playing:
    case State::Opening: return Hold(true);
    case State::Paused: return Hold(false);
    default: return false;
    }
}

bool MpvPlayer::Pause() {
    if (!core_ || hostPath_.empty()) return false;
    std::lock_guard<std::mutex> hold(lock_);
    switch (state_) {
    case State::Opening:
    case State::Playing: return Hold(true);
    case State::Paused: return true;
    default: return false;
    }
}

bool MpvPlayer::Paused() const {
    std::lock_guard<std::mutex> hold(lock_);
    return state_ == State::Paused;
}

bool MpvPlayer::Seek(double seconds) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!core_ || !Loaded()) return false;
    }
    const std::string to = std::to_string(std::max(0.0, seconds));
    const char* command[] = {"seek", to.c_str(), "absolute", nullptr};
    return Mpv().mpv_command(core_->mpv, command) >= 0;
}

std::optional<double> MpvPlayer::CurrentPosition() const {
    std::lock_guard<std::mutex> hold(lock_);
    return Loaded() ? readings_.position.value_or(0.0) : 0.0;
}

std::optional<double> MpvPlayer::Duration() const {
    std::lock_guard<std::mutex> hold(lock_);
    return Loaded() ? readings_.duration : std::nullopt;
}

std::optional<std::string> MpvPlayer::Status() const {
    std::lock_guard<std::mutex> hold(lock_);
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
    return Mpv().mpv_set_property(core_->mpv, "volume", MPV_FORMAT_DOUBLE, &level) >= 0;
}

std::optional<std::string> MpvPlayer::CurrentMediaName() const {
    std::lock_guard<std::mutex> hold(lock_);
    if (Loaded() && !readings_.title.empty()) return readings_.title;
    return NameOf(url_);
}

std::optional<std::int32_t> MpvPlayer::BitRate() const {
    std::lock_guard<std::mutex> hold(lock_);
    if (!Loaded()) return 0;
    const Readings& r = readings_;
    double bits = r.audioBitRate.value_or(0) + r.videoBitRate.value_or(0);
    if (bits <= 0 && r.fileSize && r.duration && *r.duration > 0) {
        // Without a rate of the streams: the file's average.
        bits = static_cast<double>(*r.fileSize) * 8 / *r.duration;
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

void MpvPlayer::Apply(const void* raw) {
    const auto* event = static_cast<const mpv_event*>(raw);
    switch (event->event_id) {
    case MPV_EVENT_PLAYBACK_RESTART:
        // A pause asked for while the file opened holds it from the start.
        if (state_ == State::Opening) state_ = corePaused_ ? State::Paused : State::Playing;
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* change = static_cast<const mpv_event_property*>(event->data);
        const std::string_view name(change->name);
        // MPV_FORMAT_NONE: the value is not available (any more).
        const auto number = [change]() -> std::optional<double> {
            if (change->format != MPV_FORMAT_DOUBLE) return std::nullopt;
            const double value = *static_cast<const double*>(change->data);
            return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
        };
        const auto whole = [change]() -> std::optional<std::int64_t> {
            if (change->format != MPV_FORMAT_INT64) return std::nullopt;
            return *static_cast<const std::int64_t*>(change->data);
        };
        if (name == "pause" && change->format == MPV_FORMAT_FLAG) {
            const bool paused = *static_cast<const int*>(change->data) != 0;
            corePaused_ = paused;
            if (paused && state_ == State::Playing) state_ = State::Paused;
            if (!paused && state_ == State::Paused) state_ = State::Playing;
        } else if (name == "time-pos") {
            readings_.position = number();
        } else if (name == "duration") {
            readings_.duration = number();
        } else if (name == "audio-bitrate") {
            readings_.audioBitRate = number();
        } else if (name == "video-bitrate") {
            readings_.videoBitRate = number();
        } else if (name == "file-size") {
            readings_.fileSize = whole();
        } else if (name == "dwidth") {
            readings_.width = whole();
        } else if (name == "dheight") {
            readings_.height = whole();
        } else if (name == "metadata/by-key/title") {
            readings_.title = change->format == MPV_FORMAT_STRING ? *static_cast<char* const*>(change->data) : "";
        }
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
    std::lock_guard<std::mutex> hold(lock_);
    if (!Loaded()) return std::nullopt;
    const std::optional<std::int64_t> w = readings_.width, h = readings_.height;
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 1 << 16 || *h > 1 << 16) return std::nullopt;
    return std::pair{static_cast<int>(*w), static_cast<int>(*h)};
}

bool MpvPlayer::FrameWaiting() const {
    return core_ && core_->render != nullptr &&
           (Mpv().mpv_render_context_update(core_->render) & MPV_RENDER_UPDATE_FRAME) != 0;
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
    return Mpv().mpv_render_context_render(core_->render, params) >= 0;
}

}  // namespace platform::media
