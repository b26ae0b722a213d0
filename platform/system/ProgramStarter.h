#pragma once
// Starting a program from a Windows command line, as a Windows program does
// with Shell or WinExec: the caller does not wait for it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

PLATFORM_API_BEGIN
namespace platform {

class IEnvironment;

// The window a started program first shows (the values Shell takes).
enum class WindowStyle : int {
    Hidden = 0,
    NormalFocus = 1,
    MinimizedFocus = 2,
    MaximizedFocus = 3,
    NormalNoFocus = 4,
    MinimizedNoFocus = 6,
};

struct StartResult {
    FsError error = FsError::None;   // FileNotFound for a missing program
    long processId = 0;              // the started process, when known
    explicit operator bool() const { return error == FsError::None; }
};

class IProgramStarter {
public:
    virtual ~IProgramStarter() = default;
    // Starts the program a command line names ("C:\Tools\run.exe arg",
    // "\"C:\Program Files\x.exe\" arg") and returns without waiting.
    virtual StartResult Start(std::string_view commandLine, WindowStyle style = WindowStyle::NormalFocus) = 0;
};

// Splits the arguments of a command line the way Windows programs do: blanks
// separate, double quotes group, 2n backslashes before a quote give n and
// the quote counts, 2n+1 give n and a literal quote.
std::vector<std::string> SplitWindowsArguments(std::string_view text);

// Starts host processes, detached in a session of their own, with no
// standard input.
//
// The program is the first word of the command line, or the quoted text
// there; an unquoted program whose path holds blanks is found as Windows
// finds it, by trying ever longer runs of words until one names a file (with
// ".exe" added when it has no extension). Then:
//   - "explorer.exe", wherever it lies, is the shell: the rest of the line is
//     one path (surrounding quotes dropped) or a web address, opened on the
//     host with the desktop's opener (DesktopOpener.h);
//   - a file the host may run (execute permission) runs with the rest of
//     the line split into arguments; Windows paths among them are left as
//     they are;
//   - a ".exe", ".com", ".bat" or ".cmd" file without execute permission runs
//     under wine when wine is installed;
//   - anything else is refused with AccessDenied.
// A program or path that does not exist gives FileNotFound, an empty line
// PathNotFound.
class HostProgramStarter final : public IProgramStarter {
public:
    explicit HostProgramStarter(const IFileSystem& fileSystem);

    StartResult Start(std::string_view commandLine, WindowStyle style = WindowStyle::NormalFocus) override;

    // The host command a command line becomes, without starting it.
    struct HostCommand {
        std::vector<std::string> argv;    // argv[0] a host path or a program found on PATH
        FsError error = FsError::None;
    };
    HostCommand Translate(std::string_view commandLine) const;

private:
    const IFileSystem& fileSystem_;
};

// Records every start and answers as scripted.
class FakeProgramStarter final : public IProgramStarter {
public:
    struct Call {
        std::string commandLine;
        WindowStyle style;
    };

    StartResult Start(std::string_view commandLine, WindowStyle style = WindowStyle::NormalFocus) override;

    std::vector<Call> calls;
    // Answers for the next calls, oldest first; when none is left a start
    // succeeds with the next process number.
    std::vector<StartResult> results;

private:
    long nextProcessId_ = 1000;
};

}  // namespace platform
PLATFORM_API_END
