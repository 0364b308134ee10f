#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIImage;
}

namespace kestrin {

// The app's picture resources as the item model sees them: the main bundle's
// resource folder, then its "images" folder where the drawn resources live.
// Safe on any thread.
class AppImageResources {
public:
    // The picture of that name (with or without extension, "@2x"/"@3x"
    // variants tried); null when no resource holds it.
    static std::shared_ptr<platform::UIImage> imageNamed(const std::string& name);
    // The file of that resource name; a name without extension is looked up
    // as a PNG. Empty when there is none.
    static std::optional<std::filesystem::path> pathForImageNamed(const std::string& name);
    // Whether a name read from stored data can only name a file inside its
    // folder: not empty, no "/" or "\\", no NUL, not "." and no "..".
    static bool isResourceName(const std::string& name);
};

}  // namespace kestrin
