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
    // Each run starts on a small folder and times the change to the big one.
    std::vector<double> ours, base;
    dir.SetPath("C:\\big");
    floor();
    for (int i = 0; i < runs; ++i) {
        dir.SetPath("C:\\small");
        ours.push_back(bench::Milliseconds([&] { dir.SetPath("C:\\big"); }));
        base.push_back(bench::Milliseconds(floor));
    }
    bench::PrintRow("folder change to " + std::to_string(count) + " files (lists)",
                    {bench::Median(ours), bench::Median(base)}, "<= 2x");
    if (files.ListCount() != count) std::printf("!! the file list holds %d files\n", files.ListCount());

    // The start-up's restore: folder, then the remembered file as the
    // pattern and the first line selected, then every file again.
    ours.clear();
    base.clear();
    for (int i = 0; i < runs; ++i) {
        dir.SetPath("C:\\small");
        ours.push_back(bench::Milliseconds([&] {
            // As the main window's restore does it: one reading for the whole.
            platform::forms::FolderReadingScope oneReading;
            dir.SetPath("C:\\big");
            files.SetFileName("Photo 000001.jpg");
            files.SetListIndex(0);
            files.SetPattern("*");
        }));
        base.push_back(bench::Milliseconds(floor));
    }
    bench::PrintRow("start-up restore in " + std::to_string(count) + " files (lists)",
                    {bench::Median(ours), bench::Median(base)}, "<= 2x");

    // The host file system's listing on its own.
    const bench::Pair list = bench::SideBySide(runs, [&] { sink += host.List("C:\\big").size(); }, floor);
    bench::PrintRow("file system List of " + std::to_string(count) + " files", list, "");
    const bench::Pair bare = bench::SideBySide(runs, [&] { sink += host.ListWithoutLengths("C:\\big").size(); }, floor);
    bench::PrintRow("file system ListWithoutLengths of " + std::to_string(count) + " files", bare, "");

    std::error_code ec;
    fs::remove_all(root, ec);
    return sink == 0 ? 1 : 0;
}
