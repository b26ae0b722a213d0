#pragma once
// The embedded components of the main window, listed once: the control's
// design name, the component's ProgID, and the stem of its interface
// (`IMediaPlayer`) and of its recording fake (`FakeMediaPlayer`). The pane
// set, the window's controls, the fakes, the front end's components and the
// scenario driver are all made from this list, so a new pane is one row here
// (with its interface in Panes.h and its fake in FakePanes.h).
//
// X(NAME, PROGID, STEM), in the order the window lists its controls.
#define VIEWER_PANE_TABLE(X)                                              \
    X(Gif, "GIF89LibCtl.Gif89a", GifControl)                              \
    X(Flash1, "ShockwaveFlashObjectsCtl.ShockwaveFlash", FlashPlayer)     \
    X(Web1, "SHDocVwCtl.WebBrowser", WebBrowser)                          \
    X(RTF1, "RichTextLib.RichTextBox", RichTextBox)                       \
    X(PDF1, "AcroPDFLibCtl.AcroPDF", PdfControl)                          \
    X(DjVu1, "VELLORALibCtl.DjVuCtl", DjVuControl)                        \
    X(MM1, "WMPLibCtl.WindowsMediaPlayer", MediaPlayer)                   \
    X(Win1, "MSWinsockLib.Winsock", Socket)                               \
    X(CD1, "MSComDlg.CommonDialog", CommonDialog)

#include "platform/PlatformApi.h"
#include <optional>
#include <string_view>

PLATFORM_API_BEGIN
namespace platform::panes {

enum class PaneId {
#define VIEWER_PANE_ID(name, progId, stem) name,
    VIEWER_PANE_TABLE(VIEWER_PANE_ID)
#undef VIEWER_PANE_ID
};

struct PaneInfo {
    PaneId id;
    std::string_view name;    // the control's design name
    std::string_view progId;  // the component it stands for
};

inline constexpr PaneInfo kPaneTable[] = {
#define VIEWER_PANE_INFO(name, progId, stem) {PaneId::name, #name, progId},
    VIEWER_PANE_TABLE(VIEWER_PANE_INFO)
#undef VIEWER_PANE_INFO
};

constexpr const PaneInfo& InfoOf(PaneId id) { return kPaneTable[static_cast<int>(id)]; }

// The pane a design name stands for; empty for any other name.
constexpr std::optional<PaneId> PaneByName(std::string_view name) {
    for (const PaneInfo& info : kPaneTable) {
        if (info.name == name) return info.id;
    }
    return std::nullopt;
}

}  // namespace platform::panes
PLATFORM_API_END
