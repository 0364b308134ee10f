#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSBundle.h"

namespace platform {
class UIImage;
}

// The library's own resources, apart from the app's: a folder
// "ZMExtensions" in the main bundle's resource folder, holding its Info.plist,
// its string table and its images.
namespace zm {

inline constexpr const char* kZMExtensionsBundleFolder = "ZMExtensions";
inline constexpr const char* kZMExtensionsStringTable = "ZMExtensionsLocalizable";

// The library's bundle, looked up again on every call (nothing is cached, so
// a test that moves the main bundle moves this one too).
platform::NSBundle ZMExtensionsBundle();

// The translation of `key` in the library's table "ZMExtensionsLocalizable";
// a key the table lacks (or a missing table) answers the key itself.
std::string ZMExtensionsLocalizedString(const std::string& key);

// The image of that name in the library's bundle, or null when it has none.
std::shared_ptr<platform::UIImage> ZMExtensionsImage(const std::string& name);

}  // namespace zm
