/*
 * Forwards every file operation to a HostFileSystem built from the public drives map, rebuilding
 * it whenever the letters, roots or labels differ from those it was last built with, so a test may
 * change drives between calls. Drive types are read from the map itself. TempFolder makes a
 * uniquely named folder under the system temporary folder and removes it, with everything below
 * it, when it is destroyed.
 */
#include "tests/support/StandInFileSystem.h"

#include <fstream>
#include <random>

#include "kernel/AsciiCase.h"

namespace fs = std::filesystem;

namespace testsupport {

// The type of a drive is not compared, so changing only a type does not rebuild; GetDriveType
// reads the map directly.
platform::HostFileSystem& StandInFileSystem::Host() const {
    std::vector<platform::DriveEntry> now;
    for (const auto& [letter, d] : drives) now.push_back({letter, d.root, d.label});
    const bool same = host_ && now.size() == built_.size() &&
                      std::equal(now.begin(), now.end(), built_.begin(), [](const auto& a, const auto& b) {
                          return a.letter == b.letter && a.hostRoot == b.hostRoot && a.label == b.label;
                      });
    if (!same) {
        // A rebuild replaces host_, so a reference returned by an earlier call must not be kept
        // past a change of drives.
        host_ = std::make_unique<platform::HostFileSystem>(now);
        built_ = now;
    }
    return *host_;
}

platform::DriveType StandInFileSystem::GetDriveType(std::string_view root) const {
    // "c:\" and "C:\" find the same drive. A root shorter than two characters, or one without the
    // colon, gives NoRootDir.
    if (root.size() < 2 || root[1] != ':') return platform::DriveType::NoRootDir;
    auto it = drives.find(kernel::AsciiUpper(root[0]));
    return it == drives.end() ? platform::DriveType::NoRootDir : it->second.type;
}

TempFolder::TempFolder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("viewer-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(path_, ec);
}

fs::path TempFolder::Write(const std::string& relative, std::string_view bytes) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

fs::path TempFolder::MakeFolder(const std::string& relative) const {
    fs::path folder = path_ / relative;
    fs::create_directories(folder);
    return folder;
}

}  // namespace testsupport
