#pragma once
// Gathers a document of separate files (an index file naming its component
// files) into one bundled file: the directory rewritten with the offset and
// size of each component, the outline kept, the component files copied in
// directory order.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/djvu/Document.h"

namespace npdjvu {

// The bytes of a component file by its name, or the reason it cannot be had.
struct ComponentFile {
    std::vector<std::uint8_t> bytes;
    std::string error;   // set when `bytes` is not the file
};
using ComponentReader = std::function<ComponentFile(const std::string& name)>;

// The largest component a bundle's directory can describe (its size field
// has 24 bits), and the largest bundle written.
inline constexpr std::uint64_t kMaxBundledComponent = (std::uint64_t{1} << 24) - 1;
inline constexpr std::uint64_t kMaxBundleBytes = std::uint64_t{1} << 30;

// True when a component's name stays in the index file's folder: no path
// separators, no drive, not "." or "..", no control characters.
bool IsPlainComponentName(const std::string& name);

// The folder, with its final separator, of a document read from a local
// file: a "file://" address or a drive path ("C:\\books\\index.djvu" gives
// "C:\\books\\"). Nothing for an address of a server.
std::optional<std::string> LocalFolderOf(std::string_view url);

// Reads component files from a folder of the platform's file system.
ComponentReader FolderComponentReader(std::string folder);

// The same files for the decoder, which reads the pages of a document of
// separate files through it: only names that stay in the folder are read.
djvu::ComponentResolver FolderComponentResolver(std::string folder);

// Writes the bundle of the index file `index` (its directory in
// `components`) with the component files `read` gives. Answers the error,
// if any; `out` then holds a partial file that the caller throws away.
std::optional<std::string> WriteBundle(std::ostream& out, const std::vector<std::uint8_t>& index,
                                       const std::vector<djvu::ComponentInfo>& components, const ComponentReader& read);

}  // namespace npdjvu
