#pragma once
// A small player of Windows metafiles (WMF), which Qt does not draw: the
// records real files use (window origin and extent, pens, brushes, lines,
// rectangles, ellipses, polygons, text) drawn with QPainter; text only
// where a QGuiApplication exists. A parser of
// outside data: any bytes give a picture or a null image, never a crash.

#include "platform/PlatformApi.h"

#include <QImage>

#include <string_view>

PLATFORM_API_BEGIN
namespace platform::ui {

// The metafile drawn at `width` × `height` pixels on white; a null image
// when the bytes are no metafile or the size is not positive.
QImage RenderWmf(std::string_view bytes, int width, int height);

}  // namespace platform::ui
PLATFORM_API_END
