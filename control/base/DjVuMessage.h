#pragma once
// The full message catalogue: entries read from "messages.xml" in the first
// profile folder that has a usable one, and from the files it includes.

#include <string>
#include <vector>

#include "control/base/DjVuMessageLite.h"
#include "control/base/ProfileFolders.h"
#include "control/base/XmlReader.h"

namespace control::base {

// Included files nest at most this deep; a deeper include is reported and skipped.
inline constexpr int kMaxIncludeDepth = 64;

class DjVuMessage : public DjVuMessageLite {
public:
    // Loads the message files from the folders of a profile search, using
    // env to test for and read files. An error of the search becomes a
    // pending error and no file is read.
    DjVuMessage(const CatalogueEnvironment& env, const ProfileSearch& search);
    // Searches the profile folders with env first.
    explicit DjVuMessage(const CatalogueEnvironment& env);

    // The profile folders of the process, found on the first call with the
    // process's environment and the same ever after.
    static std::vector<std::string> FindProfileFolders();
    // The whole result of that search, error included.
    static ProfileSearch ProcessProfileSearch();

    // The files that were read, in order.
    const std::vector<std::string>& FilesRead() const { return filesRead_; }

private:
    void Load(const CatalogueEnvironment& env, const std::vector<std::string>& folders);
    bool LoadFirst(const CatalogueEnvironment& env, const std::vector<std::string>& folders,
                   const std::string& fileName, int depth, std::vector<const XmlElement*>& bodies);

    std::vector<std::unique_ptr<XmlElement>> documents_;
    std::vector<std::string> filesRead_;
};

// The text of one MESSAGE element: its "value" attribute, or else its
// content starting after the first line feed when nothing but white space
// comes before it; trailing white space cut either way.
std::string EntryText(const XmlElement& message);

}  // namespace control::base
