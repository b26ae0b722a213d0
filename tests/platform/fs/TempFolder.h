/*
 * Makes a uniquely named folder under the system temporary folder, or under a given base, when
 * built, and deletes it with everything inside when destroyed, so each test gets its own host
 * tree. Write and Folder take paths relative to it and create any missing parent folders; Read
 * returns a file's whole content.
 */
#pragma once
// A fresh host folder for one test, removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::testing {

class TempFolder {
public:
    explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "fs-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the buffer then holds the created name; if it
        // fails, path_ stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        // Every filesystem call here uses the error_code overload, so the destructor never throws.
        std::error_code ec;
        if (!path_.empty()) {
            // Folders made unreadable by a test must be opened again first.
            for (auto it = std::filesystem::recursive_directory_iterator(
                     path_, std::filesystem::directory_options::skip_permission_denied, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                // owner_all is added, not set, so the other bits stay; afterwards remove_all can
                // list and delete inside folders that had lost read or execute rights.
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
            }
            std::filesystem::remove_all(path_, ec);
        }
    }
    // Copies are refused so that two objects never remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Creates a file (and the folders on its way) with the given bytes.
    std::filesystem::path Write(const std::string& relative, std::string_view bytes = "") const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode writes the bytes exactly, with no newline translation.
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    std::filesystem::path Folder(const std::string& relative) const {
        std::filesystem::create_directories(path_ / relative);
        return path_ / relative;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

}  // namespace platform::testing
