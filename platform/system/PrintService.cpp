/*
 * Prints PDF files either by running a print program with its output captured, or by recording the
 * job in memory for tests. LpPrintService::PrintPdf builds the argument list and spawns the
 * program with both outputs on one pipe. It reads until the program closes the pipe or the timeout
 * runs out, then reaps the child and turns its exit status and first line of output into an error
 * text, where nullopt means the job was accepted. PrintService() hands out the installed service,
 * else a process-wide LpPrintService, and SetPrintService swaps the installed one atomically.
 */
#include "platform/system/PrintService.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The service is not owned here, so the object must outlive its installation. Null means the
// built-in LpPrintService is used.
std::atomic<IPrintService*> g_service{nullptr};

// The first line of what the program said, without trailing blanks.
std::string FirstLine(const std::string& text) {
    // For "lp: printer not found\r\nmore" this gives "lp: printer not found".
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> LpPrintService::PrintPdf(const std::string& printer, const std::string& pdfPath,
                                                    const std::string& title) {
    // Each argument is passed as it is, with no shell between: a printer
    // name or title cannot add options or commands.
    std::vector<std::string> args{program_};
    if (!printer.empty()) args.insert(args.end(), {"-d", printer});
    if (!title.empty()) args.insert(args.end(), {"-t", title});
    // "--" ends option parsing, so a PDF path that starts with '-' is still taken as a file.
    args.insert(args.end(), {"--", pdfPath});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // What the program says on either output is kept for the error text.
    int out[2];
    // O_CLOEXEC keeps the pipe out of the child, except where the dup2 actions below place the
    // write end on descriptors 1 and 2.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::string("cannot start the print service: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so the program cannot wait for input from the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        if (spawned == ENOENT) return "there is no print service on this system (" + program_ + " is missing)";
        return "cannot start " + program_ + ": " + std::strerror(spawned);
    }

    std::string said;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remaining time is recomputed on each round, so interrupted polls and many small
        // reads cannot stretch the total wait past timeoutMs_.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past 4096 bytes is read and dropped, which keeps the pipe drained so the program
        // does not block on a full pipe.
        if (said.size() < 4096) said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // A child that timed out is killed before waitpid, so the wait cannot hang. The wait reaps the
    // child in either case.
    if (timedOut) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return "the print service did not answer; the job was abandoned";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    const std::string reason = FirstLine(said);
    // Exit status 127 with nothing said is taken to mean the program is missing. If the program
    // printed a message, that message is reported instead.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && reason.empty())
        return "there is no print service on this system (" + program_ + " is missing)";
    return "the print service refused the job" + (reason.empty() ? std::string() : ": " + reason);
}

std::optional<std::string> FakePrintService::PrintPdf(const std::string& printer, const std::string& pdfPath,
                                                      const std::string& title) {
    // A set refusal is returned before the file is read, and no job is recorded.
    if (refusal) return refusal;
    std::ifstream in(pdfPath, std::ios::binary);
    if (!in) return "cannot read " + pdfPath;
    // The job keeps the file's bytes, read whole in binary mode, as well as its path.
    jobs.push_back(PrintJob{printer, title, pdfPath, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})});
    return std::nullopt;
}

IPrintService& PrintService() {
    // The built-in service is created on first use and kept for the life of the process. An
    // installed service takes precedence over it without replacing it.
    static LpPrintService lp;
    IPrintService* installed = g_service.load();
    return installed ? *installed : lp;
}

IPrintService* SetPrintService(IPrintService* service) { return g_service.exchange(service); }

}  // namespace platform
