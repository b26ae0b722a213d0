#pragma once
// Drawing a picture file scaled into a bitmap of a given size and saving
// the bitmap as a Windows bitmap file (BMP), as a drawing box does with its
// persistent drawing. Files are named by their Windows paths and go through
// the file system.

#include <string>
#include <string_view>

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

PLATFORM_API_BEGIN
namespace platform::ui {

// A picture drawn into a canvas: the source file stretched to the rectangle.
struct PaintedPicture {
    std::string source;  // Windows path of the picture file
    int left = 0, top = 0, width = 0, height = 0;
};

// The largest canvas drawn or saved, so that a typed size cannot ask for
// gigabytes of memory or disk.
inline constexpr int kLargestCanvasSide = 16384;
inline constexpr long long kLargestCanvasPixels = 64LL * 1024 * 1024;

class IPictureDrawing {
public:
    virtual ~IPictureDrawing() = default;
    // Saves a canvas of width x height pixels (white where nothing is drawn)
    // holding `painting` as a 24-bit BMP at `target`, whatever its ending.
    // Fails with InvalidName for an empty canvas or one beyond the limits
    // above, FileNotFound when the source is no picture the drawing reads,
    // and with the file system's error when the file cannot be written.
    virtual FsStatus SaveBmp(const PaintedPicture& painting, int width, int height, std::string_view target) = 0;
};

}  // namespace platform::ui
PLATFORM_API_END
