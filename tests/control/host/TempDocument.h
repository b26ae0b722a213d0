#pragma once
// Documents for the stream tests: files of a chosen size in a folder of the
// test's own, named by file:// addresses on the host-root drive.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/HostRootDrive.h"

namespace testing_support {

class TempDocuments {
public:
    TempDocuments() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellora-docs-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDocuments() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    TempDocuments(const TempDocuments&) = delete;
    TempDocuments& operator=(const TempDocuments&) = delete;

    // A file of `size` bytes counting up from 0 (mod 251, so that offsets
    // show in the content); its host path.
    std::string Make(const std::string& name, size_t size) {
        std::string path = folder_ + "/" + name;
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i % 251));
        return path;
    }
    // "file:///Z:/tmp/.../name" for a host path.
    static std::string Url(const std::string& hostPath) { return "file:///Z:" + hostPath; }
    static std::u16string WideUrl(const std::string& hostPath) {
        std::string url = Url(hostPath);
        return std::u16string(url.begin(), url.end());
    }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace testing_support
