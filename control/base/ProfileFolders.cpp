/*
 * Builds the ordered list of folders the message catalogue searches, reaching the environment,
 * file system and registry only through the CatalogueEnvironment hooks. BaseProfileFolders gathers
 * the base folders. SearchProfileFolders then reads a "languages.xml" from each base folder that
 * has one, and LanguageSearch turns the locale into language subfolders of every base folder and
 * of its "osi" folder. A final FolderList merges these in order: language folders, base folders,
 * osi language folders, then each base's "osi". An exception while reading ends the search with an
 * empty list and its message text.
 */
#include "control/base/ProfileFolders.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "kernel/AsciiCase.h"
#include "control/base/AnsiText.h"
#include "control/base/BaseError.h"
#include "control/base/FileName.h"
#include "control/base/XmlReader.h"
#include "platform/fs/FileSystem.h"

namespace control::base {

namespace {

// An ordered list of existing folders without repeated addresses.
class FolderList {
public:
    explicit FolderList(const CatalogueEnvironment& env) : env_(env) {}

    // The normalized path is the key for repeats. A path that is not a folder is not remembered,
    // so a later Add of it checks again. Empty paths come from ResolveFolder when a folder cannot
    // be resolved, and they are dropped.
    void Add(std::string_view path) {
        if (path.empty()) return;
        std::string tidy = NormalizePath(path);
        if (seen_.count(tidy) != 0) return;
        if (!env_.isFolder(tidy)) return;
        seen_.insert(tidy);
        list_.push_back(std::move(tidy));
    }
    const std::vector<std::string>& List() const { return list_; }
    bool Empty() const { return list_.empty(); }

private:
    const CatalogueEnvironment& env_;
    std::vector<std::string> list_;
    std::set<std::string> seen_;
};

// A folder named the Windows way goes through the Windows-path file system;
// without one such a folder is not present. Other names are host paths.
std::string ResolveFolder(const CatalogueEnvironment& env, std::string_view name) {
    // An empty result means absent, and FolderList::Add ignores it.
    if (!LooksLikeWindowsPath(name)) return std::string(name);
    if (env.fileSystem == nullptr) return {};
    const std::optional<std::filesystem::path> host = env.fileSystem->ToHost(name);
    if (!host) return {};
    const std::u8string s = host->u8string();
    return std::string(s.begin(), s.end());
}

// One "languages.xml": locale name to the element's "src", if it has one.
using LanguageMap = std::map<std::string, std::optional<std::string>, std::less<>>;

LanguageMap ReadLanguages(const CatalogueEnvironment& env, const std::string& path) {
    const XmlElement root = ParseXml(env.readFile(path), path);
    const XmlElement* body = nullptr;
    // The body is either the root itself or the root's first BODY child; a root with neither
    // throws.
    if (root.name == "BODY") {
        body = &root;
    } else {
        const std::vector<const XmlElement*> bodies = root.Children("BODY");
        if (bodies.empty()) ThrowMessage(MakeMessage("XMLAnno.extra_body"));
        body = bodies.front();
    }
    if (body == nullptr) ThrowMessage(MakeMessage("XMLAnno.no_body"));
    LanguageMap map;
    for (const XmlElement* language : body->Children("LANGUAGE")) {
        const std::optional<std::string_view> locale = language->Attribute("locale");
        // A LANGUAGE element without a locale is skipped. A missing src is stored as empty, and a
        // repeated locale keeps the src of its last element.
        if (!locale) continue;
        std::optional<std::string> src;
        if (const auto s = language->Attribute("src")) src = std::string(*s);
        map[std::string(*locale)] = std::move(src);
    }
    return map;
}

struct LanguageSearch {
    FolderList* languages;
    FolderList* osiLanguages;
    const std::vector<std::string>* base;
    const std::vector<LanguageMap>* maps;

    // Each base folder contributes folder/sub as a language folder and folder/osi/sub as an osi
    // language folder, only where these exist.
    void AddFor(std::string_view sub) const {
        for (const std::string& folder : *base) {
            languages->Add(JoinPath(folder, sub));
            osiLanguages->Add(JoinPath(JoinPath(folder, "osi"), sub));
        }
    }

    // Within a map the exact name is tried before its "downcase^" lowercase key, and the first map
    // in base order that knows the variant decides. A known variant adds its src subfolder, adding
    // nothing when src is missing or empty, and ends the search. An unknown variant is used as a
    // subfolder name itself before the next variant is tried.
    void Try(std::string_view localeName) const {
        for (const std::string& variant : LocaleVariants(localeName)) {
            const std::string folded = "downcase^" + kernel::AsciiLower(variant);
            const std::optional<std::string>* found = nullptr;
            for (const LanguageMap& map : *maps) {
                if (auto it = map.find(variant); it != map.end()) {
                    found = &it->second;
                } else if (auto it2 = map.find(folded); it2 != map.end()) {
                    found = &it2->second;
                }
                if (found != nullptr) break;
            }
            if (found != nullptr) {
                if (found->has_value() && !(*found)->empty()) AddFor(**found);
                return;
            }
            AddFor(variant);
        }
    }
};

}  // namespace

std::vector<std::string> LocaleVariants(std::string_view localeName) {
    std::vector<std::string> variants;
    variants.emplace_back(localeName);
    // The cut points are tried in this fixed order, not by position. For "de_DE.UTF-8" the
    // variants are "de_DE.UTF-8", then "de_DE" from the '.', then "de" from the '_'.
    for (char c : {'@', '.', '_', ' '}) {
        const std::size_t pos = localeName.find(c);
        // A cut at 0 would give an empty name, so it is skipped.
        if (pos == std::string_view::npos || pos == 0) continue;
        variants.emplace_back(localeName.substr(0, pos));
    }
    return variants;
}

std::vector<std::string> BaseProfileFolders(const CatalogueEnvironment& env) {
    FolderList base(env);
    if (env.getEnv) {
        if (const std::optional<std::string> dir = env.getEnv(kConfigDirVariable); dir && !dir->empty()) {
            base.Add(ResolveFolder(env, *dir));
        }
    }
    if (env.programFolder) {
        const std::string program = env.programFolder();
        // The program folder must exist. Its "profiles" relatives are looked for in it, in its
        // parent and in its grandparent.
        if (!program.empty() && env.isFolder(program)) {
            const std::string parent = ParentFolder(program);
            base.Add(program);
            base.Add(JoinPath(program, "DjVu/profiles"));
            base.Add(JoinPath(program, "profiles"));
            base.Add(JoinPath(parent, "profiles"));
            base.Add(JoinPath(ParentFolder(parent), "profiles"));
        }
    }
    if (env.registry != nullptr) {
        for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
            const std::optional<std::string> value =
                env.registry->ReadString(root, kProfilesKey, "", kMaxProfilesValueBytes);
            // The registry text is in the ANSI code page and is converted to UTF-8 before being
            // resolved as a folder name.
            if (value && value->size() <= kMaxProfilesValueBytes) base.Add(ResolveFolder(env, AnsiToUtf8(*value)));
        }
    }
    base.Add(ResolveFolder(env, kFixedProfilesFolder));
    return base.List();
}

ProfileSearch SearchProfileFolders(const CatalogueEnvironment& env) {
    ProfileSearch result;
    try {
        const std::vector<std::string> base = BaseProfileFolders(env);

        std::vector<LanguageMap> maps;
        for (const std::string& folder : base) {
            const std::string file = JoinPath(folder, "languages.xml");
            // Maps keep the order of the base folders, which decides precedence in Try. A file
            // that cannot be parsed throws and ends the whole search.
            if (env.isFile(file)) maps.push_back(ReadLanguages(env, file));
        }

        FolderList languages(env);
        FolderList osiLanguages(env);
        const LanguageSearch search{&languages, &osiLanguages, &base, &maps};
        search.Try(env.localeName ? env.localeName() : std::string("C"));
        // Falls back to "C" only when no language folder was found; osi language folders do not
        // count toward this.
        if (languages.Empty()) search.Try("C");

        FolderList all(env);
        for (const std::string& f : languages.List()) all.Add(f);
        for (const std::string& f : base) all.Add(f);
        for (const std::string& f : osiLanguages.List()) all.Add(f);
        // FolderList drops any "osi" folder that is already listed.
        for (const std::string& f : base) all.Add(JoinPath(f, "osi"));
        result.folders = all.List();
    } catch (const BaseError& e) {
        result.folders.clear();
        result.error = e.MessageText();
    } catch (const std::exception& e) {
        result.folders.clear();
        // Exceptions other than BaseError give their what() text passed through CleanParameter.
        result.error = CleanParameter(e.what());
    }
    return result;
}

}  // namespace control::base
