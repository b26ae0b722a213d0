// Documents pushed into the recording plug-in, each beside its baseline in
// the same run:
//   LocalFile: a file (1 GiB by default, VELLORA_BENCH_FILE_BYTES to change)
//     streamed through the control's 4096-byte reads, against a bare
//     4096-byte read loop over the same cached file. Target: at most 1.10x.
//   Download: 100 MB (VELLORA_BENCH_DOWNLOAD_BYTES) from a server on
//     127.0.0.1 through the URL moniker into the plug-in, against a bare
//     libcurl transfer of the same file to memory. Target: at least 0.9x the
//     speed. The counter max_block_ms is the longest the control's thread
//     spent in one notification.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "control/host/DocumentStream.h"
#include "platform/net/ThreadTasks.h"
#include "tests/control/host/LocalHttpServer.h"
#include "tests/control/host/RecordingPluginAccess.h"

using namespace vellora;
using namespace testing_support;

namespace {

std::uint64_t BytesFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : fallback;
}

// The recording plug-in loaded and an instance created, once per process.
struct Plugin : IDocumentHost {
    Plugin() {
        ::setenv("VIEWER_DRIVES", "Z=/", 1);
        std::string registry = "/tmp/vellora-bench-registry-" + std::to_string(::getpid());
        ::setenv("VELLORA_REGISTRY", registry.c_str(), 1);
        library.Acquire();
        instance.mimeType = "image/vnd.djvu";
        instance.Create(library, {});
        recorder.Answer("quiet", "1");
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

Plugin& SharedPlugin() {
    static Plugin plugin;
    return plugin;
}

const std::string& BenchFile() {
    static std::string path = [] {
        std::string name = "/tmp/vellora-bench-document-" + std::to_string(::getpid());
        std::uint64_t size = BytesFromEnvironment("VELLORA_BENCH_FILE_BYTES", 1ull << 30);
        std::ofstream out(name, std::ios::binary);
        std::string block(1 << 20, '\x5A');
        for (std::uint64_t written = 0; written < size; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - written)));
        return name;
    }();
    return path;
}

void BM_LocalFile_BareReadLoop(benchmark::State& state) {
    const std::string& path = BenchFile();
    std::uint64_t total = 0;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY);
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
            benchmark::DoNotOptimize(buffer[0]);
            total += static_cast<std::uint64_t>(got);
        }
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

void BM_LocalFile_IntoPlugin(benchmark::State& state) {
    const std::string& path = BenchFile();
    Plugin& plugin = SharedPlugin();
    std::string url = "file:///Z:" + path;
    std::u16string address(url.begin(), url.end());
    std::uint64_t total = 0;
    for (auto _ : state) {
        plugin.recorder.Clear();
        plugin.recorder.Answer("quiet", "1");
        plugin.streams.Open(address);
        total += plugin.recorder.Written();
    }
    if (!plugin.failed.empty()) state.SkipWithError("the file could not be opened");
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

LocalHttpServer& Server() {
    static LocalHttpServer server;
    return server;
}

std::string DownloadUrl() {
    return Server().Url("/whole/" + std::to_string(BytesFromEnvironment("VELLORA_BENCH_DOWNLOAD_BYTES", 100000000)));
}

std::size_t AppendTo(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void BM_Download_BareCurlToMemory(benchmark::State& state) {
    std::string url = DownloadUrl();
    std::uint64_t total = 0;
    for (auto _ : state) {
        std::string body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendTo);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        total += body.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

void BM_Download_IntoPlugin(benchmark::State& state) {
    Plugin& plugin = SharedPlugin();
    std::string url = DownloadUrl();
    std::u16string address(url.begin(), url.end());
    std::uint64_t total = 0;
    double longest = 0;
    for (auto _ : state) {
        plugin.recorder.Clear();
        plugin.recorder.Answer("quiet", "1");
        plugin.streams.Open(address);
        const dataDownLoad& document = *plugin.streams.Documents().back();
        while (document.active) {
            platform::net::WaitThreadTasks(std::chrono::milliseconds(100));
            // Each task is one notification: the time the thread is held.
            for (;;) {
                auto start = std::chrono::steady_clock::now();
                if (platform::net::RunThreadTasks(1) == 0) break;
                double held =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                longest = std::max(longest, held);
            }
        }
        total += plugin.recorder.Written();
    }
    state.counters["max_block_ms"] = longest;
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

}  // namespace

BENCHMARK(BM_LocalFile_BareReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocalFile_IntoPlugin)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download_BareCurlToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download_IntoPlugin)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(BenchFile().c_str());
    return 0;
}
