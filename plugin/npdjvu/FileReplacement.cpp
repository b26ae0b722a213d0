/*
 * Maps the control's Windows-style file names to host paths and writes a whole file through a
 * scratch file that replaces the target by rename only once every byte is written. On any failure
 * the scratch file is removed and the target is left as it was.
 */
#include "plugin/npdjvu/FileReplacement.h"

#include <cstdio>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "platform/fs/FileSystem.h"

namespace npdjvu {

std::optional<std::string> HostPathOf(const std::string& name) {
    // A name counts as Windows-style when it starts with a letter and a colon (a drive) or with
    // two backslashes (a network share).
    const bool drivePath = name.size() >= 2 && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':';
    const bool networkPath = name.size() >= 2 && name[0] == '\\' && name[1] == '\\';
    // Any other name, such as "/tmp/a.djvu", is already a host path and is kept as it is.
    if (!drivePath && !networkPath) return name;
    auto host = platform::FileSystem().ToHost(name);
    if (!host) return std::nullopt;
    return host->string();
}

std::optional<std::string> ReplaceFile(const std::string& path,
                                       const std::function<std::optional<std::string>(std::ostream&)>& write) {
    if (path.empty()) return "the file has no name";
    // The process id in the scratch name keeps two processes writing the same target from sharing
    // one scratch file.
    const std::string scratch = path + ".part" + std::to_string(::getpid());
    std::optional<std::string> error;
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot create " + path;
        error = write(out);
        // The flush makes a full disk show in the stream's state before the check.
        out.flush();
        if (!error && !out) error = "cannot write " + path + " (the disk may be full)";
    }
    // On POSIX, rename replaces an existing target in one step; errno supplies the reason text on
    // failure.
    if (!error && std::rename(scratch.c_str(), path.c_str()) != 0)
        error = "cannot replace " + path + ": " + std::generic_category().message(errno);
    // The scratch file is removed on every error, including one answered by `write` itself.
    if (error) std::remove(scratch.c_str());
    return error;
}

}  // namespace npdjvu
