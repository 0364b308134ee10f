// ItemInterationController: document previews, card pictures drawn through the
// registered renderer, the regeneration of an item's thumbnails, and the
// preview picture of a template.
#include <filesystem>

#include "common/SystemVersionManager.h"
#include "items/AppImageResources.h"
#include "items/ItemImageRenderer.h"
#include "items/ItemCommit.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainQueueReleased.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

using ImagePtr = ItemInterationController::ImagePtr;

namespace {

bool inConfigStore(const std::shared_ptr<ContextObject>& store) {
    return store && store->name() == ContextManagement::kConfigContextName;
}

}  // namespace

// ---- Document images and previews ----

ImagePtr ItemInterationController::getImageForFileDoc() {
    platform::assertMainQueue();
    if (cacheImageFileTypeDoc_) return cacheImageFileTypeDoc_;
    const auto copy = fileNotEncryptedOnDisk(false);
    if (!copy) return nullptr;
    // A file that is no picture gives none; it never stops the caller.
    cacheImageFileTypeDoc_ = platform::UIImage::imageWithContentsOfFile(copy->string());
    clearFileNotEncryptedOnDiskIfNecessary();
    return cacheImageFileTypeDoc_;
}

ImagePtr ItemInterationController::getImage2ForFileDoc() {
    platform::assertMainQueue();
    if (!cacheImageFileTypeDoc2_) cacheImageFileTypeDoc2_ = getImageForDocumentType(FileTypeFileDocument2);
    return cacheImageFileTypeDoc2_;
}

ImagePtr ItemInterationController::generateDocumentPreview() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateDocumentPreviewiOS(*this) : nullptr;
}

ImagePtr ItemInterationController::generateDocumentPreview2() {
    platform::assertMainQueue();
    return docType() == DocumentType::kScanDoubleImage ? getImage2ForFileDoc() : nullptr;
}

ImagePtr ItemInterationController::loadDocumentPreview() {
    platform::assertMainQueue();
    switch (docType()) {
        case DocumentType::kImage:
        case DocumentType::kScanImage:
        case DocumentType::kPDF:
        case DocumentType::kVideo:
            return getImageForDocumentType(FileTypePreviewFileDocument);
        case DocumentType::kScanDoubleImage:
            return getImageForDocumentType(isFrontCardSide() ? FileTypePreviewFileDocument
                                                             : FileTypePreviewFileDocument2);
        case DocumentType::kNotSupported:
            return AppImageResources::imageNamed("Card_Not_Supported.png");
        default:
            return nullptr;
    }
}

ImagePtr ItemInterationController::getDocumentPreview() {
    platform::assertMainQueue();
    if (cachePreviewDoc_) return cachePreviewDoc_;
    cachePreviewDoc_ = loadDocumentPreview();
    if (!cachePreviewDoc_) setDocumentPreview(generateDocumentPreview());
    return cachePreviewDoc_;
}

void ItemInterationController::setDocumentPreview(const ImagePtr& image) {
    platform::assertMainQueue();
    cachePreviewDoc_ = image;
    cachePreviewDocToBeSaved_ = image != nullptr;
}

void ItemInterationController::generateDocumentPreviews() {
    platform::assertMainQueue();
    if (fileExistForType(FileTypePreviewFileDocument)) return;
    if (auto preview = generateDocumentPreview())
        saveImageOnDisk(preview, compressionForCache(), FileTypePreviewFileDocument);
    if (auto preview = generateDocumentPreview2())
        saveImageOnDisk(preview, compressionForCache(), FileTypePreviewFileDocument2);
}

bool ItemInterationController::generateAndCommitOnDiskMiniaturePictureIfNecessary() {
    platform::assertMainQueue();
    switch (docType()) {
        case DocumentType::kVideo:
            return generateAndCommitOnDiskMiniatureForVideo();
        case DocumentType::kImage:
            return generateAndCommitOnDiskMiniatureForImage();
        default:
            return true;
    }
}

bool ItemInterationController::generateAndCommitOnDiskMiniatureForImage() {
    platform::assertMainQueue();
    // No smaller copies are kept: readers fall back on the document itself.
    getImageForFileDoc();
    return true;
}

platform::CGSize ItemInterationController::imageSizeiOSFromImageForImageType(const ImagePtr& image, int type) {
    if (!image) return {};
    // The size the cache writer fits the picture to; a type without one keeps the picture as it is.
    const platform::CGSize expected = EncFileManagement::expectedSizeForDocType(type);
    if (expected.width == 0 && expected.height == 0) return image->size();
    return expected;
}

// ---- Card pictures ----

ImagePtr ItemInterationController::generateProtectedItemPreview() {
    platform::assertMainQueue();
    if (docType() == DocumentType::kStandardCard) return generateProtectedCardFullSizeiOS();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateProtectedDocumentPreview(*this) : nullptr;
}

ImagePtr ItemInterationController::generateCardFullSize() { return generateCardFullSizeiOS(); }

ImagePtr ItemInterationController::generateCardFullSizeiOS() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateCardFullSizeiOSProtected(*this, false) : nullptr;
}

ImagePtr ItemInterationController::generateProtectedCardFullSizeiOS() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateCardFullSizeiOSProtected(*this, true) : nullptr;
}

ImagePtr ItemInterationController::generateCardTitleFullSize() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateCardTitleFullSize(*this) : nullptr;
}

void ItemInterationController::generateMacThumbnail() {
    platform::assertMainQueue();
    if (cacheFullSizeCard_) return;
    if (auto card = generateCardFullSize()) setCacheFullSizeCard(card);
}

void ItemInterationController::generateThumbnailAndOtherCacheFromItemController() {
    platform::assertMainQueue();
    if (cacheFullSizeCard_) return;
    auto card = generateCardFullSize();
    // A card that could not be drawn is not made pending: a pending empty
    // card would fail every later commit of the item. The thumbnail stays
    // missing and the thumbnail queue reports the item instead.
    if (!card) return;
    const bool wasPending = cacheFulSizeCardToBeSaved_;
    setCacheFullSizeCard(card);
    if (SystemVersionManager::isIpad()) return;
    if (auto title = generateCardTitleFullSize()) return setCacheFullSizeCardTitle(title);
    cacheFullSizeCard_.reset();
    cacheFulSizeCardToBeSaved_ = wasPending;
}

void ItemInterationController::generateThumbnailAndOtherCache() {
    platform::assertMainQueue();
    generateDocumentPreviews();
    generateAndCommitOnDiskMiniaturePictureIfNecessary();
    generateThumbnailAndOtherCacheFromItemController();
    removeItemPreviewCache();
}

// ---- Regeneration ----

void ItemInterationController::regenerateCacheInformation() {
    platform::assertMainQueue();
    if (!isEncryptionKeyAvailable() || informationIsNotAvailable()) return;
    generateThumbnailAndOtherCache();
    saveChangeOnDisk();
    generateCacheIconIfNecessary();
    removeDeprecatedImageIfNecessary();
    clearCacheInformation();
    if (auto record = dbItem()) ItemStatusManager::sharedInstance()->removeItemFromQueueForThumbnailGeneration(*record);
}

void ItemInterationController::regenerateCacheInformationAsychWithCompletionBlock(
    const RegenerationCompletion& completion) {
    platform::assertMainQueue();
    const std::string id = itemID().value_or("");
    auto refuse = [completion, id] {
        platform::DispatchQueue::main()->async([completion, id] {
            if (completion) completion(false, id);
        });
    };
    const uint32_t current = status();
    if (informationIsNotAvailable() || current == UnknownAsNotAuthenticated || current == MissingKey ||
        isItemInCreationState())
        return refuse();
    generateThumbnailAndOtherCache();
    // Without a card picture (no renderer, or one that could not draw this
    // item) the regeneration has failed: nothing is written.
    if (!cacheFullSizeCard_) {
        DDLogWarn("thumbnail generation failed for item {}", id);
        return refuse();
    }
    // Everything the worker writes is copied here; it never touches the
    // controller or the records.
    platform::MainQueueReleased<ItemCommit::DiskSnapshot> snapshot(itemCommit().takeDiskSnapshot());
    const ImagePtr icon = hasIcon() ? getIcon() : nullptr;
    const auto iconCacheURL = urlForFileType(FileTypeItemIconCache);
    const auto device = deviceID();
    isRefreshingCacheFileStatusInBackground_ = true;
    // The worker's references to the controller and to the snapshot (which
    // holds the store) are let go on the main queue.
    platform::MainQueueReleased<ItemInterationController> self(shared_from_this());
    platform::DispatchQueue::global(platform::DispatchPriority::Default)->async([=] {
        platform::Error error;
        const bool written = ItemCommit::runDiskSnapshot(*snapshot, &error);
        if (written && icon && iconCacheURL)
            file_structure::saveImage(*iconCacheURL,
                                      EncFileManagement::resizeImageForDocumentType(icon, FileTypeItemIconCache), 0,
                                      device);
        if (!written) DDLogWarn("thumbnail files not written: {}", error.localizedDescription());
        platform::DispatchQueue::main()->async([=, self = self.get(), snapshot = snapshot.get()] {
            self->itemCommit().applyDiskResult(*snapshot);
            self->isRefreshingCacheFileStatusInBackground_ = false;
            if (completion) completion(written, id);
        });
    });
}

// ---- Template preview ----

std::shared_ptr<platform::UIImage> ItemInterationController::configPreview() {
    platform::assertMainQueue();
    if (informationIsNotAvailable() || !inConfigStore(context_)) return nullptr;
    return storedPreview(*item_);
}

void ItemInterationController::generateConfigPreview() {
    platform::assertMainQueue();
    if (!informationIsNotAvailable() && inConfigStore(context_)) regeneratePreview(item_);
}

std::shared_ptr<platform::UIImage> ItemInterationController::storedPreview(const ITEM& item) {
    platform::assertMainQueue();
    return EncFileManagement::sharedInstance()->getPreviewForItem(item.ITEM_ID());
}

bool ItemInterationController::regeneratePreview(const std::shared_ptr<ITEM>& item) {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    if (!item || !renderer) return false;
    auto ic = ItemICFactory::ItemInterationControllerWithItem(item);
    if (!ic) return false;
    auto card = renderer->generateCardFullSizeiOSProtected(*ic, false);
    if (!card) return false;
    // Previews are shown at the size of the card-grid thumbnails.
    auto preview = EncFileManagement::resizeImageForDocumentType(card, FileTypeThumbnailCardSpringBoard);
    return EncFileManagement::sharedInstance()->createPreviewForItem(item->ITEM_ID(), preview);
}

}  // namespace kestrin
