#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/CGGeometry.h"
#include "platform/foundation/Error.h"

namespace platform {
class UIImage;
}

namespace kestrin {

class CardFileEncodings;
class ITEM;
class ItemInterationController;
class ItemServices;

// The pictures of one item that change: the image slots waiting for the
// commit (icon, document images, document preview, card thumbnails) and
// their writers, the pictures drawn through the registered renderer, the
// regeneration of the thumbnails, and the preview picture of a template.
// Owned by the item's controller (which outlives it); the slots belong to the
// main thread, and the commit writes them from a snapshot. See
// ItemInterationController for each operation's contract.
class ItemPictures {
public:
    // Images are shared and never change; null means none.
    using ImagePtr = std::shared_ptr<platform::UIImage>;
    using RegenerationCompletion = std::function<void(bool, const std::string&)>;

    // `services` are the owner's, which outlive this collaborator.
    ItemPictures(ItemInterationController& owner, const ItemServices& services);
    ~ItemPictures();
    ItemPictures(const ItemPictures&) = delete;
    ItemPictures& operator=(const ItemPictures&) = delete;

    // ---- Pending image slots ----
    const ImagePtr& cacheIcon() const { return cacheIcon_; }
    bool cacheIconToBeSaved() const { return cacheIconToBeSaved_; }
    void setCacheIcon(const ImagePtr& image);
    const ImagePtr& cacheImageFileTypeDoc() const { return cacheImageFileTypeDoc_; }
    bool cacheImageFileTypeDocToBeSaved() const { return cacheImageFileTypeDocToBeSaved_; }
    const ImagePtr& cacheImageFileTypeDoc2() const { return cacheImageFileTypeDoc2_; }
    bool cacheImageFileTypeDocToBeSaved2() const { return cacheImageFileTypeDocToBeSaved2_; }
    const ImagePtr& cachePreviewDoc() const { return cachePreviewDoc_; }
    bool cachePreviewDocToBeSaved() const { return cachePreviewDocToBeSaved_; }
    const ImagePtr& cacheFullSizeCard() const { return cacheFullSizeCard_; }
    const ImagePtr& cacheFullSizeCardTitle() const { return cacheFullSizeCardTitle_; }
    bool cacheFulSizeCardToBeSaved() const { return cacheFulSizeCardToBeSaved_; }
    void setCacheFullSizeCard(const ImagePtr& image);
    void setCacheFullSizeCardTitle(const ImagePtr& image);
    void resetCacheFullSizeCard();
    void clearCacheInformation();
    bool setImageNamedForFileTypeDocSecondImage(const std::string& name, const ImagePtr& image,
                                                const ImagePtr& secondImage, platform::Error* error);
    int compressionTypeForFile();
    // The icon and the full-size card, read from the slot or the store.
    ImagePtr getIcon();
    void setIconAtURL(const ImagePtr& image, const std::optional<std::string>& url);
    ImagePtr getCacheFullSizeCard();
    void deprecateThumbnailInformation();
    bool errorDocumentPreviewIsMissing() const { return errorDocumentPreviewIsMissing_; }
    void setErrorDocumentPreviewIsMissing(bool missing) { errorDocumentPreviewIsMissing_ = missing; }

    // ---- Writers ----
    ImagePtr saveImageOnDisk(const ImagePtr& image, int compression, int type);
    bool commitOnDiskIcon(platform::Error* error);
    bool commitOnDiskImageDocFile(platform::Error* error);
    bool commitOnDiskImageDocFile2(platform::Error* error);
    bool commitOnDiskDocumentPreview(platform::Error* error);
    bool commitOnDiskCacheFullSizeCard(platform::Error* error);
    bool setIconCacheOnDisk(const ImagePtr& image);
    bool generateCacheIconIfNecessary();
    bool prepareThumbnailAndMiniatureWithoutSavingInDB();
    bool isPreparingThumbnailAndMiniatureWithoutSavingInDB() const {
        return prepareThumbnailAndMiniatureWithoutSavingInDB_;
    }
    bool isRefreshingCacheFileStatusInBackground() const { return isRefreshingCacheFileStatusInBackground_; }

    // ---- The commit's image step (ItemCommit) ----
    // What the image writers of one commit need, copied on the main queue.
    struct ImageDiskSnapshot;
    std::shared_ptr<ImageDiskSnapshot> takeImageDiskSnapshot();
    // Any thread; touch only the snapshot and the files it names.
    static bool runImageWritesBeforeImport(ImageDiskSnapshot& images, platform::Error* error);
    static bool runImageWritesAfterImport(ImageDiskSnapshot& images, platform::Error* error);
    // Main queue: a slot written is emptied unless replaced meanwhile.
    void applyImageDiskResult(const ImageDiskSnapshot& images);
    // Every file the image step writes or removes.
    static std::vector<std::filesystem::path> imagePathsOf(const ImageDiskSnapshot& images);

    // ---- Drawing and regeneration ----
    ImagePtr getImageForFileDoc();
    ImagePtr getImage2ForFileDoc();
    ImagePtr generateDocumentPreview();
    ImagePtr generateDocumentPreview2();
    ImagePtr loadDocumentPreview();
    ImagePtr getDocumentPreview();
    void setDocumentPreview(const ImagePtr& image);
    void generateDocumentPreviews();
    bool generateAndCommitOnDiskMiniaturePictureIfNecessary();
    bool generateAndCommitOnDiskMiniatureForImage();
    static platform::CGSize imageSizeiOSFromImageForImageType(const ImagePtr& image, int type);
    ImagePtr generateProtectedItemPreview();
    ImagePtr generateCardFullSize();
    ImagePtr generateCardFullSizeiOS();
    ImagePtr generateProtectedCardFullSizeiOS();
    ImagePtr generateCardTitleFullSize();
    void generateMacThumbnail();
    void generateThumbnailAndOtherCache();
    void generateThumbnailAndOtherCacheFromItemController();
    void regenerateCacheInformation();
    void regenerateCacheInformationAsychWithCompletionBlock(const RegenerationCompletion& completion);

    // ---- Template preview ----
    std::shared_ptr<platform::UIImage> configPreview();
    void generateConfigPreview();
    static std::shared_ptr<platform::UIImage> storedPreview(const ITEM& item, const ItemServices& services);
    static bool regeneratePreview(const std::shared_ptr<ITEM>& item, const std::shared_ptr<const ItemServices>& services);

private:
    ItemInterationController& owner_;
    const ItemServices& services_;
    ImagePtr cacheIcon_;
    bool cacheIconToBeSaved_ = false;
    ImagePtr cacheImageFileTypeDoc_;
    bool cacheImageFileTypeDocToBeSaved_ = false;
    ImagePtr cacheImageFileTypeDoc2_;
    bool cacheImageFileTypeDocToBeSaved2_ = false;
    ImagePtr cachePreviewDoc_;
    bool cachePreviewDocToBeSaved_ = false;
    ImagePtr cacheFullSizeCard_;
    // The card's files, made ahead from cacheFullSizeCard_ (when pending).
    std::shared_ptr<CardFileEncodings> cardEncodings_;
    ImagePtr cacheFullSizeCardTitle_;
    bool cacheFulSizeCardToBeSaved_ = false;
    bool prepareThumbnailAndMiniatureWithoutSavingInDB_ = false;
    bool errorDocumentPreviewIsMissing_ = false;
    bool isRefreshingCacheFileStatusInBackground_ = false;
};

}  // namespace kestrin
