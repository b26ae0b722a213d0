#pragma once
// Folder addresses as the catalogue uses them: host paths in UTF-8 with '/'
// between names. Names that come from message files or the registry may be
// written the Windows way, with '\'; joining turns those into '/'.

#include <string>
#include <string_view>

namespace control::base {

// folder + "/" + relative, with '\' in relative read as a separator and the
// result tidied lexically ("a/./b" -> "a/b", "a/x/../b" -> "a/b", no
// trailing '/'). An empty folder gives the relative part alone.
std::string JoinPath(std::string_view folder, std::string_view relative);

// The folder that holds a path ("a/b/c.xml" -> "a/b", "/x" -> "/").
std::string ParentFolder(std::string_view path);

// Lexically tidied form used to compare addresses.
std::string NormalizePath(std::string_view path);

// True for an existing folder (following links); never throws.
bool IsFolder(std::string_view path);
// True for an existing regular file (following links); never throws.
bool IsFile(std::string_view path);

// True when the text is a Windows-style absolute path: "C:\...", "C:/...",
// or a "\\server\share" name.
bool LooksLikeWindowsPath(std::string_view path);

}  // namespace control::base
