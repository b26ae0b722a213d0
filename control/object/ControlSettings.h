#pragma once
// What a control object keeps for each of its settings. The property table
// (DjVuCtlProperties.h) names, for every property, which of these it reads
// and writes.

#include <cstdint>
#include <optional>
#include <string>

namespace vellora {

using Text = std::optional<std::u16string>;   // absent, or a text

struct ControlSettings {
    Text address;
    std::uint8_t menuFlag = 1;
    std::uint8_t scrollBarsFlag = 1;
    std::uint8_t cacheFlag = 0;
    std::uint8_t frameFlag = 1;
    std::uint8_t keyboardFlag = 1;
    std::uint8_t linksFlag = 1;
    std::uint8_t logoFlag = 1;
    std::uint8_t postErrorFlag = 1;
    Text hAlign, highlight, mode, page, passive, rotate, thumbnails, menu, toolbar, vAlign, zoom, flags, navPane,
        mouseMode, showPosition, backForward, layout, prefetch, userId, password, hyperlinkShowAllKey, helpUrl,
        logoImage, lastError;
    std::int16_t magSize = 0;
    std::int16_t magZoom = 0;
    double displayGamma = 0;
    double printGamma = 0;
    std::uint8_t printMatchScreen = 0;
    std::uint8_t printHighQuality = 0;
    std::uint8_t zoomFast = 0;
    std::uint8_t hyperlinkSimpleBorder = 0;
    std::uint8_t thumbnailFast = 0;
    std::uint8_t thumbnailSmart = 0;
    std::int32_t maxCacheSize = 0;
    bool credentialsSupplied = false;
};

}  // namespace vellora
