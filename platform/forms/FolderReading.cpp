/*
 * Keeps a per-thread list of folder readings, keyed by the file system object and the folder text.
 * ReadFolder looks in that list before reading, while RereadFolder and AdoptReading overwrite an
 * entry. The outermost FolderReadingScope on the thread creates the list and frees it.
 */
#include "platform/forms/FolderReading.h"

#include <utility>

namespace platform::forms {
namespace {

struct Reading {
    const IFileSystem* fs;
    std::string folder;
    FolderEntries entries;
};

// The readings of the open scope on this thread; null outside any scope.
thread_local std::vector<Reading>* open = nullptr;

FolderEntries Read(const IFileSystem& fs, std::string_view folder) {
    return std::make_shared<const std::vector<DirEntry>>(fs.ListWithoutLengths(folder));
}

// Outside a scope the reading passes straight through. Inside one it replaces the entry for the
// same file system and folder, or is appended, so each pair has at most one entry.
FolderEntries Keep(const IFileSystem& fs, std::string_view folder, FolderEntries entries) {
    if (open == nullptr) return entries;
    for (Reading& r : *open) {
        if (r.fs == &fs && r.folder == folder) {
            r.entries = entries;
            return entries;
        }
    }
    open->push_back(Reading{&fs, std::string(folder), entries});
    return entries;
}

}  // namespace

// Only the first scope on a thread allocates the list. A nested scope finds `open` set and leaves
// it alone.
FolderReadingScope::FolderReadingScope() : outermost_(open == nullptr) {
    if (outermost_) open = new std::vector<Reading>;
}

// Only the outermost scope frees the list, so nested scopes close without losing the readings.
FolderReadingScope::~FolderReadingScope() {
    if (!outermost_) return;
    delete open;
    open = nullptr;
}

// The lookup compares the file system by address and the folder text exactly, so "C:\Temp" and
// "c:\temp" are separate entries.
FolderEntries ReadFolder(const IFileSystem& fs, std::string_view folder) {
    if (open != nullptr) {
        for (const Reading& r : *open)
            if (r.fs == &fs && r.folder == folder) return r.entries;
    }
    return Keep(fs, folder, Read(fs, folder));
}

void AdoptReading(const IFileSystem& fs, std::string_view folder, FolderEntries entries) {
    Keep(fs, folder, std::move(entries));
}

// Reads unconditionally, then overwrites any held entry, so later ReadFolder calls in the scope
// see this reading.
FolderEntries RereadFolder(const IFileSystem& fs, std::string_view folder) {
    return Keep(fs, folder, Read(fs, folder));
}

}  // namespace platform::forms
