#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// The app's bundle: its resource folder and its information dictionary
// ("Info.plist" in the resources). The resource folder is KESTRIN_RESOURCES
// when set, else the folder installed beside the executable, else the source
// tree's resources.
class NSBundle {
public:
    static NSBundle& mainBundle();

    const std::filesystem::path& resourcePath() const { return resourcePath_; }
    // The path of a resource, or nullopt when the file does not exist.
    std::optional<std::filesystem::path> pathForResource(const std::string& name,
                                                         const std::string& extension) const;
    const Value& infoDictionary() const { return info_; }
    // An Info key; null when absent.
    const Value& objectForInfoDictionaryKey(const std::string& key) const { return info_[key]; }
    std::string bundleIdentifier() const;

    // Points the main bundle at another resource folder (tests).
    static void setResourcePath(const std::filesystem::path& path);

    // A bundle over a resource folder; the app uses mainBundle().
    explicit NSBundle(std::filesystem::path resourcePath);

private:
    std::filesystem::path resourcePath_;
    Value info_;
};

// The translation of an English source string from the main bundle's default
// string table ("Localizable.strings"); a missing key answers the key itself.
std::string NSLocalizedString(const std::string& key);

}  // namespace platform
