#pragma once
// The components a main window embeds; a null one could not be created, and
// every step that needs it is skipped.

#include "platform/PlatformApi.h"
#include "platform/panes/Panes.h"

PLATFORM_API_BEGIN
namespace platform::panes {

struct PaneSet {
    IMediaPlayer* MM1 = nullptr;
    IWebBrowser* Web1 = nullptr;
    IRichTextBox* RTF1 = nullptr;
    IPdfControl* PDF1 = nullptr;
    IFlashPlayer* Flash1 = nullptr;
    IGifControl* Gif = nullptr;
    IDjVuControl* DjVu1 = nullptr;
    ICommonDialog* CD1 = nullptr;
    ISocket* Win1 = nullptr;
};

}  // namespace platform::panes
PLATFORM_API_END
