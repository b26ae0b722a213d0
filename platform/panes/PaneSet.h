#pragma once
// The components a main window embeds; a null one could not be created, and
// every step that needs it is skipped.

#include "platform/panes/PaneTable.h"
#include "platform/PlatformApi.h"
#include "platform/panes/Panes.h"

PLATFORM_API_BEGIN
namespace platform::panes {

struct PaneSet {
#define VIEWER_PANE_POINTER(name, progId, stem) I##stem* name = nullptr;
    VIEWER_PANE_TABLE(VIEWER_PANE_POINTER)
#undef VIEWER_PANE_POINTER
};

}  // namespace platform::panes
PLATFORM_API_END
