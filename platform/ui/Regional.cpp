/*
 * Reads the host clock and takes the decimal separator from the locale the environment names.
 * Dates and times are formatted with fixed patterns, whatever the locale.
 */
#include "platform/ui/Regional.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <string_view>

namespace platform::ui {

LocalDateTime HostRegional::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Converts to the host's local time zone.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string HostRegional::DecimalSeparator() const {
    const char* name = nullptr;
    // LC_ALL wins over LC_NUMERIC, which wins over LANG; an empty value counts as unset.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0') break;
        name = nullptr;
    }
    std::string_view n = name ? name : "";
    // The C and POSIX locales do not count as regional settings, so the comma is kept.
    if (n.empty() || n == "C" || n == "POSIX" || n.starts_with("C.")) return ",";
    try {
        // std::locale throws for a name the host does not know, which falls back to the comma.
        std::locale host{std::string(n)};
        return std::string(1, std::use_facet<std::numpunct<char>>(host).decimal_point());
    } catch (const std::exception&) {
        return ",";
    }
}

std::string HostRegional::FormatDate(const LocalDateTime& t) const {
    char text[32];
    // Day 9 of month 3 gives "09.03.2026".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.day, t.month, t.year);
    return text;
}

std::string HostRegional::FormatTime(const LocalDateTime& t) const {
    char text[32];
    // The hour is not padded: "9:05:07".
    std::snprintf(text, sizeof text, "%d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

}  // namespace platform::ui
