/*
 * Builds the test doubles that the catalogue tests share. TempTree owns a unique temporary folder
 * and hands out host paths under it. FakeRegistry answers only values stored with Set and records
 * each read. FakeFileSystem translates drive-C paths into a host folder and reports every other
 * item as absent or every change as denied. TestEnvironment starts from the process environment
 * and replaces its variables, program folder and locale name with fixed values. It also nulls the
 * registry and file system pointers, so tests set them explicitly.
 */
#pragma once
// Fixture folders on disk, a registry and a Windows-path file system that
// record what they are asked, and a catalogue environment made of them.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "control/base/CatalogueEnvironment.h"
#include "control/base/FileName.h"
#include "control/base/RegistryAccess.h"
#include "control/base/XmlReader.h"
#include "platform/fs/FileSystem.h"

namespace control::base::testing {

// A temporary folder that is removed with everything in it.
class TempTree {
public:
    TempTree() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern lives in a writable
        // std::string. A failure aborts rather than running tests without a folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "catalogue-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        // The root is canonical, so it has no symbolic links or dot parts and paths built from it
        // are in resolved form.
        root_ = std::filesystem::canonical(pattern).string();
    }
    ~TempTree() {
        // The error_code form keeps the destructor from throwing; a failed removal is ignored.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Not copyable, so only one object removes the tree.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    // Only joins the address; nothing is created.
    std::string Path(const std::string& relative) const { return JoinPath(root_, relative); }

    // Creates a folder (and those above it); returns its address.
    std::string Folder(const std::string& relative) const {
        const std::string p = Path(relative);
        // A folder that already exists is not an error.
        std::filesystem::create_directories(p);
        return p;
    }
    // Writes a file (creating its folder); returns its address.
    std::string File(const std::string& relative, const std::string& bytes) const {
        const std::string p = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        // The temporary stream truncates the file, writes raw bytes and closes at the end of the
        // statement, so the file is complete before the address is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::string root_;
};

class FakeRegistry : public IRegistryAccess {
public:
    struct Call {
        RegistryRoot root;
        std::string key;
        std::string valueName;
        std::size_t maxBytes;
    };

    // Setting the same root, key and name again replaces the value.
    void Set(RegistryRoot root, const std::string& key, const std::string& valueName, std::string value) {
        values_[{root, key, valueName}] = std::move(value);
    }

    std::optional<std::string> ReadString(RegistryRoot root, std::string_view key, std::string_view valueName,
                                          std::size_t maxBytes) const override {
        // Every read is recorded in call order, whether or not it finds a value.
        calls.push_back({root, std::string(key), std::string(valueName), maxBytes});
        // Lookup is exact, so unlike the real registry, a key or name in another letter case is
        // not found.
        const auto it = values_.find({root, std::string(key), std::string(valueName)});
        // A value longer than maxBytes reads as absent; one of exactly maxBytes is returned.
        if (it == values_.end() || it->second.size() > maxBytes) return std::nullopt;
        return it->second;
    }

    // Mutable because ReadString is const.
    mutable std::vector<Call> calls;

private:
    std::map<std::tuple<RegistryRoot, std::string, std::string>, std::string> values_;
};

// Drive C: stands for a host folder; only path translation is needed here.
class FakeFileSystem : public platform::IFileSystem {
public:
    explicit FakeFileSystem(std::string driveC) : driveC_(std::move(driveC)) {}

    // Records each path it is asked to translate. Only a path starting with C: or c: translates,
    // and the rest after the colon is joined to the drive folder, so C:\Profiles gives that
    // folder's Profiles.
    std::optional<std::filesystem::path> ToHost(std::string_view windowsPath) const override {
        toHostCalls.emplace_back(windowsPath);
        if (windowsPath.size() < 2 || (windowsPath[0] != 'C' && windowsPath[0] != 'c') || windowsPath[1] != ':') {
            return std::nullopt;
        }
        return std::filesystem::path(JoinPath(driveC_, windowsPath.substr(2)));
    }

    // Every remaining member reports nothing present, and each change is denied.
    std::vector<platform::DriveEntry> Drives() const override { return {}; }
    platform::DriveType GetDriveType(std::string_view) const override { return platform::DriveType::NoRootDir; }
    std::optional<std::string> ToWindows(const std::filesystem::path&) const override { return std::nullopt; }
    std::optional<std::string> Canonical(std::string_view) const override { return std::nullopt; }
    bool FileExists(std::string_view) const override { return false; }
    bool FolderExists(std::string_view) const override { return false; }
    std::optional<std::uint64_t> FileLength(std::string_view) const override { return std::nullopt; }
    std::vector<platform::DirEntry> List(std::string_view, platform::FsError* error) const override {
        if (error != nullptr) *error = platform::FsError::PathNotFound;
        return {};
    }
    platform::FsStatus CreateFolder(std::string_view) override { return {platform::FsError::AccessDenied}; }
    platform::FsStatus RemoveFolder(std::string_view) override { return {platform::FsError::AccessDenied}; }
    platform::FsStatus CopyFile(std::string_view, std::string_view, bool) override {
        return {platform::FsError::AccessDenied};
    }
    platform::FsStatus Move(std::string_view, std::string_view) override { return {platform::FsError::AccessDenied}; }
    platform::FsStatus DeleteFile(std::string_view) override { return {platform::FsError::AccessDenied}; }
    std::optional<std::string> ReadAll(std::string_view, platform::FsError* error) const override {
        if (error != nullptr) *error = platform::FsError::FileNotFound;
        return std::nullopt;
    }
    // The length limit is ignored; it fails the same way ReadAll does.
    std::optional<std::string> ReadHead(std::string_view path, std::size_t, platform::FsError* error) const override {
        return ReadAll(path, error);
    }
    platform::FsStatus WriteAll(std::string_view, std::string_view) override {
        return {platform::FsError::AccessDenied};
    }

    mutable std::vector<std::string> toHostCalls;

private:
    std::string driveC_;
};

// An environment on the real disk with everything else given by the test:
// variables from a map, a fixed program folder and locale name, no registry
// and no Windows file system unless set.
inline CatalogueEnvironment TestEnvironment(std::map<std::string, std::string> variables = {},
                                            std::string programFolder = {}, std::string locale = "C") {
    CatalogueEnvironment env = CatalogueEnvironment::Process();
    // The map is moved into the lambda, which owns it for the environment's life; a name not in it
    // reads as unset.
    env.getEnv = [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
    env.programFolder = [programFolder = std::move(programFolder)] { return programFolder; };
    env.localeName = [locale = std::move(locale)] { return locale; };
    // Null pointers: registry values and Windows paths are not consulted unless a test sets them.
    env.registry = nullptr;
    env.fileSystem = nullptr;
    return env;
}

// A catalogue environment whose only profile folder is `folder`.
inline CatalogueEnvironment ConfigDirEnvironment(const std::string& folder, std::string locale = "C") {
    return TestEnvironment({{"DJVU_CONFIG_DIR", folder}}, {}, std::move(locale));
}

// A messages.xml with the given MESSAGE elements inside one BODY.
inline std::string MessagesXml(const std::string& messages, const std::string& head = {}) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DjVuXML>\n";
    // The HEAD element is written only when head text is given.
    if (!head.empty()) xml += "<HEAD>" + head + "</HEAD>\n";
    xml += "<BODY>\n" + messages + "\n</BODY>\n</DjVuXML>\n";
    return xml;
}

}  // namespace control::base::testing
