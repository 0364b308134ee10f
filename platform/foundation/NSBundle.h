#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// The app's bundle: its resource folder and its information dictionary
// ("Info.plist" in the resources). The resource folder is KESTRIN_RESOURCES
// when set, else the folder installed beside the executable, else the source
// tree's resources. Resources made by the build (the seed database) live in a
// second, generated folder: KESTRIN_GENERATED_RESOURCES when set, else the
// build tree's; the main bundle looks there after its resource folder.
class NSBundle {
public:
    static NSBundle& mainBundle();

    const std::filesystem::path& resourcePath() const { return resourcePath_; }
    // The generated folder searched after resourcePath(); empty for none.
    const std::filesystem::path& generatedResourcePath() const { return generatedResourcePath_; }
    // The path of a resource in the resource folder, else in the generated
    // folder, or nullopt when neither holds the file.
    std::optional<std::filesystem::path> pathForResource(const std::string& name,
                                                         const std::string& extension) const;
    const Value& infoDictionary() const { return info_; }
    // An Info key; null when absent.
    const Value& objectForInfoDictionaryKey(const std::string& key) const { return info_[key]; }
    std::string bundleIdentifier() const;
    // The translation of `key` in the bundle's string table `table`
    // ("<table>.strings" in the resource folder; "Localizable" when empty).
    // A key the table lacks, or a missing table, answers `value`, or the key
    // itself when `value` is empty. Tables are read once and kept.
    std::string localizedStringForKey(const std::string& key, const std::string& value,
                                      const std::string& table) const;

    // Points the main bundle at another resource folder (tests).
    static void setResourcePath(const std::filesystem::path& path);
    // Points the main bundle at another generated folder (tests); an empty
    // path gives none, nullopt restores the default.
    static void setGeneratedResourcePath(const std::optional<std::filesystem::path>& path);

    // A bundle over a resource folder and, optionally, a generated folder;
    // the app uses mainBundle().
    explicit NSBundle(std::filesystem::path resourcePath, std::filesystem::path generatedResourcePath = {});

private:
    std::filesystem::path resourcePath_;
    std::filesystem::path generatedResourcePath_;
    Value info_;
};

// The translation of an English source string from the main bundle's default
// string table ("Localizable.strings"); a missing key answers the key itself.
std::string NSLocalizedString(const std::string& key);

}  // namespace platform
