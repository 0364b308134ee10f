// EncFileManagement: the preview pictures of the templates, kept in clear in
// the preview folder of the cache root and named by template identifier.
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

// The preview file of the identifier; none when the identifier could name a
// file outside the folder or the folder is missing.
std::optional<std::filesystem::path> previewPath(const std::optional<std::string>& itemID) {
    if (!itemID || !EncFileManagement::isSafePathComponent(*itemID)) return std::nullopt;
    auto folder = EncFileManagement::dirPreviewItem();
    if (!folder) return std::nullopt;
    return *folder / *itemID;
}

}  // namespace

std::shared_ptr<platform::UIImage> EncFileManagement::getPreviewForItem(const std::optional<std::string>& itemID) {
    auto path = previewPath(itemID);
    if (!path || !platform::NSFileManager::fileExistsAtPath(*path)) return nullptr;
    auto data = platform::NSFileManager::contentsAtPath(*path);
    if (!data) return nullptr;
    return platform::UIImage::imageWithData(*data, platform::DeviceProfile::current().scale);
}

bool EncFileManagement::createPreviewForItem(const std::optional<std::string>& itemID,
                                             const std::shared_ptr<platform::UIImage>& image) {
    if (!itemID || !image) return false;
    auto path = previewPath(itemID);
    if (!path) {
        DDLogError("Error creating item preview: path not correctly built. itemID: {}.", *itemID);
        return false;
    }
    auto png = platform::UIImagePNGRepresentation(image);
    if (!png) return false;
    // The rename replaces the earlier preview in one step: a failed write
    // keeps it, and no reader ever finds half a picture.
    platform::Error error;
    if (!platform::NSFileManager::writeAtomically(*path, *png, platform::NSFileManager::Protection::Complete, &error)) {
        DDLogError("Error writing item preview {}: {}", *itemID, error.localizedDescription());
        return false;
    }
    return true;
}

}  // namespace kestrin
