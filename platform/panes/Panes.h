#pragma once
// The embedded components of the viewer's panes, each reduced to the members
// the viewer uses. A call that fails returns false (or an empty value) and
// the caller goes on with its next step.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform::panes {

// The media player (WMPLibCtl.WindowsMediaPlayer). A URL starts playback at
// once; "" stops it and lets go of the file.
//
// The status texts it reports, as a Russian-language system shows them.
// "Остановлено" means a track was loaded and has run out or been stopped
// (position 0), which is what moves the playlist on; a player with nothing
// loaded, before the first URL or after "", is "Готово", so that stopping
// the music does not start the next track.
inline constexpr std::string_view kPlayerReady = "Готово";
inline constexpr std::string_view kPlayerOpening = "Открытие мультимедиа";
inline constexpr std::string_view kPlayerPlaying = "Воспроизведение";
inline constexpr std::string_view kPlayerPaused = "Приостановлено";
inline constexpr std::string_view kPlayerStopped = "Остановлено";

class IMediaPlayerEvents {
public:
    virtual ~IMediaPlayerEvents() = default;
    virtual void DoubleClick(int button, int shiftState, int x, int y) = 0;
};

class IMediaPlayer {
public:
    virtual ~IMediaPlayer() = default;
    virtual bool SetURL(const std::string& url) = 0;                  // URL
    virtual bool Stop() = 0;                                          // controls.stop()
    // Holds a playing track where it is; nothing loaded, nothing to hold.
    virtual bool Pause() = 0;                                         // controls.pause()
    virtual std::optional<double> CurrentPosition() const = 0;        // controls.currentPosition, seconds
    virtual std::optional<std::string> Status() const = 0;            // status
    virtual std::optional<std::int32_t> Volume() const = 0;           // settings.volume
    virtual bool SetVolume(std::int32_t volume) = 0;
    virtual std::optional<std::string> CurrentMediaName() const = 0;  // currentMedia.name
    virtual std::optional<std::int32_t> BitRate() const = 0;          // network.bitRate, bits per second
    virtual std::optional<bool> FullScreen() const = 0;               // fullScreen
    virtual bool SetFullScreen(bool fullScreen) = 0;
    // Where DoubleClick goes; null for nowhere.
    virtual void SetEventSink(IMediaPlayerEvents* sink) = 0;
};

// The web browser (SHDocVwCtl.WebBrowser).
class IWebBrowser {
public:
    virtual ~IWebBrowser() = default;
    virtual bool Navigate(const std::string& url) = 0;
};

// The rich text box (RichTextLib.RichTextBox): rich text files formatted,
// any other file as plain text.
enum class RichTextFormat { Rtf = 0, Text = 1 };

class IRichTextBox {
public:
    virtual ~IRichTextBox() = default;
    virtual bool LoadFile(const std::string& path) = 0;  // default file type
    virtual bool SaveFile(const std::string& path, RichTextFormat format) = 0;
    virtual std::optional<std::string> Text() const = 0;
    virtual bool SetText(const std::string& text) = 0;
};

// The PDF document control (AcroPDFLibCtl.AcroPDF).
class IPdfControl {
public:
    virtual ~IPdfControl() = default;
    virtual bool LoadFile(const std::string& path) = 0;
};

// The Flash player (ShockwaveFlashObjectsCtl.ShockwaveFlash). A Movie of "0"
// unloads the movie.
class IFlashPlayer {
public:
    virtual ~IFlashPlayer() = default;
    virtual std::optional<std::string> Movie() const = 0;
    virtual bool SetMovie(const std::string& movie) = 0;
};

// The animated GIF control (GIF89LibCtl.Gif89a). It sizes itself to the
// animation it loads.
class IGifControl {
public:
    virtual ~IGifControl() = default;
    virtual bool SetFileName(const std::string& path) = 0;  // dispatch id 9
    // The control's extent after loading, in pixels; empty when unknown.
    virtual std::optional<std::pair<int, int>> Extent() const = 0;
};

// The DjVu document control (VELLORALibCtl.DjVuCtl).
class IDjVuControl {
public:
    virtual ~IDjVuControl() = default;
    virtual std::optional<std::string> SRC() const = 0;
    virtual bool SetSRC(const std::string& src) = 0;
};

// The common dialog (MSComDlg.CommonDialog): its Save As dialog.
class ICommonDialog {
public:
    virtual ~ICommonDialog() = default;
    virtual std::string FileName() const = 0;
    virtual void SetFileName(const std::string& fileName) = 0;
    virtual std::string InitDir() const = 0;
    virtual void SetInitDir(const std::string& folder) = 0;
    // Modal; false when cancelled or failed (FileName then unchanged).
    virtual bool ShowSave() = 0;
};

// The datagram socket (MSWinsockLib.Winsock) that nothing connects; the
// viewer reads one numeric property of it (dispatch id 9) each status tick.
class ISocket {
public:
    virtual ~ISocket() = default;
    virtual std::optional<std::int64_t> NumericProperty9() const = 0;
};

}  // namespace platform::panes
PLATFORM_API_END
