/*
 * Finds the host's desktop opener by searching PATH for xdg-open, then gio, and builds the
 * argument list that opens a target with it.
 */
#include "platform/system/DesktopOpener.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace platform {

std::optional<std::string> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // Without PATH, a fixed list of standard folders is searched. Empty entries are skipped, and
    // the first executable candidate wins: with PATH "/usr/bin:/bin", /usr/bin/xdg-open is tried
    // before /bin/xdg-open.
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) {
            const std::string candidate = std::string(folder) + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

std::vector<std::string> DesktopOpenerCommand(const std::string& target) {
    // The first element is the program's full path, followed by its arguments, so the list can be
    // run without a shell.
    if (std::optional<std::string> xdg = FindOnPath("xdg-open")) return {*xdg, target};
    if (std::optional<std::string> gio = FindOnPath("gio")) return {*gio, "open", target};
    return {};
}

}  // namespace platform
