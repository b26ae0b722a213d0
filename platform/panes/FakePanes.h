#pragma once
// Recording fakes of the pane components, for tests and the scenario driver.
// Each keeps the calls it received ("URL=C:\a.mp3", "stop()") and the state
// a script can set; `refuse` makes every call fail as a broken component would.

#include "platform/fs/FileSystem.h"
#include "platform/PlatformApi.h"
#include "platform/panes/PaneMaker.h"
#include "platform/panes/PaneSet.h"
#include "platform/ui/PictureLoader.h"

#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

PLATFORM_API_BEGIN
namespace platform::panes {

using MemberValue = std::variant<bool, std::int64_t, std::string>;

class FakePane {
public:
    virtual ~FakePane() = default;
    std::vector<std::string> calls;
    bool refuse = false;
    // Members by the names the window's code uses ("URL", "settings.volume").
    virtual std::vector<std::string> MemberNames() const = 0;
    virtual std::optional<MemberValue> Member(std::string_view name) const = 0;

protected:
    bool Record(std::string call) {
        calls.push_back(std::move(call));
        return !refuse;
    }
};

class FakeMediaPlayer final : public IMediaPlayer, public FakePane {
public:
    std::string url;
    double currentPosition = 0;
    std::string status{kPlayerReady};
    std::int32_t volume = 50;
    std::optional<std::string> mediaName;  // derived from the URL unless set
    std::int32_t bitRate = 0;
    bool fullScreen = false;
    IMediaPlayerEvents* sink = nullptr;

    bool SetURL(const std::string& value) override;
    bool Stop() override;
    bool Pause() override;
    std::optional<double> CurrentPosition() const override;
    std::optional<std::string> Status() const override;
    std::optional<std::int32_t> Volume() const override;
    bool SetVolume(std::int32_t value) override;
    std::optional<std::string> CurrentMediaName() const override;
    std::optional<std::int32_t> BitRate() const override;
    std::optional<bool> FullScreen() const override;
    bool SetFullScreen(bool value) override;
    void SetEventSink(IMediaPlayerEvents* value) override { sink = value; }
    // Raises DoubleClick as a user's double click in the player would.
    void RaiseDoubleClick();

    std::vector<std::string> MemberNames() const override;
    std::optional<MemberValue> Member(std::string_view name) const override;
};

class FakeWebBrowser final : public IWebBrowser, public FakePane {
public:
    std::string location;
    bool Navigate(const std::string& url) override;
    std::vector<std::string> MemberNames() const override { return {"LocationURL"}; }
    std::optional<MemberValue> Member(std::string_view name) const override;
};

class FakeRichTextBox final : public IRichTextBox, public FakePane {
public:
    // Reads a file's text for LoadFile; empty result: the file cannot be read.
    std::function<std::optional<std::string>(const std::string& path)> reader;
    // Receives SaveFile's content; false: the file cannot be written.
    std::function<bool(const std::string& path, const std::string& content)> writer;
    std::string text;
    std::string loadedFile;

    bool LoadFile(const std::string& path) override;
    bool SaveFile(const std::string& path, RichTextFormat format) override;
    std::optional<std::string> Text() const override;
    bool SetText(const std::string& value) override;
    std::vector<std::string> MemberNames() const override { return {"Text", "FileName"}; }
    std::optional<MemberValue> Member(std::string_view name) const override;
};

class FakePdfControl final : public IPdfControl, public FakePane {
public:
    // Whether a file is a document the control opens; unset: every file.
    std::function<bool(const std::string& path)> accepts;
    std::string loadedFile;  // empty after a file it rejected
    bool LoadFile(const std::string& path) override;
    std::vector<std::string> MemberNames() const override { return {"src"}; }
    std::optional<MemberValue> Member(std::string_view name) const override;
};

class FakeFlashPlayer final : public IFlashPlayer, public FakePane {
public:
    std::string movie;
    std::optional<std::string> Movie() const override;
    bool SetMovie(const std::string& value) override;
    std::vector<std::string> MemberNames() const override { return {"Movie"}; }
    std::optional<MemberValue> Member(std::string_view name) const override;
};

class FakeGifControl final : public IGifControl, public FakePane {
public:
    // The natural size of an animation file; empty when it is none.
    std::function<std::optional<std::pair<int, int>>(const std::string& path)> sizer;
    std::string fileName;
    std::optional<std::pair<int, int>> extent;

    bool SetFileName(const std::string& path) override;
    std::optional<std::pair<int, int>> Extent() const override { return extent; }
    std::vector<std::string> MemberNames() const override { return {"FileName"}; }
    std::optional<MemberValue> Member(std::string_view name) const override;
};

class FakeDjVuControl final : public IDjVuControl, public FakePane {
public:
    std::string src;
    std::optional<std::string> SRC() const override;
    bool SetSRC(const std::string& value) override;
    std::vector<std::string> MemberNames() const override { return {"SRC"}; }
    std::optional<MemberValue> Member(std::string_view name) const override;
};

class FakeCommonDialog final : public ICommonDialog, public FakePane {
public:
    std::string fileName;
    std::string initDir;
    // What the next dialogs return: a file name, or empty for Cancel.
    // Unscripted dialogs are cancelled.
    std::deque<std::optional<std::string>> answers;

    std::string FileName() const override { return fileName; }
    void SetFileName(const std::string& value) override;
    std::string InitDir() const override { return initDir; }
    void SetInitDir(const std::string& value) override;
    bool ShowSave() override;
    std::vector<std::string> MemberNames() const override { return {"FileName", "InitDir"}; }
    std::optional<MemberValue> Member(std::string_view name) const override;
};

class FakeSocket final : public ISocket, public FakePane {
public:
    std::optional<std::int64_t> value = 0;
    std::optional<std::int64_t> NumericProperty9() const override;
    std::vector<std::string> MemberNames() const override { return {}; }
    std::optional<MemberValue> Member(std::string_view) const override { return std::nullopt; }
};

// One fake of each pane of the table, wired as a pane set.
struct FakePanes {
#define VIEWER_PANE_FAKE(name, progId, stem) Fake##stem name;
    VIEWER_PANE_TABLE(VIEWER_PANE_FAKE)
#undef VIEWER_PANE_FAKE

    PaneSet Set();
    FakePane& Of(PaneId id);
    // Lets the text pane load and save its files and the GIF pane size
    // itself through these services, as the real components do.
    void UseFiles(IFileSystem& fs, const ui::IPictureLoader& pictures);
    // The fake behind a pane's design name, or null.
    FakePane* ByName(std::string_view name);
};

// Makes fakes for the full-screen windows and keeps every one it made, so
// that a test or a script reads what a window's component was given, also
// after the window is gone.
class FakePaneMaker final : public IPaneMaker {
public:
    std::vector<std::shared_ptr<FakePdfControl>> pdfControls;
    std::vector<std::shared_ptr<FakeFlashPlayer>> flashPlayers;
    // Given to every PDF control made; see FakePdfControl::accepts.
    std::function<bool(const std::string& path)> pdfAccepts;
    bool refuse = false;  // no component can be created

    std::unique_ptr<IPdfControl> MakePdfControl() override;
    std::unique_ptr<IFlashPlayer> MakeFlashPlayer() override;
    // The fake behind a component this maker made, or null.
    FakePane* FakeOf(const void* component) const;

private:
    std::vector<std::pair<const void*, FakePane*>> made_;
};

}  // namespace platform::panes
PLATFORM_API_END
