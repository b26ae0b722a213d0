// The folder and file lists opening a folder of many files (100,000 by
// default, BENCH_FILES to change), beside the floor: reading the folder's
// names with readdir. Headless: the lists of the form model over the host
// file system, wired as the main window wires them (a folder change points
// the file list at the new folder).

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/SideBySide.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/FolderReading.h"
#include "platform/fs/HostFileSystem.h"

namespace fs = std::filesystem;

namespace {

void MakeFiles(const fs::path& folder, int count) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Photo %06d.jpg", (i * 7919) % count);
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    for (int i = 0; i < 20; ++i) fs::create_directories(folder / ("Folder " + std::to_string(i)));
}

std::vector<std::string> ReaddirNames(const fs::path& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

}  // namespace

int main() {
    const int count = bench::EnvCount("BENCH_FILES", 100000);
    const int runs = bench::EnvCount("BENCH_RUNS", 7);
    const fs::path root = fs::temp_directory_path() / ("folder-bench-" + std::to_string(::getpid()));
    std::printf("making %d files in %s\n", count, root.c_str());
    MakeFiles(root / "big", count);
    MakeFiles(root / "small", 6);

    platform::HostFileSystem host({platform::DriveEntry{'C', root, ""}});
    platform::forms::DirListBox dir("Dir1", host);
    platform::forms::FileListBox files("File1", host);
    dir.OnChange = [&] { files.SetPath(dir.Path()); };
    std::size_t sink = 0;

    bench::PrintHeader();
    const auto floor = [&] { sink += ReaddirNames(root / "big").size(); };
    // Medians of paired runs of `ours` (after `setUp`) and the floor, on the
    // clock and in CPU time.
    struct Rows {
        std::vector<double> ours, floor, oursCpu, floorCpu;
    };
    const auto pairs = [&](const std::function<void()>& setUp, const std::function<void()>& work) {
        Rows rows;
        setUp();
        work();
        floor();
        for (int i = 0; i < runs; ++i) {
            setUp();
            double cpu = 0;
            rows.ours.push_back(bench::Milliseconds([&] { cpu = bench::CpuMilliseconds(work); }));
            rows.oursCpu.push_back(cpu);
            rows.floor.push_back(bench::Milliseconds([&] { cpu = bench::CpuMilliseconds(floor); }));
            rows.floorCpu.push_back(cpu);
        }
        return rows;
    };
    const auto print = [](const std::string& what, const Rows& rows, const std::string& goal) {
        bench::PrintRow(what, {bench::Median(rows.ours), bench::Median(rows.floor)}, goal);
        bench::PrintRow("  in CPU time", {bench::Median(rows.oursCpu), bench::Median(rows.floorCpu)}, goal);
    };

    // Each run starts on a small folder and times the change to the big one.
    dir.SetPath("C:\\big");
    const Rows change = pairs([&] { dir.SetPath("C:\\small"); }, [&] { dir.SetPath("C:\\big"); });
    print("folder change to " + std::to_string(count) + " files (lists)", change, "<= 2x");
    if (files.ListCount() != count) std::printf("!! the file list holds %d files\n", files.ListCount());

    // The start-up's restore: folder, then the remembered file as the
    // pattern and the first line selected, then every file again.
    const Rows restore = pairs([&] { dir.SetPath("C:\\small"); }, [&] {
        // As the main window's restore does it: one reading for the whole.
        platform::forms::FolderReadingScope oneReading;
        dir.SetPath("C:\\big");
        files.SetFileName("Photo 000001.jpg");
        files.SetListIndex(0);
        files.SetPattern("*");
    });
    print("start-up restore in " + std::to_string(count) + " files (lists)", restore, "<= 2x");

    // The host file system's listing on its own.
    const auto none = [] {};
    print("file system List of " + std::to_string(count) + " files",
          pairs(none, [&] { sink += host.List("C:\\big").size(); }), "");
    print("file system ListWithoutLengths of " + std::to_string(count) + " files",
          pairs(none, [&] { sink += host.ListWithoutLengths("C:\\big").size(); }), "");

    std::error_code ec;
    fs::remove_all(root, ec);
    return sink == 0 ? 1 : 0;
}
