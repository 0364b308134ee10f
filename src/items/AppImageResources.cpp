/*
 * Finds pictures and their files by resource name, leaving the lookup itself to the platform's
 * bundle and image classes and the name check to EncFileManagement.
 */
#include "items/AppImageResources.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

constexpr const char* kImagesFolder = "images";

platform::NSBundle imagesBundle() {
    const auto& main = platform::NSBundle::mainBundle();
    return platform::NSBundle(main.resourcePath() / kImagesFolder);
}

}  // namespace

std::shared_ptr<platform::UIImage> AppImageResources::imageNamed(const std::string& name) {
    // The platform lookup covers the resources and their "images" folder.
    return platform::UIImage::imageNamed(name);
}

bool AppImageResources::isResourceName(const std::string& name) {
    return EncFileManagement::isSafePathComponent(name);
}

std::optional<std::filesystem::path> AppImageResources::pathForImageNamed(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const std::filesystem::path file(name);
    // extension() includes the dot, which substr drops: "lock.jpg" is sought as "lock" of type
    // "jpg", plain "lock" as type "png".
    const std::string extension = file.has_extension() ? file.extension().string().substr(1) : "png";
    const std::string base = file.has_extension() ? file.stem().string() : name;
    // The main folder is asked first, so its file wins over one of the same name in the images
    // folder.
    if (auto path = platform::NSBundle::mainBundle().pathForResource(base, extension)) return path;
    return imagesBundle().pathForResource(base, extension);
}

}  // namespace kestrin
