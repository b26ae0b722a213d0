#pragma once
// Writes a whole file so that a failure half way never leaves a damaged
// file behind: the bytes go to a scratch file beside the target, which
// replaces the target only once every byte is written.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace npdjvu {

// The host file a file name of the control means. The control names files
// by Windows paths ("C:\out\book.djvu", "\\server\share\x.pdf"), found
// through the platform's drive map; nothing when no drive holds the path.
// Any other name is a host path already and is kept.
std::optional<std::string> HostPathOf(const std::string& name);

// `write` puts the content into the stream and answers an error text, or
// nothing when it succeeded. Answers the error, if any, of writing or
// replacing.
std::optional<std::string> ReplaceFile(const std::string& path,
                                       const std::function<std::optional<std::string>(std::ostream&)>& write);

}  // namespace npdjvu
