#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIImage;
}

namespace kestrin {

class ItemInterationController;
class ItemServices;

// Reads the stored pictures of one item for the screens: by size class, by
// the item's status (with the status pictures standing in), its icon and
// backgrounds, the outdated copies kept while a thumbnail is redrawn, and the
// requests for a thumbnail that is missing. Holds nothing of its own: the
// pending slots are the item's pictures (ItemPictures). Owned by the item's
// controller (which outlives it); main thread. See ItemInterationController
// for each operation's contract.
class ItemPictureReader {
public:
    using ImagePtr = std::shared_ptr<platform::UIImage>;

    // `services` are the owner's, which outlive this collaborator.
    ItemPictureReader(ItemInterationController& owner, const ItemServices& services);
    ItemPictureReader(const ItemPictureReader&) = delete;
    ItemPictureReader& operator=(const ItemPictureReader&) = delete;

    // ---- Reading ----
    ImagePtr getImageForDocumentType(int type);
    int fileTypeForImageRatio(int ratio);
    ImagePtr imageForRatio(int ratio);
    ImagePtr thumbnailCard();
    ImagePtr thumbnailListModeCard();
    ImagePtr cardThumbnailForInListMode(bool listMode);
    ImagePtr cardThumbnailWithStatusListMode(uint32_t status, bool listMode);

    // ---- Status pictures ----
    std::optional<std::string> errorFileResourceForStatusInListMode(uint32_t status, bool listMode);
    ImagePtr errorCardStatusInListMode(uint32_t status, bool listMode);
    ImagePtr cardThumbnailExplainingErrorInCaseCannotBeRead();
    std::optional<std::filesystem::path> urlCardThumbnailExplainingErrorInCaseCannotBeRead();

    // ---- Icon and backgrounds ----
    ImagePtr thumbnailListModeCardOrIconIfAvailable();
    ImagePtr thumbnailListModeIcon();
    bool hasDefaultIcon();
    bool hasIcon();
    std::optional<std::string> iconURL();
    ImagePtr getIconThumbnail();
    std::optional<std::filesystem::path> urlForCacheIcon();
    ImagePtr getCustomBackground();
    ImagePtr getCustomBackgroundLowResolution();
    bool isAnimationOnCardWhite();

    // ---- Missing thumbnails ----
    ImagePtr errorThumbnailAndTriggerNecessaryActionInListMode(bool listMode);
    ImagePtr errorThumbnailInListModeWithCompletion(bool listMode, const std::function<void(bool)>& completion);
    bool thumbnailNeedActivityInProgress();
    void thumbnailCardTitleWithCompletionContinueBlock(bool title, const std::function<void(ImagePtr)>& completion,
                                                       const std::function<void(bool&)>& continueBlock);

    // ---- Outdated copies ----
    std::optional<std::filesystem::path> urlForDeprecateThumbnailImageForListMode(bool listMode);
    std::optional<std::filesystem::path> urlForDeprecateThumbnailTitle();
    ImagePtr deprecateImageForListMode(bool listMode);
    ImagePtr deprecateImageForTitleListMode(bool listMode);
    void removeDeprecatedImageIfNecessary();
    void deprecateFileType(int type);
    void removeItemPreviewCache();

private:
    ItemInterationController& owner_;
    const ItemServices& services_;
};

}  // namespace kestrin
