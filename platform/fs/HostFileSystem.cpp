/*
 * Maps Windows drive paths onto host folders and carries out file operations on them there.
 * Resolve walks each name of a parsed Windows path under its drive's host root. It matches the
 * host spelling first, then the literal name, and otherwise scans the folder without regard to
 * case. It yields the host path, the stored Windows spelling and whether the last entry exists,
 * and the path-taking operations all start from it. ToWindows goes the other way, choosing the
 * drive whose root is the longest prefix. Listings are ordered by a radix sort on case-folded
 * names, copies go through a temporary file renamed into place, and errno values become FsError
 * through FsErrorFromErrno.
 */
#include "platform/fs/HostFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>
#include <utility>

#include "kernel/AsciiCase.h"
#include "platform/fs/MountTable.h"

namespace fs = std::filesystem;

namespace platform {

// Several distinct errno values collapse into one FsError, and anything not listed becomes Other;
// a zero errno maps to None, so callers that may see it substitute their own error.
FsError FsErrorFromErrno(int error) {
    switch (error) {
        case 0: return FsError::None;
        case ENOENT: return FsError::FileNotFound;
        case ENOTDIR: return FsError::PathNotFound;
        case EACCES: case EPERM: case EROFS: case EBUSY: case EISDIR: case ETXTBSY:
            return FsError::AccessDenied;
        case EEXIST: return FsError::AlreadyExists;
        case ENOTEMPTY: return FsError::NotEmpty;
        case ENAMETOOLONG: case EILSEQ: return FsError::InvalidName;
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
        case ENXIO: case ENODEV:
            return FsError::DeviceNotReady;
        case ENOSPC: case EDQUOT: return FsError::DiskFull;
        default: return FsError::Other;
    }
}

namespace {

// FailErrno reads errno at the moment it is called, so callers take the status before a close or
// unlink that could overwrite errno.
FsStatus Fail(FsError error) { return FsStatus{error}; }
FsStatus FailErrno() { return FsStatus{FsErrorFromErrno(errno)}; }

// Reads the whole file in binary mode as one string.
std::string ReadTextFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "/a/b/" and "/a/b" alike, made absolute and free of "." and "..".
std::string NormalHost(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = path.is_absolute() ? path : fs::absolute(path, ec);
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// True when path is root itself or lies below it at a name boundary: root "/mnt/c" takes "/mnt/c"
// and "/mnt/c/x" but not "/mnt/cd". Both arguments are expected in NormalHost form.
bool IsUnderHost(const std::string& root, const std::string& path) {
    if (root == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

// Follows links; any error reads as not a folder.
bool IsFolder(const fs::path& host) {
    std::error_code ec;
    return fs::is_directory(host, ec);
}

// Does not follow links, so a link to a folder is false here but true for IsFolder.
bool IsRealFolder(const fs::path& host) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(host, ec));
}

// Where a name lies in a buffer of names written side by side.
struct NameSpan {
    std::size_t offset;
    std::uint32_t size;
};

// The order of names without regard to case, names equal that way by their
// bytes, as indices into `spans`. The folded names lie side by side in one
// buffer (ASCII folds byte by byte, the rest through the letter-case table).
// Keys are put in order a stretch of eight folded bytes at a time, each
// stretch read as one number and sorted by radix, starting after the bytes
// all keys of a group share (names in one folder often start alike: "IMG_",
// "Photo "); keys alike in a stretch form a group that goes on with the next
// one. Small groups are sorted by comparing names.
std::vector<std::uint32_t> OrderWithoutRegardToCase(std::string_view names, const std::vector<NameSpan>& spans) {
    // offset and size locate the folded name in `folded`, which can differ in length from the
    // original; index points back into `spans`.
    struct Key {
        std::uint64_t head;  // the stretch being sorted on, big-endian, zero-padded
        std::size_t offset;
        std::uint32_t size;
        std::uint32_t index;
    };
    std::string folded;
    folded.reserve(names.size());
    std::vector<Key> keys(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const std::string_view name = names.substr(spans[i].offset, spans[i].size);
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::size_t offset = folded.size();
        if (ascii) {
            // Only A–Z change in the ASCII path, so the folded name keeps the original length.
            for (const char c : name) folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
        } else {
            folded += FoldCase(name);
        }
        keys[i] = Key{0, offset, static_cast<std::uint32_t>(folded.size() - offset), static_cast<std::uint32_t>(i)};
    }
    const char* base = folded.data();
    // Final tie-break on the original bytes makes the order total and independent of read order:
    // "A" (0x41) and "a" fold alike, and "A" comes first.
    const auto byName = [&](const Key& a, const Key& b) {
        return names.substr(spans[a.index].offset, spans[a.index].size) <
               names.substr(spans[b.index].offset, spans[b.index].size);
    };
    // Keys alike in their first `from` folded bytes, compared on the rest.
    const auto lessFrom = [&](std::size_t from) {
        // A key that is a prefix of another sorts first: with from 0, "ab" and "abc" agree on two
        // bytes, so the shorter size wins.
        return [&, from](const Key& a, const Key& b) {
            const std::size_t restA = a.size > from ? a.size - from : 0;
            const std::size_t restB = b.size > from ? b.size - from : 0;
            if (restA != 0 && restB != 0) {
                const int c = std::memcmp(base + a.offset + from, base + b.offset + from, std::min(restA, restB));
                if (c != 0) return c < 0;
            }
            if (a.size != b.size) return a.size < b.size;
            return byName(a, b);
        };
    };
    // Groups smaller than this are sorted by comparison instead of radix passes.
    constexpr std::ptrdiff_t kCompareBelow = 64;
    std::vector<Key> moved(keys.size());
    struct Group {
        std::size_t begin, end, from;  // keys [begin, end) are alike in their first `from` folded bytes
    };
    // A stack of pending groups, starting with all keys; sub-groups found in a stretch are pushed
    // and handled depth first.
    std::vector<Group> groups{{0, keys.size(), 0}};
    while (!groups.empty()) {
        const Group g = groups.back();
        groups.pop_back();
        const auto first = keys.begin() + static_cast<std::ptrdiff_t>(g.begin);
        const auto last = keys.begin() + static_cast<std::ptrdiff_t>(g.end);
        if (last - first < kCompareBelow) {
            std::sort(first, last, lessFrom(g.from));
            continue;
        }
        // The bytes the whole group shares after `from`.
        std::size_t shared = first->size > g.from ? first->size - g.from : 0;
        for (auto k = first + 1; k != last && shared > 0; ++k) {
            const std::size_t most = std::min<std::size_t>(shared, k->size > g.from ? k->size - g.from : 0);
            std::size_t same = 0;
            while (same < most && base[first->offset + g.from + same] == base[k->offset + g.from + same]) ++same;
            shared = same;
        }
        const std::size_t at = g.from + shared;
        // Since shared never exceeds any key's rest, every size is at least `at`; all at most `at`
        // thus means all folded names are identical.
        if (std::all_of(first, last, [&](const Key& k) { return k.size <= at; })) {
            // All alike without regard to case: by length, then bytes.
            std::sort(first, last, lessFrom(at));
            continue;
        }
        for (auto k = first; k != last; ++k) {
            // Big-endian packing makes numeric order equal byte order; bytes past the end are
            // zero, so "ab" at 0 gives 0x6162000000000000.
            k->head = 0;
            for (std::size_t i = 0; i < 8; ++i)
                k->head = (k->head << 8) | (at + i < k->size ? static_cast<unsigned char>(base[k->offset + at + i]) : 0u);
        }
        // By the stretch: a radix sort, a byte at a time from the last,
        // skipping bytes every key has alike; it keeps the order of equals.
        const std::size_t count = g.end - g.begin;
        // One histogram per byte of the stretch, all built in a single pass; counts do not depend
        // on order, so they stay valid across passes.
        std::size_t counts[8][256] = {};
        for (auto k = first; k != last; ++k)
            for (std::size_t b = 0; b < 8; ++b) ++counts[b][(k->head >> (8 * b)) & 0xff];
        // The passes go back and forth between the keys and the spare room.
        Key* from = keys.data() + g.begin;
        Key* to = moved.data() + g.begin;
        // b = 0 is the lowest byte, the last of the stretch, so this is least-significant-first
        // and needs a stable scatter.
        for (std::size_t b = 0; b < 8; ++b) {
            std::size_t* bucket = counts[b];
            // When one bucket holds every key, that byte is the same for all and a pass would not
            // change the order.
            if (std::any_of(bucket, bucket + 256, [&](std::size_t c) { return c == count; })) continue;
            std::size_t next = 0;
            // Turns counts into starting slots: counts 2 and 3 for two values become starts 0 and
            // 2.
            for (std::size_t v = 0; v < 256; ++v) next += std::exchange(bucket[v], next);
            for (const Key* k = from; k != from + count; ++k) to[bucket[(k->head >> (8 * b)) & 0xff]++] = *k;
            std::swap(from, to);
        }
        // After an odd number of passes the sorted keys lie in `moved` and are copied back.
        if (from != keys.data() + g.begin) std::copy(from, from + count, keys.data() + g.begin);
        // Keys alike in the stretch go on with the next one. Names hold no
        // zero byte, so a key that ends within the stretch is alike only
        // with keys of its length and folded bytes.
        for (auto run = first; run != last;) {
            // A run of one key is already in place; longer runs resume eight bytes further on.
            const auto end = std::find_if(run + 1, last, [&](const Key& k) { return k.head != run->head; });
            if (end - run > 1) {
                groups.push_back({static_cast<std::size_t>(run - keys.begin()), static_cast<std::size_t>(end - keys.begin()),
                                  at + 8});
            }
            run = end;
        }
    }
    // order[i] is the index into `spans` of the name that comes i-th.
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
    return order;
}

// Writes all bytes, going on after short writes and interruptions.
bool WriteFully(int fd, const char* data, std::size_t size) {
    // A zero size returns true at once; on failure errno is left as write set it, for FailErrno.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// rename() that never replaces an existing entry.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    // With RENAME_NOREPLACE the check and the rename are one step, failing with EEXIST; EINVAL,
    // ENOSYS or ENOTSUP mean the flag or call is unavailable, so the fallback runs.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
#endif
    // File systems without the flag: check first; the gap is accepted.
    struct stat st;
    // lstat counts a dangling link at the target as existing.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// Copies a regular file into a new file beside `to`, then puts it in place,
// so a failed copy never leaves a half-written target and a copy onto the
// source itself cannot truncate it.
FsStatus CopyHostFile(const fs::path& from, const fs::path& to, bool replace) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; anything but a regular file
    // is then refused.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return FailErrno();
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return Fail(FsError::AccessDenied);
    }
    // Process id plus a shared atomic counter keep temporary names apart across processes and
    // threads; the name is cut to 100 bytes so the leading ".~" and suffix fit a name limit, and
    // O_EXCL refuses any existing file.
    static std::atomic<unsigned> counter{0};
    const fs::path temp = to.parent_path() /
        (".~" + to.filename().string().substr(0, 100) + "." + std::to_string(::getpid()) + "." +
         std::to_string(counter++) + ".tmp");
    // Created owner-only; the source's mode is applied only after the whole copy succeeded.
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const FsStatus status = FailErrno();
        ::close(in);
        return status;
    }
    FsStatus status;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            status = FailErrno();
            break;
        }
        if (got == 0) break;
        if (!WriteFully(out, buffer.data(), static_cast<std::size_t>(got))) {
            status = FailErrno();
            break;
        }
    }
    if (status) {
        ::fchmod(out, st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    // close can report a deferred write error, so its result counts only while the copy still
    // looks good.
    if (::close(out) != 0 && status) status = FailErrno();
    if (status) {
        const int rc = replace ? ::rename(temp.c_str(), to.c_str()) : RenameNoReplace(temp, to);
        if (rc != 0) status = FailErrno();
    }
    // Any failure, including the final rename, removes the temporary file so no stray copy
    // remains.
    if (!status) ::unlink(temp.c_str());
    // The source was already opened, so ENOENT here comes from the target's folder, as in the
    // temporary open or the rename.
    if (status.error == FsError::FileNotFound) status.error = FsError::PathNotFound;
    return status;
}

}  // namespace

HostFileSystem::HostFileSystem(std::vector<DriveEntry> drives) : HostFileSystem(std::move(drives), MountSource{}) {}

// Letters are uppercased; non-letters and repeats are dropped, the first entry for a letter
// winning, and the list is kept sorted by letter.
HostFileSystem::HostFileSystem(std::vector<DriveEntry> drives, MountSource mounts) : mounts_(std::move(mounts)) {
    for (auto& drive : drives) {
        const char letter = kernel::AsciiUpper(drive.letter);
        if (!kernel::IsAsciiLetter(letter) || Drive(letter) != nullptr) continue;
        drive.letter = letter;
        drives_.push_back(std::move(drive));
    }
    std::sort(drives_.begin(), drives_.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
    // The default source is read anew on each GetDriveType call.
    if (!mounts_.mountInfo) mounts_.mountInfo = [] { return ReadTextFile("/proc/self/mountinfo"); };
}

const DriveEntry* HostFileSystem::Drive(char letter) const {
    // Compares exactly, so lookups expect an uppercase letter.
    for (const auto& drive : drives_)
        if (drive.letter == letter) return &drive;
    return nullptr;
}

// Returns a copy of the drive list.
std::vector<DriveEntry> HostFileSystem::Drives() const { return drives_; }

DriveType HostFileSystem::GetDriveType(std::string_view root) const {
    // "C:\", "C:/", "C:" and "C: " (the start of a drive list entry) name a root.
    if (root.size() < 2 || root.size() > 3 || root[1] != ':') return DriveType::NoRootDir;
    if (root.size() == 3 && root[2] != '\\' && root[2] != '/' && root[2] != ' ') return DriveType::NoRootDir;
    const char letter = kernel::AsciiUpper(root[0]);
    const DriveEntry* drive = Drive(letter);
    if (drive == nullptr) return DriveType::NoRootDir;
    // An override wins over anything found in the mount table.
    for (const auto& [overridden, type] : typeOverrides_)
        if (overridden == letter) return type;
    std::error_code ec;
    // Resolving links finds the mount that holds the real folder; on error the configured root is
    // used as given.
    fs::path host = fs::weakly_canonical(fs::absolute(drive->hostRoot, ec), ec);
    if (ec) host = drive->hostRoot;
    const auto mount = MountHolding(ParseMountInfo(mounts_.mountInfo()), host);
    // A root held by no mount entry counts as Fixed.
    if (!mount) return DriveType::Fixed;
    return DriveTypeOfMount(*mount, mounts_.sysRoot);
}

void HostFileSystem::OverrideDriveType(char letter, DriveType type) {
    // One override per letter; a later call replaces the earlier type.
    letter = kernel::AsciiUpper(letter);
    for (auto& [overridden, existing] : typeOverrides_) {
        if (overridden == letter) {
            existing = type;
            return;
        }
    }
    typeOverrides_.emplace_back(letter, type);
}

HostFileSystem::Resolved HostFileSystem::Resolve(std::string_view windowsPath) const {
    Resolved result;
    auto parsed = ParseWindowsPath(windowsPath);
    if (parsed.error != FsError::None) {
        result.error = parsed.error;
        return result;
    }
    const DriveEntry* drive = Drive(parsed.path.drive);
    if (drive == nullptr) {
        result.error = FsError::PathNotFound;
        return result;
    }
    // A drive whose root folder is gone or unreadable answers DeviceNotReady before any name is
    // looked up.
    if (!IsFolder(drive->hostRoot)) {
        result.error = FsError::DeviceNotReady;
        return result;
    }
    result.windows.drive = parsed.path.drive;
    fs::path current = drive->hostRoot;
    const auto& names = parsed.path.components;
    // isRoot and exists are set before the walk; exists turns false only for a missing last name.
    result.isRoot = names.empty();
    result.exists = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        // The host form of the name, and the name itself when a host name
        // really holds a private-use character.
        const std::string name = WindowsNameToHost(names[i]);
        const std::string& literal = names[i];
        std::string found;
        std::error_code ec;
        // symlink_status finds a dangling link under its own name.
        if (fs::exists(fs::symlink_status(current / name, ec))) {
            found = name;
        } else if (ec && ec.value() != ENOENT && ec.value() != ENOTDIR) {
            result.error = FsErrorFromErrno(ec.value());
            return result;
        } else if (literal != name && fs::exists(fs::symlink_status(current / literal, ec))) {
            found = literal;
        } else {
            const std::string folded = FoldCase(name);
            const std::string foldedLiteral = FoldCase(literal);
            fs::directory_iterator it(current, ec);
            if (ec) {
                // Unreadable folders give AccessDenied; any other failure to open counts as a
                // missing path.
                result.error = ec.value() == EACCES ? FsError::AccessDenied : FsError::PathNotFound;
                return result;
            }
            for (; it != fs::directory_iterator(); it.increment(ec)) {
                // An error mid-scan ends the scan with whatever was matched so far.
                if (ec) break;
                std::string candidate = it->path().filename().string();
                const std::string key = FoldCase(candidate);
                if (key != folded && key != foldedLiteral) continue;
                // When several entries fold alike, the byte-smallest wins: "Readme" and "README"
                // both match "readme", and "README" is chosen.
                if (found.empty() || candidate < found) found = std::move(candidate);
            }
        }
        if (found.empty()) {
            // A missing middle name fails; a missing last name is kept in its host form so that
            // create operations get a target path.
            if (!last) {
                result.error = FsError::PathNotFound;
                return result;
            }
            result.exists = false;
            found = name;
        }
        current /= found;
        // A name matched literally keeps its bytes; other host names are converted back to their
        // Windows form.
        result.windows.components.push_back(found == literal ? found : HostNameToWindows(found));
        // A name on the way must be a folder (a link to one will do).
        if (!last && !IsFolder(current)) {
            result.error = FsError::PathNotFound;
            return result;
        }
    }
    result.host = current;
    return result;
}

// Succeeds also for a path whose last name does not exist yet.
std::optional<fs::path> HostFileSystem::ToHost(std::string_view windowsPath) const {
    auto resolved = Resolve(windowsPath);
    if (resolved.error != FsError::None) return std::nullopt;
    return resolved.host;
}

std::optional<std::string> HostFileSystem::ToWindows(const fs::path& hostPath) const {
    const std::string path = NormalHost(hostPath);
    // Only ever called with false here, so roots are compared in their NormalHost form.
    const auto match = [&](bool canonical) -> std::optional<std::string> {
        const DriveEntry* best = nullptr;
        std::string bestRoot;
        for (const auto& drive : drives_) {
            std::string root = NormalHost(drive.hostRoot);
            if (canonical) {
                std::error_code ec;
                const auto real = fs::weakly_canonical(root, ec);
                if (!ec) root = NormalHost(real);
            }
            if (!IsUnderHost(root, path)) continue;
            // The longest root wins: with roots /data and /data/games, /data/games/x maps to the
            // second drive.
            if (best == nullptr || root.size() > bestRoot.size()) {
                best = &drive;
                bestRoot = root;
            }
        }
        if (best == nullptr) return std::nullopt;
        WindowsPath windows;
        windows.drive = best->letter;
        // Under root "/" only the leading slash is dropped; otherwise the root and the following
        // separator are skipped by the component loop.
        const std::string rest = path.substr(bestRoot == "/" ? 1 : bestRoot.size());
        for (const auto& part : fs::path(rest)) {
            const std::string name = part.string();
            if (name.empty() || name == "/") continue;
            windows.components.push_back(HostNameToWindows(name));
        }
        return FormatWindowsPath(windows);
    };
    // A lexical match comes first, so a path under a drive root keeps that drive even if it is a
    // link elsewhere.
    if (auto direct = match(false)) return direct;
    std::error_code ec;
    const auto real = fs::weakly_canonical(hostPath, ec);
    // Recursion stops when canonicalising changes nothing, so each further call has a different
    // path.
    if (ec || NormalHost(real) == path) return std::nullopt;
    return ToWindows(real);
}

// Returns the spelling stored on disk for existing names, the request's spelling for a missing
// last name.
std::optional<std::string> HostFileSystem::Canonical(std::string_view windowsPath) const {
    auto resolved = Resolve(windowsPath);
    if (resolved.error != FsError::None) return std::nullopt;
    return FormatWindowsPath(resolved.windows);
}

// fs::status follows links, so a dangling link or any status error reads as no file; drive roots
// never count.
bool HostFileSystem::FileExists(std::string_view path) const {
    auto resolved = Resolve(path);
    if (resolved.error != FsError::None || !resolved.exists || resolved.isRoot) return false;
    std::error_code ec;
    const auto status = fs::status(resolved.host, ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool HostFileSystem::FolderExists(std::string_view path) const {
    auto resolved = Resolve(path);
    // The last name must exist and be a folder, following links.
    return resolved.error == FsError::None && resolved.exists && IsFolder(resolved.host);
}

std::optional<std::uint64_t> HostFileSystem::FileLength(std::string_view path) const {
    auto resolved = Resolve(path);
    if (resolved.error != FsError::None || !resolved.exists) return std::nullopt;
    std::error_code ec;
    // Only regular files, following links, have a length here.
    if (!fs::is_regular_file(resolved.host, ec)) return std::nullopt;
    const auto size = fs::file_size(resolved.host, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

std::vector<DirEntry> HostFileSystem::List(std::string_view folder, FsError* error) const {
    return ListFolder(folder, Lengths::Read, error);
}

std::vector<DirEntry> HostFileSystem::ListWithoutLengths(std::string_view folder, FsError* error) const {
    return ListFolder(folder, Lengths::Skip, error);
}

// Resolve must find the folder itself; a missing folder reports PathNotFound.
std::vector<DirEntry> HostFileSystem::ListFolder(std::string_view folder, Lengths lengths, FsError* error) const {
    const auto report = [&](FsError e) {
        if (error != nullptr) *error = e;
        return std::vector<DirEntry>{};
    };
    auto resolved = Resolve(folder);
    if (resolved.error != FsError::None) return report(resolved.error);
    if (!resolved.exists) return report(FsError::PathNotFound);
    // O_DIRECTORY makes a file path fail with ENOTDIR, reported as PathNotFound; O_NONBLOCK keeps
    // the open from waiting.
    const int fd = ::open(resolved.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return report(errno == ENOTDIR || errno == ENOENT ? FsError::PathNotFound : FsErrorFromErrno(errno));
    // On success the DIR owns fd and closedir releases it; on failure fd is still ours to close.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const FsError e = FsErrorFromErrno(errno);
        ::close(fd);
        return report(e);
    }
    // The names go side by side into one buffer as they are read, and the
    // entries are made once, in order, when the order is known.
    struct Kind {
        bool isFolder = false;
        bool hidden = false;
    };
    std::string names;
    std::vector<NameSpan> spans;
    std::vector<Kind> kinds;
    std::vector<std::uint64_t> fileLengths;
    // The kind comes from the folder entry itself; only links and entries of
    // unknown kind are examined, following the link, and regular files only
    // when their length is wanted. A broken link or an entry that cannot be
    // examined is listed as an empty file.
    while (const dirent* d = ::readdir(dir)) {
        const char* name = d->d_name;
        // Skips "." and "..".
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        const std::string_view host(name);
        const std::size_t offset = names.size();
        // Most names hold no character Windows refuses and are taken as they are.
        if (std::none_of(host.begin(), host.end(), kernel::IsRefusedInWindowsName)) names += host;
        else names += HostNameToWindows(host);
        spans.push_back(NameSpan{offset, static_cast<std::uint32_t>(names.size() - offset)});
        Kind kind;
        // A leading dot marks an entry hidden.
        kind.hidden = name[0] == '.';
        std::uint64_t length = 0;
        const unsigned char type = d->d_type;
        if (type == DT_DIR) {
            kind.isFolder = true;
        } else if (type == DT_LNK || type == DT_UNKNOWN || (type == DT_REG && lengths == Lengths::Read)) {
            struct stat st;
            if (::fstatat(fd, name, &st, 0) == 0) {
                kind.isFolder = S_ISDIR(st.st_mode);
                if (S_ISREG(st.st_mode) && lengths == Lengths::Read) length = static_cast<std::uint64_t>(st.st_size);
            }
        }
        kinds.push_back(kind);
        // Lengths are stored only when wanted, keeping fileLengths aligned with spans by index.
        if (lengths == Lengths::Read) fileLengths.push_back(length);
    }
    ::closedir(dir);
    std::vector<DirEntry> entries;
    entries.reserve(spans.size());
    // Sorting uses the Windows forms of the names, as stored in `names`.
    for (const std::uint32_t i : OrderWithoutRegardToCase(names, spans)) {
        DirEntry& entry = entries.emplace_back();
        entry.name.assign(names, spans[i].offset, spans[i].size);
        entry.isFolder = kinds[i].isFolder;
        entry.hidden = kinds[i].hidden;
        if (lengths == Lengths::Read) entry.length = fileLengths[i];
    }
    // Success sets None so a reused error variable is cleared.
    if (error != nullptr) *error = FsError::None;
    return entries;
}

FsStatus HostFileSystem::CreateFolder(std::string_view path) {
    auto resolved = Resolve(path);
    if (resolved.error != FsError::None) return Fail(resolved.error);
    // Resolve has already required the parent to exist; an existing entry of any kind blocks
    // creation.
    if (resolved.exists) return Fail(FsError::AlreadyExists);
    // 0777 is reduced by the process umask.
    if (::mkdir(resolved.host.c_str(), 0777) != 0) return FailErrno();
    return {};
}

FsStatus HostFileSystem::RemoveFolder(std::string_view path) {
    auto resolved = Resolve(path);
    if (resolved.error != FsError::None) return Fail(resolved.error);
    if (!resolved.exists) return Fail(FsError::FileNotFound);
    // Drive roots are never removed.
    if (resolved.isRoot) return Fail(FsError::AccessDenied);
    if (!IsRealFolder(resolved.host)) {
        // A link to a folder goes as the link; a file is not a folder.
        if (!IsFolder(resolved.host)) return Fail(FsError::PathNotFound);
        if (::unlink(resolved.host.c_str()) != 0) return FailErrno();
        return {};
    }
    // Some systems report a non-empty folder with EEXIST instead of ENOTEMPTY; both end as
    // NotEmpty.
    if (::rmdir(resolved.host.c_str()) != 0) {
        if (errno == EEXIST) return Fail(FsError::NotEmpty);
        return FailErrno();
    }
    return {};
}

FsStatus HostFileSystem::CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    auto source = Resolve(from);
    if (source.error != FsError::None) return Fail(source.error);
    if (!source.exists) return Fail(FsError::FileNotFound);
    // IsFolder follows links, so a link to a folder is refused like a folder.
    if (source.isRoot || IsFolder(source.host)) return Fail(FsError::AccessDenied);
    auto target = Resolve(to);
    if (target.error != FsError::None) return Fail(target.error);
    if (target.isRoot) return Fail(FsError::AccessDenied);
    if (target.exists) {
        if (IsFolder(target.host)) return Fail(FsError::AccessDenied);
        if (failIfExists) return Fail(FsError::AlreadyExists);
        std::error_code ec;
        // Copying a file onto itself is refused and leaves it as it is.
        if (fs::equivalent(source.host, target.host, ec)) return Fail(FsError::AccessDenied);
        // A replacing rename succeeds whatever the target file's permissions, so a read-only
        // target is refused here first.
        if (::access(target.host.c_str(), W_OK) != 0 && errno == EACCES) return Fail(FsError::AccessDenied);
    }
    std::error_code ec;
    // Resolve checks existence without following links, so a dangling source link passes it;
    // fs::status follows the link and catches it here.
    if (!fs::exists(fs::status(source.host, ec))) return Fail(FsError::FileNotFound);  // a broken link
    // failIfExists false lets the temporary file replace the target.
    return CopyHostFile(source.host, target.host, !failIfExists);
}

FsStatus HostFileSystem::Move(std::string_view from, std::string_view to) {
    auto source = Resolve(from);
    if (source.error != FsError::None) return Fail(source.error);
    if (!source.exists) return Fail(FsError::FileNotFound);
    if (source.isRoot) return Fail(FsError::AccessDenied);
    auto target = Resolve(to);
    if (target.error != FsError::None) return Fail(target.error);
    if (target.isRoot) return Fail(FsError::AccessDenied);
    fs::path destination = target.host;
    if (target.exists) {
        // Different host entries mean the target is taken; equal ones mean both names found the
        // same entry.
        if (target.host != source.host) return Fail(FsError::AlreadyExists);
        // The same entry: a change of letter case only, which Windows allows.
        const auto parsed = ParseWindowsPath(to);
        // The wanted spelling comes from the request, since Resolve returned the stored one.
        const std::string wanted = WindowsNameToHost(parsed.path.components.back());
        if (wanted == source.host.filename().string()) return {};
        destination = source.host.parent_path() / wanted;
        if (::rename(source.host.c_str(), destination.c_str()) != 0) return FailErrno();
        return {};
    }
    // A folder cannot go into itself.
    const std::string sourceText = NormalHost(source.host);
    // Moving /c/a to /c/a/b would put a folder inside itself; a link to a folder is moved as a
    // link and skips this check.
    if (IsRealFolder(source.host) && IsUnderHost(sourceText, NormalHost(destination)))
        return Fail(FsError::AccessDenied);
    // Never replaces an existing entry; EXDEV means the target lies on another host file system.
    if (RenameNoReplace(source.host, destination) == 0) return {};
    if (errno != EXDEV) {
        const FsError e = FsErrorFromErrno(errno);
        // ENOENT here means a missing folder on the way.
        return Fail(e == FsError::FileNotFound ? FsError::PathNotFound : e);
    }
    // Another host file system: files are copied and the source removed;
    // folders cannot move between volumes.
    if (IsRealFolder(source.host)) return Fail(FsError::Other);
    FsStatus copied = CopyHostFile(source.host, destination, false);
    if (!copied) return copied;
    // If the source cannot be removed, the copy is removed too, so the file does not end up in two
    // places.
    if (::unlink(source.host.c_str()) != 0) {
        const FsStatus status = FailErrno();
        ::unlink(destination.c_str());
        return status;
    }
    return {};
}

FsStatus HostFileSystem::DeleteFile(std::string_view path) {
    auto resolved = Resolve(path);
    if (resolved.error != FsError::None) return Fail(resolved.error);
    if (!resolved.exists) return Fail(FsError::FileNotFound);
    // A link to a folder counts as a folder and is refused; RemoveFolder removes such links.
    if (resolved.isRoot || IsFolder(resolved.host)) return Fail(FsError::AccessDenied);
    if (::unlink(resolved.host.c_str()) != 0) return FailErrno();
    return {};
}

std::optional<std::string> HostFileSystem::ReadAll(std::string_view path, FsError* error) const {
    // The largest size_t as limit reads to the end.
    return ReadHead(path, static_cast<std::size_t>(-1), error);
}

std::optional<std::string> HostFileSystem::ReadHead(std::string_view path, std::size_t limit, FsError* error) const {
    const auto report = [&](FsError e) -> std::optional<std::string> {
        if (error != nullptr) *error = e;
        return std::nullopt;
    };
    auto resolved = Resolve(path);
    if (resolved.error != FsError::None) return report(resolved.error);
    if (!resolved.exists) return report(FsError::FileNotFound);
    if (resolved.isRoot || IsFolder(resolved.host)) return report(FsError::AccessDenied);
    // O_NONBLOCK and the regular-file test keep a pipe or a device from
    // blocking the caller forever.
    const int fd = ::open(resolved.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return report(FsErrorFromErrno(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return report(FsError::AccessDenied);
    }
    std::string bytes;
    try {
        // Reservation is capped by the limit; a huge size surfaces as bad_alloc or length_error,
        // caught below.
        bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
        char buffer[1 << 16];
        while (bytes.size() < limit) {
            // Never asks for more than the limit leaves, so at most `limit` bytes are returned.
            const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
            if (got < 0) {
                if (errno == EINTR) continue;
                const FsError e = FsErrorFromErrno(errno);
                ::close(fd);
                // A zero errno would map to None, which is no failure, so Other is given instead.
                return report(e == FsError::None ? FsError::Other : e);
            }
            if (got == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return report(FsError::Other);
    } catch (const std::length_error&) {
        ::close(fd);
        return report(FsError::Other);
    }
    ::close(fd);
    // Success sets None so a reused error variable is cleared.
    if (error != nullptr) *error = FsError::None;
    return bytes;
}

FsStatus HostFileSystem::WriteAll(std::string_view path, std::string_view bytes) {
    auto resolved = Resolve(path);
    if (resolved.error != FsError::None) return Fail(resolved.error);
    if (resolved.isRoot) return Fail(FsError::AccessDenied);
    if (resolved.exists) {
        std::error_code ec;
        const auto status = fs::status(resolved.host, ec);
        if (fs::is_directory(status)) return Fail(FsError::AccessDenied);
        // An existing entry that is neither a folder nor a regular file, such as a device or FIFO,
        // is refused; a status error falls through to the open.
        if (!ec && !fs::is_regular_file(status)) return Fail(FsError::AccessDenied);
    }
    // O_TRUNC discards old contents before writing; O_NONBLOCK keeps the open from waiting.
    const int fd = ::open(resolved.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const FsError e = FsErrorFromErrno(errno);
        // ENOENT on open means the folder on the way is missing.
        return Fail(e == FsError::FileNotFound ? FsError::PathNotFound : e);
    }
    FsStatus status;
    if (!WriteFully(fd, bytes.data(), bytes.size())) status = FailErrno();
    // A failing close still counts when the writes went well.
    if (::close(fd) != 0 && status) status = FailErrno();
    return status;
}

}  // namespace platform
