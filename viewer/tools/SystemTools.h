#pragma once
// The texts of the system tools, and the two that are built from the clock
// and from the running system.

#include "platform/system/SystemVersion.h"
#include "platform/ui/Regional.h"

#include <string>
#include <string_view>

namespace viewer {

inline constexpr std::string_view kScreenshotFolder = "C:\\Temp\\Screens";
inline constexpr std::string_view kScreenshotPrompt = "Куда сохранить снимок?";
inline constexpr std::string_view kScreenshotTitle = "Сохранение";
inline constexpr std::string_view kPathNotFound = "Путь не найден!";
inline constexpr std::string_view kRebootRefused = "Компьютер перезагрузить не удается";
inline constexpr std::string_view kVersionPrefix = "Версия Windows: ";

// "C:\Temp\Screens\ScreenShot" + the short date + "_" + hour "." minute "."
// second (no leading zeros) + ".bmp", read from the clock now.
std::string DefaultScreenshotName(const platform::ui::IRegional& regional);

// "Версия Windows: 6.1.0 Debian GNU/Linux 12 (bookworm)": major, minor and
// build joined by full stops, a blank, then the system's name.
std::string VersionMessage(const platform::SystemVersion& version);

}  // namespace viewer
