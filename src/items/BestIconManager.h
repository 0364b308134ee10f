#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UIImage;
}

namespace kestrin {

// A default item picture for a name (an item's title, say), from the jpg
// files "item_default_icon_<key>.jpg" of the resource folder "DefaultIcons":
// the first file in name order whose key, or an alias of its key, the name
// contains, ignoring case and accents. Only files listed in that folder are
// read, so no name can reach outside it. Reads the folder on every call;
// safe on any thread.
class BestIconManager {
public:
    static constexpr const char* kFolder = "DefaultIcons";
    static constexpr const char* kFilePrefix = "item_default_icon_";

    // Alias words per key, built once ("appleid" -> "apple").
    static const std::map<std::string, std::vector<std::string>>& aliases();
    // The key of a file name: without its extension and every "item_default_icon_".
    static std::string keyOfFile(const std::string& fileName);
    // The jpg files of the folder (the resource folder's, then the generated
    // one's), sorted by name; empty when neither exists.
    static std::vector<std::string> defaultIconFiles();
    // The first of the files that matches the name; none for no name or no match.
    static std::optional<std::string> bestIconFileForName(const std::optional<std::string>& name,
                                                          const std::vector<std::string>& files);
    // The picture of the best file, loaded afresh; null when none matches.
    static std::shared_ptr<platform::UIImage> iconWithName(const std::optional<std::string>& name);
};

}  // namespace kestrin
