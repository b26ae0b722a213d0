/*
 * Turns a Windows command line into a host argv and starts it without waiting. Translate picks the
 * program: the quoted text, or the first run of words that names a file through the IFileSystem.
 * It sends explorer to the desktop opener, runs files with execute permission directly and
 * .exe/.com/.bat/.cmd files without it under wine, and splits the rest with SplitWindowsArguments.
 * Start hands that argv to SpawnDetached, which forks twice so the program is never our child,
 * then maps errno to an FsError. FakeProgramStarter records each call and replays scripted results
 * in order.
 */
#include "platform/system/ProgramStarter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kernel/WindowsPathRules.h"
#include "platform/fs/HostFileSystem.h"
#include "platform/fs/WindowsPath.h"
#include "platform/system/DesktopOpener.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are trimmed; other whitespace stays part of the text.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The text after the last dot of the name part, case-folded so that comparisons with "exe" also
// match "RUN.EXE"; a dot in a folder name does not count.
std::string Extension(std::string_view windowsPath) {
    const std::string_view name = kernel::SplitWindowsPath(windowsPath).name;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return FoldCase(name.substr(dot + 1));
}

std::string FileName(std::string_view windowsPath) { return std::string(kernel::SplitWindowsPath(windowsPath).name); }

// Starts argv in a new session through an intermediate child that exits at
// once, so no zombie is left and the program outlives us. The intermediate
// child reports the program's process id on one pipe; the program reports
// on another why exec failed, and that pipe closes unread when exec works.
// Returns the process id, or -1 with errno set.
long SpawnDetached(const std::vector<std::string>& argv) {
    int pidPipe[2];
    int errorPipe[2];
    // O_CLOEXEC keeps both pipes out of the started program, so a successful exec closes the error
    // pipe's write end and the parent reads end-of-file.
    if (::pipe2(pidPipe, O_CLOEXEC) != 0) return -1;
    // The first pipe is closed, but errno is kept from the failed pipe2 rather than from the close
    // calls.
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        const int saved = errno;
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        errno = saved;
        return -1;
    }
    // The pointer array is built before fork so the child needs no allocation.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe after fork from here on.
        ::setsid();
        // This branch runs in the intermediate child both when the second fork worked and when it
        // failed (-1); either way it reports the value and exits.
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            const long pid = grandchild;  // -1 when the second fork failed
            (void)!::write(pidPipe[1], &pid, sizeof pid);
            ::_exit(0);
        }
        // Only standard input is replaced; standard output and error stay inherited.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        ::execv(args[0], args.data());
        // errno is taken right after execv fails, before anything can change it; the exit code 127
        // is never read here.
        const int error = errno;
        (void)!::write(errorPipe[1], &error, sizeof error);
        ::_exit(127);
    }
    // Taken before the close calls can change errno; it matters only when fork returned -1.
    const int forkError = errno;
    ::close(pidPipe[1]);
    ::close(errorPipe[1]);
    long pid = -1;
    int error = forkError;
    if (child > 0) {
        int status = 0;
        // Reaping the intermediate child, which exits right after writing, leaves no zombie.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        ssize_t got;
        do got = ::read(pidPipe[0], &pid, sizeof pid); while (got < 0 && errno == EINTR);
        // A short read, e.g. a child that died before writing, counts as no process id.
        if (got != static_cast<ssize_t>(sizeof pid)) pid = -1;
        // EAGAIN stands for a second fork that failed or reported nothing; an exec error read
        // below replaces it.
        error = EAGAIN;
        if (pid > 0) {
            int execError = 0;
            // Blocks until the program has either exec'd (the write end closes and read returns 0)
            // or written its exec errno; only a full int counts as a failure.
            do got = ::read(errorPipe[0], &execError, sizeof execError); while (got < 0 && errno == EINTR);
            if (got == static_cast<ssize_t>(sizeof execError)) {
                pid = -1;
                error = execError;
            }
        }
    }
    ::close(pidPipe[0]);
    ::close(errorPipe[0]);
    // errno is set last because the close calls above may overwrite it.
    if (pid < 0) errno = error;
    return pid;
}

}  // namespace

std::vector<std::string> SplitWindowsArguments(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < text.size() && (quoted || !IsBlank(text[i]))) {
            if (text[i] == '\\') {
                std::size_t count = 0;
                // The whole run of backslashes is counted first, since its meaning depends on
                // whether a quote follows.
                while (i < text.size() && text[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < text.size() && text[i] == '"') {
                    // Example: three backslashes then a quote give one backslash and a literal
                    // quote; two give one backslash and leave the quote to toggle grouping.
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    // Backslashes not before a quote stay as they are, so C:\dir\x passes
                    // unchanged.
                    arg.append(count, '\\');
                }
            } else if (text[i] == '"') {
                // A doubled quote inside quotes is a literal quote.
                if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += text[i++];
            }
        }
        // An argument of just "" still yields an empty string.
        out.push_back(std::move(arg));
    }
    return out;
}

HostProgramStarter::HostProgramStarter(const IFileSystem& fileSystem) : fileSystem_(fileSystem) {}

HostProgramStarter::HostCommand HostProgramStarter::Translate(std::string_view commandLine) const {
    HostCommand command;
    const std::string_view line = TrimBlanks(commandLine);
    // A line of only blanks is also PathNotFound.
    if (line.empty()) {
        command.error = FsError::PathNotFound;
        return command;
    }
    std::string program;
    std::string_view rest;
    if (line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        // Without a closing quote, everything after the opening quote is the program and no
        // arguments remain.
        program = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        // The rest starts right after the closing quote, so "x.exe"arg leaves arg as an argument.
        rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
    } else {
        // Ever longer runs of words, as Windows tries "C:\Program",
        // "C:\Program Files\Tool", ... for an unquoted path.
        std::size_t end = 0;
        // The first word is kept for when no run names a file; the existence check below then
        // gives FileNotFound.
        std::string first;
        while (true) {
            end = line.find_first_of(" \t", end);
            const std::string candidate(line.substr(0, end));
            if (first.empty()) first = candidate;
            const bool noExtension = Extension(candidate).empty();
            // ".exe" is tried only for a candidate that has no extension.
            if (fileSystem_.FileExists(candidate) || (noExtension && fileSystem_.FileExists(candidate + ".exe"))) {
                program = candidate;
                // The rest keeps its leading blank; SplitWindowsArguments skips it.
                rest = end == std::string_view::npos ? std::string_view() : line.substr(end);
                break;
            }
            // Example: C:\Program Files\x.exe a tries C:\Program, then C:\Program Files\x.exe,
            // which exists, leaving " a".
            if (end == std::string_view::npos) {
                program = first;
                rest = line.substr(first.size());
                break;
            }
            ++end;
        }
    }
    // Matched on the file name alone, case-insensitively, so any folder's explorer counts.
    if (EqualsIgnoreCase(FileName(program), "explorer.exe") || EqualsIgnoreCase(FileName(program), "explorer")) {
        std::string_view target = TrimBlanks(rest);
        // One pair of surrounding quotes is dropped; the target is not split into arguments.
        if (target.size() >= 2 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
        std::string argument;
        if (target.empty()) {
            // An empty target opens the host folder for C:\, or / when that drive has no host
            // mapping.
            argument = fileSystem_.ToHost("C:\\").value_or(std::filesystem::path("/")).string();
        } else if (target.find("://") != std::string_view::npos) {
            argument = std::string(target);
        } else {
            const std::string path(target);
            if (!fileSystem_.FileExists(path) && !fileSystem_.FolderExists(path)) {
                command.error = FsError::FileNotFound;
                return command;
            }
            argument = fileSystem_.ToHost(path)->string();
        }
        command.argv = DesktopOpenerCommand(argument);
        // An empty argv from DesktopOpenerCommand is reported as FileNotFound.
        if (command.argv.empty()) command.error = FsError::FileNotFound;
        return command;
    }
    // ".exe" is added only when the bare name does not exist, so an existing extensionless file
    // wins.
    if (Extension(program).empty() && !fileSystem_.FileExists(program) && fileSystem_.FileExists(program + ".exe"))
        program += ".exe";
    if (!fileSystem_.FileExists(program)) {
        // A folder named as the program gives AccessDenied rather than FileNotFound.
        command.error = fileSystem_.FolderExists(program) ? FsError::AccessDenied : FsError::FileNotFound;
        return command;
    }
    const std::string host = fileSystem_.ToHost(program)->string();
    std::vector<std::string> args = SplitWindowsArguments(rest);
    // Any file the host lets us execute runs directly, whatever its extension.
    if (::access(host.c_str(), X_OK) == 0) {
        command.argv.push_back(host);
    } else {
        const std::string extension = Extension(program);
        const bool windowsProgram = extension == "exe" || extension == "com";
        const bool batch = extension == "bat" || extension == "cmd";
        // Wine is looked up on PATH only for these four extensions; every other file is refused.
        const auto wine = (windowsProgram || batch) ? FindOnPath("wine") : std::nullopt;
        if (!wine) {
            command.error = FsError::AccessDenied;
            return command;
        }
        command.argv.push_back(*wine);
        if (batch) {
            // Batch files run as wine cmd /c followed by the file's host path.
            command.argv.push_back("cmd");
            command.argv.push_back("/c");
        }
        command.argv.push_back(host);
    }
    // Arguments follow the program unchanged; Windows paths among them are not translated.
    for (auto& a : args) command.argv.push_back(std::move(a));
    return command;
}

StartResult HostProgramStarter::Start(std::string_view commandLine, WindowStyle) {
    // The host's window manager decides how a window first shows; the style
    // is accepted for the interface's sake.
    const HostCommand command = Translate(commandLine);
    // Translation errors are returned before anything is spawned, with process id 0.
    if (command.error != FsError::None) return StartResult{command.error, 0};
    const long pid = SpawnDetached(command.argv);
    if (pid < 0) {
        const FsError error = FsErrorFromErrno(errno);
        // An errno that maps to None becomes Other, so a failed spawn never reads as success.
        return StartResult{error == FsError::None ? FsError::Other : error, 0};
    }
    return StartResult{FsError::None, pid};
}

StartResult FakeProgramStarter::Start(std::string_view commandLine, WindowStyle style) {
    // The call is recorded even when a scripted result answers it.
    calls.push_back(Call{std::string(commandLine), style});
    if (!results.empty()) {
        StartResult result = results.front();
        results.erase(results.begin());
        return result;
    }
    // Without scripted results the ids run 1000, 1001, and so on.
    return StartResult{FsError::None, nextProcessId_++};
}

}  // namespace platform
