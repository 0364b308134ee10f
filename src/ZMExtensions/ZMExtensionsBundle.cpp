/*
 * Finds the library's own strings and images: both lookups start from a bundle object built for
 * that call, and a string that cannot be found falls back to its key.
 */
#include "ZMExtensions/ZMExtensionsBundle.h"

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/StringsFile.h"
#include "platform/graphics/UIImage.h"

namespace zm {

platform::NSBundle ZMExtensionsBundle() {
    return platform::NSBundle(platform::NSBundle::mainBundle().resourcePath() / kZMExtensionsBundleFolder);
}

std::string ZMExtensionsLocalizedString(const std::string& key) {
    const auto bundle = ZMExtensionsBundle();
    const auto path = bundle.pathForResource(kZMExtensionsStringTable, "strings");
    if (!path) return key;
    // The table is read and parsed again for each lookup, so frequent callers pay for the file
    // access every time.
    const auto bytes = platform::NSFileManager::contentsAtPath(*path);
    if (!bytes) return key;
    const auto table = platform::StringsFile::parse(platform::toString(*bytes));
    const auto it = table.find(key);
    return it == table.end() ? key : it->second;
}

std::shared_ptr<platform::UIImage> ZMExtensionsImage(const std::string& name) {
    const auto bundle = ZMExtensionsBundle();
    return platform::UIImage::imageNamed(name, &bundle);
}

}  // namespace zm
