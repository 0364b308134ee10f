/*
 * Picks a default picture by comparing a name with the keys in the icon files' names. iconWithName
 * lists the files, lets bestIconFileForName choose one and loads it from the first folder that
 * holds it. Since the resource folder comes before the generated one, its file wins when both have
 * the same name.
 */
#include "items/BestIconManager.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/NSString+extensionUtil.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/UIImage.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> folders() {
    const auto& bundle = platform::NSBundle::mainBundle();
    std::vector<fs::path> result{bundle.resourcePath() / BestIconManager::kFolder};
    if (!bundle.generatedResourcePath().empty())
        result.push_back(bundle.generatedResourcePath() / BestIconManager::kFolder);
    return result;
}

// The extension is compared in lower case, so "A.JPG" counts as well.
bool isJpg(const fs::path& path) { return platform::unicode::lowercase(path.extension().string()) == ".jpg"; }

}  // namespace

const std::map<std::string, std::vector<std::string>>& BestIconManager::aliases() {
    static const std::map<std::string, std::vector<std::string>> table = {{"appleid", {"apple"}}};
    return table;
}

std::string BestIconManager::keyOfFile(const std::string& fileName) {
    std::string key = fs::path(fileName).stem().string();
    const std::string prefix = kFilePrefix;
    // Each search starts at the beginning again, so a prefix that forms when the text around a
    // removed one closes up goes too. "item_default_icon_appleid.jpg" ends as "appleid".
    for (size_t at = key.find(prefix); at != std::string::npos; at = key.find(prefix)) key.erase(at, prefix.size());
    return key;
}

std::vector<std::string> BestIconManager::defaultIconFiles() {
    // The set sorts the names and merges one found in both folders into a single entry.
    std::set<std::string> names;
    for (const auto& folder : folders()) {
        std::error_code error;
        // With the error code a missing folder throws nothing: the loop is simply not entered.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error) && isJpg(it->path())) names.insert(it->path().filename().string());
    }
    return {names.begin(), names.end()};
}

// The first match wins, not the longest: with files for the keys "app" and "apple", in name order,
// the name "Apple" gets the "app" file. Aliases are tried before the file's own key, so "My Apple
// account" finds the "appleid" file.
std::optional<std::string> BestIconManager::bestIconFileForName(const std::optional<std::string>& name,
                                                                const std::vector<std::string>& files) {
    if (!name) return std::nullopt;
    for (const auto& file : files) {
        const std::string key = keyOfFile(file);
        if (const auto found = aliases().find(key); found != aliases().end())
            for (const auto& alias : found->second)
                if (extensionUtil::contain(*name, alias)) return file;
        // An empty key would match every name: such a file is never chosen.
        if (!key.empty() && extensionUtil::contain(*name, key)) return file;
    }
    return std::nullopt;
}

std::shared_ptr<platform::UIImage> BestIconManager::iconWithName(const std::optional<std::string>& name) {
    const auto file = bestIconFileForName(name, defaultIconFiles());
    if (!file) return nullptr;
    for (const auto& folder : folders()) {
        const fs::path path = folder / *file;
        std::error_code error;
        // The file is looked for again because it may have gone since the listing; then the next
        // folder is tried, and in the end the result is null.
        if (fs::is_regular_file(path, error)) return platform::UIImage::imageWithContentsOfFile(path.string());
    }
    return nullptr;
}

}  // namespace kestrin
