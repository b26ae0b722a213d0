#pragma once
// The picture loader: tells whether a file is a picture it can show and how
// large the picture is. The pixels themselves are the front end's business.
// Files are named by their Windows paths and read through the file system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform::ui {

struct PictureProbe {
    std::string format;  // "bmp", "jpeg", "gif", "png", "wmf", ...
    int width = 0;       // natural size in screen pixels
    int height = 0;
};

class IPictureLoader {
public:
    virtual ~IPictureLoader() = default;
    // Empty when the file is missing, unreadable or not a picture.
    virtual std::optional<PictureProbe> Probe(std::string_view windowsPath) const = 0;
    // A picture held in memory; empty when the bytes are not one.
    virtual std::optional<PictureProbe> ProbeBytes(std::string_view bytes) const = 0;
};

// Natural size of a Windows metafile at 96 pixels an inch. With a placeable
// header: the bounding box in the header's units per inch. Without one: the
// window extent the metafile sets first. Empty for anything else.
std::optional<PictureProbe> ProbeWmf(std::string_view bytes);

}  // namespace platform::ui
PLATFORM_API_END
