// Documents pushed into the recording plug-in, each beside its baseline,
// the two run in alternation in one process and printed with their ratio:
//   a local file (1 GiB by default, VELLORA_BENCH_FILE_BYTES to change)
//     streamed through the control's 4096-byte reads, against a bare
//     4096-byte read loop over the same cached file. Goal: at most 1.10x;
//   a download of 100 MB (VELLORA_BENCH_DOWNLOAD_BYTES) from a server on
//     127.0.0.1 through the URL moniker into the plug-in, the notifications
//     delivered by this thread's message loop, against a bare libcurl
//     transfer of the same file to memory. Goal: at least 0.9x the speed,
//     that is at most 1.11x the time;
//   the longest the control's thread was held by one message of the
//     transfer (one notification) during the downloads, by the wall clock
//     and by the thread's processor time. Goal: at most 10 ms.
// BENCH_RUNS sets the number of paired runs (default 5).
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/SideBySide.h"
#include "control/host/DocumentStream.h"
#include "platform/window/Window.h"
#include "tests/control/host/LocalHttpServer.h"
#include "tests/control/host/RecordingPluginAccess.h"

using namespace vellora;
using namespace testing_support;

namespace {

std::uint64_t BytesFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : fallback;
}

// The recording plug-in loaded and an instance created.
struct Plugin : IDocumentHost {
    Plugin() {
        library.Acquire();
        instance.mimeType = "image/vnd.djvu";
        instance.Create(library, {});
        recorder.Answer("quiet", "1");
    }
    ~Plugin() {
        streams.Clear();
        instance.Destroy(library);
        library.Release(false, false);
    }
    void FailedToOpen(const std::string& path) override { failed = path; }
    void ReportError(const std::string&) override {}
    bool StartDownload(dataDownLoad& document, const std::u16string& address) override {
        return streams.StartDownload(document, address);
    }

    Recorder recorder{"full"};
    TestPluginEnvironment environment{BesidePlugin("full")};
    PluginLibrary library{environment};
    PluginInstance instance;
    DocumentStreams streams{library, instance, *this};
    std::string failed;
};

std::string MakeFile(std::uint64_t size) {
    std::string name = "/tmp/vellora-bench-document-" + std::to_string(::getpid());
    std::ofstream out(name, std::ios::binary);
    std::string block(1 << 20, '\x5A');
    for (std::uint64_t written = 0; written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - written)));
    return name;
}

std::uint64_t BareReadLoop(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    char buffer[4096];
    std::uint64_t total = 0;
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) total += static_cast<std::uint64_t>(got);
    ::close(fd);
    return total;
}

std::size_t AppendTo(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::uint64_t BareCurl(const std::string& url) {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body.size();
}

double ThreadCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The longest message of a download on the loop's thread: by the clock on
// the wall (what a user waits, preemption by other processes included) and
// by the thread's own processor time (the work the message does).
struct Longest {
    double wall = 0;
    double cpu = 0;
};

// Runs this thread's message loop until the document's download has ended,
// timing every message.
void LoopUntilEnded(const dataDownLoad& document, Longest* longest) {
    while (document.active) {
        platform::WaitForPostedMessage(100);
        platform::MSG message{};
        while (platform::PeekMessageA(&message, nullptr, 0, 0, platform::PM_REMOVE)) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuMilliseconds();
            platform::DispatchMessageA(&message);
            const double cpu = ThreadCpuMilliseconds() - cpuStart;
            const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest->wall = std::max(longest->wall, wall);
            longest->cpu = std::max(longest->cpu, cpu);
        }
    }
}

}  // namespace

int main() {
    ::setenv("VIEWER_DRIVES", "Z=/", 1);
    std::string registry = "/tmp/vellora-bench-registry-" + std::to_string(::getpid());
    ::setenv("VELLORA_REGISTRY", registry.c_str(), 1);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int runs = bench::EnvCount("BENCH_RUNS", 5);
    bench::PrintHeader();
    {
        Plugin plugin;
        if (!plugin.recorder.Loaded()) {
            std::fprintf(stderr, "the recording plug-in cannot be loaded\n");
            return 2;
        }

        const std::uint64_t fileBytes = BytesFromEnvironment("VELLORA_BENCH_FILE_BYTES", 1ull << 30);
        const std::string path = MakeFile(fileBytes);
        const std::string url = "file:///Z:" + path;
        const std::u16string address(url.begin(), url.end());
        std::uint64_t pushed = 0, read = 0;
        bench::Pair file = bench::SideBySide(
            runs,
            [&] {
                plugin.recorder.Clear();
                plugin.recorder.Answer("quiet", "1");
                plugin.streams.Open(address);
                pushed = plugin.recorder.Written();
            },
            [&] { read = BareReadLoop(path); });
        ::unlink(path.c_str());
        if (!plugin.failed.empty() || pushed != fileBytes || read != fileBytes)
            std::fprintf(stderr, "the file did not arrive whole: %llu pushed, %llu read of %llu\n",
                         static_cast<unsigned long long>(pushed), static_cast<unsigned long long>(read),
                         static_cast<unsigned long long>(fileBytes));
        bench::PrintRow("local file " + std::to_string(fileBytes >> 20) + " MiB into the plug-in / bare 4096 reads",
                        file, "<= 1.10");

        LocalHttpServer server;
        const std::uint64_t downloadBytes = BytesFromEnvironment("VELLORA_BENCH_DOWNLOAD_BYTES", 100000000);
        const std::string downloadUrl = server.Url("/whole/" + std::to_string(downloadBytes));
        const std::u16string downloadAddress(downloadUrl.begin(), downloadUrl.end());
        Longest longest;
        std::uint64_t delivered = 0, fetched = 0;
        bench::Pair download = bench::SideBySide(
            runs,
            [&] {
                plugin.recorder.Clear();
                plugin.recorder.Answer("quiet", "1");
                plugin.streams.Open(downloadAddress);
                LoopUntilEnded(*plugin.streams.Documents().back(), &longest);
                delivered = plugin.recorder.Written();
            },
            [&] { fetched = BareCurl(downloadUrl); });
        if (delivered != downloadBytes || fetched != downloadBytes)
            std::fprintf(stderr, "the download did not arrive whole: %llu delivered, %llu fetched of %llu\n",
                         static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(fetched),
                         static_cast<unsigned long long>(downloadBytes));
        bench::PrintRow("download " + std::to_string(downloadBytes / 1000000) + " MB into the plug-in / bare libcurl",
                        download, "<= 1.11 (speed >= 0.9x)");
        std::printf("%-58s %10s %10s %7.2f  %s\n", "download speed, ours / bare libcurl", "", "",
                    download.ours > 0 ? download.floor / download.ours : 0.0, ">= 0.90");
        std::printf("%-58s %10.2f %10s %7s  %s\n", "longest message of a download, wall clock", longest.wall, "", "",
                    "<= 10 ms");
        std::printf("%-58s %10.2f %10s %7s  %s\n", "longest message of a download, thread CPU time", longest.cpu, "", "",
                    "<= 10 ms");
    }
    ::unlink(registry.c_str());
    return 0;
}
