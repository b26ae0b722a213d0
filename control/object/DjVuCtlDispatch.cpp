#include "control/object/IDjVuCtl.h"

namespace vellora {

using platform::DispProperty;
using platform::DispReadOnly;

namespace {

#define RW(name, id) DispProperty<&IDjVuCtl::get_##name, &IDjVuCtl::put_##name>(u## #name, id)

const platform::DispatchMember kMembers[] = {
    RW(SRC, 1),
    RW(Flags, 2),
    RW(Align, 3),
    RW(Cache, 4),
    RW(Frame, 5),
    RW(Highlight, 6),
    RW(Keyboard, 8),
    RW(Links, 9),
    RW(Logo, 10),
    RW(Menu, 11),
    RW(Mode, 12),
    RW(Page, 13),
    RW(Passive, 14),
    RW(ScrollBars, 15),
    RW(Rotate, 16),
    RW(Thumbnails, 17),
    RW(Toolbar, 18),
    RW(VAlign, 19),
    RW(Zoom, 20),
    RW(noMenu, 21),
    RW(noScrollBars, 22),
    RW(noToolbar, 23),
    RW(NavPane, 24),
    RW(MouseMode, 25),
    RW(HAlign, 34),
    RW(DisplayGamma, 35),
    RW(PrintGamma, 36),
    RW(PrintMatchScreen, 37),
    RW(PrintHighQuality, 38),
    RW(MagSize, 39),
    RW(MagZoom, 40),
    RW(ZoomFast, 41),
    RW(HyperlinkSimpleBorder, 42),
    RW(HyperlinkShowAllKey, 43),
    RW(ThumbnailFast, 44),
    RW(ThumbnailSmart, 45),
    RW(MaxCacheSize, 46),
    RW(HelpURL, 47),
    RW(PostError, 48),
    RW(LogoImage, 77),
    RW(DisplayMode, 79),
    RW(ShowPosition, 81),
    DispReadOnly<&IDjVuCtl::get_PageText>(u"PageText", 82),
    DispReadOnly<&IDjVuCtl::get_SelectedText>(u"SelectedText", 83),
    RW(Layout, 84),
    RW(Prefetch, 85),
    RW(UserId, 87),
    RW(Password, 88),
};

#undef RW

}  // namespace

platform::DispatchTable DjVuCtlDispatchTable() { return kMembers; }

}  // namespace vellora
