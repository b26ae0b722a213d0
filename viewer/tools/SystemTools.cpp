#include "viewer/tools/SystemTools.h"

namespace viewer {

std::string DefaultScreenshotName(const platform::ui::IRegional& regional) {
    const platform::ui::LocalDateTime now = regional.Now();
    return std::string(kScreenshotFolder) + "\\ScreenShot" + regional.FormatDate(now) + "_" +
           std::to_string(now.hour) + "." + std::to_string(now.minute) + "." + std::to_string(now.second) + ".bmp";
}

std::string VersionMessage(const platform::SystemVersion& version) {
    // The build number gets a separator of its own, so that 6.1 build 10
    // does not read as 6.110.
    return std::string(kVersionPrefix) + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.build) + " " + version.name;
}

}  // namespace viewer
