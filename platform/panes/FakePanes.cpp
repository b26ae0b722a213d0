/*
 * Implements the recording fakes. Each setter first appends its call text through Record, which
 * also reports whether the fake refuses, and most setters change state only when it does not. Most
 * getters return empty while refuse is set. Member turns a fake's state into bool, integer or
 * string values under the names a script reads. FakePanes wires one fake per table row into a
 * PaneSet and can hook the text, PDF and GIF fakes to a file system and a picture loader.
 * FakePaneMaker gives out handles that share ownership of their fakes, so FakeOf still finds a
 * fake after its window has freed the handle.
 */
#include "platform/panes/FakePanes.h"

#include <charconv>
#include <cmath>

namespace platform::panes {
namespace {

// The name a media item is shown by when it carries no title: the file's
// name without folder and ending.
std::string MediaNameOf(const std::string& url) {
    // Both separators are searched, so a Windows path and a URL give the same name:
    // "C:\music\song.mp3" becomes "song.mp3" here and "song" below.
    std::size_t slash = url.find_last_of("\\/");
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    // dot > 0 keeps a name that only begins with a dot, such as ".mp3", whole instead of emptying
    // it.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

// FakeMediaPlayer

bool FakeMediaPlayer::SetURL(const std::string& value) {
    if (!Record("URL=" + value)) return false;
    url = value;
    // A title set for the previous item would otherwise stay; clearing it lets CurrentMediaName
    // derive the name from the new URL.
    mediaName.reset();
    currentPosition = 0;
    // An empty URL leaves the player Ready rather than Stopped, so letting go of the file does not
    // move the playlist on.
    status = value.empty() ? kPlayerReady : kPlayerPlaying;
    return true;
}

bool FakeMediaPlayer::Stop() {
    if (!Record("controls.stop()")) return false;
    currentPosition = 0;
    // With nothing loaded the status stays as it is; only a loaded track becomes Stopped, the
    // status that advances the playlist.
    if (!url.empty()) status = kPlayerStopped;
    return true;
}

bool FakeMediaPlayer::Pause() {
    if (!Record("controls.pause()")) return false;
    // Only a playing track is paused; a ready or stopped player keeps its status.
    if (status == kPlayerPlaying) status = kPlayerPaused;
    return true;
}

std::optional<double> FakeMediaPlayer::CurrentPosition() const {
    if (refuse) return std::nullopt;
    return currentPosition;
}

std::optional<std::string> FakeMediaPlayer::Status() const {
    if (refuse) return std::nullopt;
    return status;
}

std::optional<std::int32_t> FakeMediaPlayer::Volume() const {
    if (refuse) return std::nullopt;
    return volume;
}

bool FakeMediaPlayer::SetVolume(std::int32_t value) {
    if (!Record("settings.volume=" + std::to_string(value))) return false;
    volume = value;
    return true;
}

std::optional<std::string> FakeMediaPlayer::CurrentMediaName() const {
    if (refuse) return std::nullopt;
    return mediaName ? *mediaName : MediaNameOf(url);
}

std::optional<std::int32_t> FakeMediaPlayer::BitRate() const {
    if (refuse) return std::nullopt;
    return bitRate;
}

std::optional<bool> FakeMediaPlayer::FullScreen() const {
    if (refuse) return std::nullopt;
    return fullScreen;
}

bool FakeMediaPlayer::SetFullScreen(bool value) {
    if (!Record(std::string("fullScreen=") + (value ? "true" : "false"))) return false;
    fullScreen = value;
    return true;
}

void FakeMediaPlayer::RaiseDoubleClick() {
    // The event always reports button 1, no shift keys and position 0,0; with no sink the click is
    // dropped.
    if (sink != nullptr) sink->DoubleClick(1, 0, 0, 0);
}

std::vector<std::string> FakeMediaPlayer::MemberNames() const {
    return {"URL", "status", "controls.currentPosition", "settings.volume", "currentMedia.name",
            "network.bitRate", "fullScreen"};
}

std::optional<MemberValue> FakeMediaPlayer::Member(std::string_view name) const {
    if (name == "URL") return url;
    if (name == "status") return status;
    // The short names are accepted as aliases. The 1e15 bound keeps the cast to int64 in range,
    // and NaN or infinity goes to the text path.
    if (name == "controls.currentPosition" || name == "currentPosition") {
        // Whole seconds read as a whole number; a fraction in the fewest
        // digits that give the value back (12.5, not 12.500000), so that a
        // script can expect what it set.
        if (std::isfinite(currentPosition) && std::fabs(currentPosition) < 1e15 &&
            currentPosition == std::trunc(currentPosition))
            return static_cast<std::int64_t>(currentPosition);
        char text[64];
        // to_chars with no format writes the shortest text that reads back as the same double,
        // well within 64 characters.
        auto [end, error] = std::to_chars(text, text + sizeof text, currentPosition);
        // Only on a conversion error does the fixed six-decimal text of to_string appear.
        if (error != std::errc()) return std::to_string(currentPosition);
        return std::string(text, end);
    }
    if (name == "settings.volume" || name == "volume") return std::int64_t{volume};
    // CurrentMediaName checks refuse, so a refusing player reads an empty name here while its
    // other members still read their state.
    if (name == "currentMedia.name") return CurrentMediaName().value_or(std::string());
    if (name == "network.bitRate" || name == "bitRate") return std::int64_t{bitRate};
    if (name == "fullScreen") return fullScreen;
    return std::nullopt;
}

// FakeWebBrowser

bool FakeWebBrowser::Navigate(const std::string& url) {
    if (!Record("Navigate(" + url + ")")) return false;
    location = url;
    return true;
}

std::optional<MemberValue> FakeWebBrowser::Member(std::string_view name) const {
    if (name == "LocationURL") return location;
    return std::nullopt;
}

// FakeRichTextBox

bool FakeRichTextBox::LoadFile(const std::string& path) {
    if (!Record("LoadFile(" + path + ")")) return false;
    // Without a reader every load fails after being recorded, and a failed load leaves text and
    // loadedFile as they were.
    std::optional<std::string> content = reader ? reader(path) : std::nullopt;
    if (!content) return false;
    text = std::move(*content);
    loadedFile = path;
    return true;
}

bool FakeRichTextBox::SaveFile(const std::string& path, RichTextFormat format) {
    // The format is recorded as its number, 0 for Rtf and 1 for Text; without a writer the save
    // fails.
    if (!Record("SaveFile(" + path + "," + std::to_string(static_cast<int>(format)) + ")")) return false;
    return writer ? writer(path, text) : false;
}

std::optional<std::string> FakeRichTextBox::Text() const {
    if (refuse) return std::nullopt;
    return text;
}

bool FakeRichTextBox::SetText(const std::string& value) {
    if (!Record("Text=" + std::to_string(value.size()) + " bytes")) return false;
    text = value;
    // Text set directly no longer comes from a file, so FileName then reads empty.
    loadedFile.clear();
    return true;
}

std::optional<MemberValue> FakeRichTextBox::Member(std::string_view name) const {
    if (name == "Text") return text;
    if (name == "FileName") return loadedFile;
    return std::nullopt;
}

// FakePdfControl

bool FakePdfControl::LoadFile(const std::string& path) {
    if (!Record("LoadFile(" + path + ")")) return false;
    // A rejected file clears loadedFile, so src reads empty instead of naming the earlier
    // document; with no accepts every file loads.
    if (accepts && !accepts(path)) {
        loadedFile.clear();
        return false;
    }
    loadedFile = path;
    return true;
}

std::optional<MemberValue> FakePdfControl::Member(std::string_view name) const {
    if (name == "src") return loadedFile;
    return std::nullopt;
}

// FakeFlashPlayer

std::optional<std::string> FakeFlashPlayer::Movie() const {
    if (refuse) return std::nullopt;
    return movie;
}

bool FakeFlashPlayer::SetMovie(const std::string& value) {
    if (!Record("Movie=" + value)) return false;
    movie = value;
    return true;
}

std::optional<MemberValue> FakeFlashPlayer::Member(std::string_view name) const {
    if (name == "Movie") return movie;
    return std::nullopt;
}

// FakeGifControl

bool FakeGifControl::SetFileName(const std::string& path) {
    if (!Record("FileName=" + path)) return false;
    fileName = path;
    if (sizer) {
        // A sizer that gives no size leaves the previous extent in place.
        if (auto size = sizer(path)) extent = size;
    }
    return true;
}

std::optional<MemberValue> FakeGifControl::Member(std::string_view name) const {
    if (name == "FileName") return fileName;
    return std::nullopt;
}

// FakeDjVuControl

std::optional<std::string> FakeDjVuControl::SRC() const {
    if (refuse) return std::nullopt;
    return src;
}

bool FakeDjVuControl::SetSRC(const std::string& value) {
    if (!Record("SRC=" + value)) return false;
    src = value;
    return true;
}

std::optional<MemberValue> FakeDjVuControl::Member(std::string_view name) const {
    if (name == "SRC") return src;
    return std::nullopt;
}

// FakeCommonDialog

void FakeCommonDialog::SetFileName(const std::string& value) {
    // The interface returns nothing, so the value is stored even while the fake refuses.
    Record("FileName=" + value);
    fileName = value;
}

void FakeCommonDialog::SetInitDir(const std::string& value) {
    Record("InitDir=" + value);
    initDir = value;
}

bool FakeCommonDialog::ShowSave() {
    if (!Record("ShowSave()")) return false;
    std::optional<std::string> answer;
    // Each ShowSave uses up one scripted answer; no answers left, or an empty one, means Cancel
    // and leaves fileName unchanged.
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (!answer) return false;
    fileName = *answer;
    return true;
}

std::optional<MemberValue> FakeCommonDialog::Member(std::string_view name) const {
    if (name == "FileName") return fileName;
    if (name == "InitDir") return initDir;
    return std::nullopt;
}

// FakeSocket

std::optional<std::int64_t> FakeSocket::NumericProperty9() const {
    if (refuse) return std::nullopt;
    return value;
}

PaneSet FakePanes::Set() {
    PaneSet set;
// One assignment per table row points each PaneSet member at the fake of the same name; the set
// holds addresses inside this object.
#define VIEWER_PANE_WIRE(name, progId, stem) set.name = &name;
    VIEWER_PANE_TABLE(VIEWER_PANE_WIRE)
#undef VIEWER_PANE_WIRE
    return set;
}

FakePane& FakePanes::Of(PaneId id) {
    switch (id) {
#define VIEWER_PANE_CASE(name, progId, stem) \
    case PaneId::name: return name;
        // Each table row becomes a case that returns its fake of the same name.
        VIEWER_PANE_TABLE(VIEWER_PANE_CASE)
#undef VIEWER_PANE_CASE
    }
    return MM1;  // not reached: every id has its case
}

void FakePanes::UseFiles(IFileSystem& fs, const ui::IPictureLoader& pictures) {
    // The lambdas capture the services by reference, so fs and pictures must outlive any later
    // load, save or sizing.
    RTF1.reader = [&fs](const std::string& path) { return fs.ReadAll(path, nullptr); };
    RTF1.writer = [&fs](const std::string& path, const std::string& text) { return bool(fs.WriteAll(path, text)); };
    PDF1.accepts = [&fs](const std::string& path) {
        // A file is accepted when its first bytes begin with "%PDF"; a file that cannot be read is
        // rejected.
        std::optional<std::string> head = fs.ReadHead(path, 5);
        return head && head->starts_with("%PDF");
    };
    // The probe's width and height become the extent; a picture the loader cannot probe gives
    // empty, which keeps the old extent.
    Gif.sizer = [&pictures](const std::string& path) -> std::optional<std::pair<int, int>> {
        std::optional<ui::PictureProbe> probe = pictures.Probe(path);
        if (!probe) return std::nullopt;
        return std::pair{probe->width, probe->height};
    };
}

FakePane* FakePanes::ByName(std::string_view name) {
    // A name not in the pane table gives null.
    std::optional<PaneId> id = PaneByName(name);
    return id ? &Of(*id) : nullptr;
}

// FakePaneMaker

namespace {

// What a window owns: a handle on a fake the maker keeps.
class PdfHandle final : public IPdfControl {
public:
    // The handle shares the fake with the maker's list, so the fake survives the window that owns
    // the handle.
    explicit PdfHandle(std::shared_ptr<FakePdfControl> fake) : fake_(std::move(fake)) {}
    bool LoadFile(const std::string& path) override { return fake_->LoadFile(path); }

private:
    std::shared_ptr<FakePdfControl> fake_;
};

class FlashHandle final : public IFlashPlayer {
public:
    explicit FlashHandle(std::shared_ptr<FakeFlashPlayer> fake) : fake_(std::move(fake)) {}
    std::optional<std::string> Movie() const override { return fake_->Movie(); }
    bool SetMovie(const std::string& value) override { return fake_->SetMovie(value); }

private:
    std::shared_ptr<FakeFlashPlayer> fake_;
};

}  // namespace

std::unique_ptr<IPdfControl> FakePaneMaker::MakePdfControl() {
    // A null result stands for a component that could not be created.
    if (refuse) return nullptr;
    auto fake = std::make_shared<FakePdfControl>();
    // The predicate is copied now, so changing pdfAccepts later affects only controls made
    // afterwards.
    fake->accepts = pdfAccepts;
    pdfControls.push_back(fake);
    auto handle = std::make_unique<PdfHandle>(fake);
    // Keyed by the handle's own address, the pointer the window holds, which FakeOf matches.
    made_.emplace_back(handle.get(), fake.get());
    return handle;
}

std::unique_ptr<IFlashPlayer> FakePaneMaker::MakeFlashPlayer() {
    if (refuse) return nullptr;
    auto fake = std::make_shared<FakeFlashPlayer>();
    flashPlayers.push_back(fake);
    auto handle = std::make_unique<FlashHandle>(fake);
    made_.emplace_back(handle.get(), fake.get());
    return handle;
}

FakePane* FakePaneMaker::FakeOf(const void* component) const {
    // A later component may sit where an earlier one was freed: the newest wins.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        if (it->first == component) return it->second;
    }
    return nullptr;
}

}  // namespace platform::panes
