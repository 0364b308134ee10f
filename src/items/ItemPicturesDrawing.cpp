// Document previews, card pictures drawn through the registered renderer,
// the regeneration of an item's thumbnails, and the preview picture of a
// template.
#include "crypto/DataKeyFactory.h"
#include "items/ItemPictures.h"

#include <filesystem>

#include "common/SystemVersionManager.h"
#include "items/AppImageResources.h"
#include "items/ItemImageRenderer.h"
#include "items/ItemCommit.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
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
#include "store/Vault.h"
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

using ImagePtr = ItemInterationController::ImagePtr;

namespace {

// A null store counts as not being the template store, so callers need no separate check.
bool inConfigStore(const std::shared_ptr<ContextObject>& store) {
    return store && store->name() == ContextManagement::kConfigContextName;
}

}  // namespace

// ---- Document images and previews ----

ImagePtr ItemPictures::getImageForFileDoc() {
    platform::assertMainQueue();
    // The slot answers first. Otherwise the picture is decoded from an unencrypted copy of the
    // document, and the slot keeps it for later calls. The to-be-saved flag stays as it was, since
    // a picture read from disk is no change to commit. A failed decode leaves the slot null, so
    // the next call tries again.
    if (cacheImageFileTypeDoc_) return cacheImageFileTypeDoc_;
    const auto copy = owner_.fileNotEncryptedOnDisk(false);
    if (!copy) return nullptr;
    // A file that is no picture gives none; it never stops the caller.
    cacheImageFileTypeDoc_ = platform::UIImage::imageWithContentsOfFile(copy->string());
    // Must follow the decode, which still reads the file at that path.
    owner_.clearFileNotEncryptedOnDiskIfNecessary();
    return cacheImageFileTypeDoc_;
}

ImagePtr ItemPictures::getImage2ForFileDoc() {
    platform::assertMainQueue();
    // A null result is not remembered: while the second image is missing, each call asks the
    // controller again.
    if (!cacheImageFileTypeDoc2_) cacheImageFileTypeDoc2_ = owner_.getImageForDocumentType(FileTypeFileDocument2);
    return cacheImageFileTypeDoc2_;
}

ImagePtr ItemPictures::generateDocumentPreview() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateDocumentPreviewiOS(owner_) : nullptr;
}

ImagePtr ItemPictures::generateDocumentPreview2() {
    platform::assertMainQueue();
    // The preview of the second side is the second image itself, not a drawing by the renderer.
    // Other document types have no second side and give null.
    return owner_.docType() == DocumentType::kScanDoubleImage ? getImage2ForFileDoc() : nullptr;
}

// Looks only for a preview that already exists and touches no slot. Null tells getDocumentPreview
// to draw one.
ImagePtr ItemPictures::loadDocumentPreview() {
    platform::assertMainQueue();
    switch (owner_.docType()) {
        case DocumentType::kImage:
        case DocumentType::kScanImage:
        case DocumentType::kPDF:
        case DocumentType::kVideo:
            return owner_.getImageForDocumentType(FileTypePreviewFileDocument);
        case DocumentType::kScanDoubleImage:
            // A double scan keeps one preview file per side, so the side now facing up picks the
            // file.
            return owner_.getImageForDocumentType(owner_.isFrontCardSide() ? FileTypePreviewFileDocument
                                                             : FileTypePreviewFileDocument2);
        case DocumentType::kNotSupported:
            // Not being null, this bundled picture also keeps getDocumentPreview from drawing a
            // preview and marking it for saving.
            return AppImageResources::imageNamed("Card_Not_Supported.png");
        default:
            return nullptr;
    }
}

// Tries the slot, then the stored preview, then the renderer. Only a drawn preview goes through
// setDocumentPreview and so becomes pending; one loaded from the store is already on disk and is
// just kept.
ImagePtr ItemPictures::getDocumentPreview() {
    platform::assertMainQueue();
    if (cachePreviewDoc_) return cachePreviewDoc_;
    cachePreviewDoc_ = loadDocumentPreview();
    if (!cachePreviewDoc_) setDocumentPreview(generateDocumentPreview());
    return cachePreviewDoc_;
}

void ItemPictures::setDocumentPreview(const ImagePtr& image) {
    platform::assertMainQueue();
    cachePreviewDoc_ = image;
    // The flag follows the image, so passing null also withdraws a preview that was waiting for
    // the commit.
    cachePreviewDocToBeSaved_ = image != nullptr;
}

void ItemPictures::generateDocumentPreviews() {
    platform::assertMainQueue();
    // An item without a document has no preview to make (the renderer draws
    // none for it): its folder is not looked at.
    if (!owner_.hasFileDocument()) return;
    // The first preview's file stands for both sides: when it exists, neither side is drawn or
    // written again.
    if (owner_.fileExistForType(FileTypePreviewFileDocument)) return;
    // These previews go straight to disk through saveImageOnDisk and bypass the pending slot that
    // getDocumentPreview fills.
    if (auto preview = generateDocumentPreview())
        saveImageOnDisk(preview, ItemInterationController::compressionForCache(), FileTypePreviewFileDocument);
    if (auto preview = generateDocumentPreview2())
        saveImageOnDisk(preview, ItemInterationController::compressionForCache(), FileTypePreviewFileDocument2);
}

// True also covers the document types that have no miniature to make, so false can only come from
// the video or image step.
bool ItemPictures::generateAndCommitOnDiskMiniaturePictureIfNecessary() {
    platform::assertMainQueue();
    switch (owner_.docType()) {
        case DocumentType::kVideo:
            return owner_.generateAndCommitOnDiskMiniatureForVideo();
        case DocumentType::kImage:
            return generateAndCommitOnDiskMiniatureForImage();
        default:
            return true;
    }
}

bool ItemPictures::generateAndCommitOnDiskMiniatureForImage() {
    platform::assertMainQueue();
    // No smaller copies are kept: readers fall back on the document itself.
    getImageForFileDoc();
    // True even when the document gave no picture; the call above only fills the slot ahead of its
    // readers.
    return true;
}

platform::CGSize ItemPictures::imageSizeiOSFromImageForImageType(const ImagePtr& image, int type) {
    if (!image) return {};
    // The size the cache writer fits the picture to; a type without one keeps the picture as it is.
    const platform::CGSize expected = EncFileManagement::expectedSizeForDocType(type);
    // Zero in both dimensions means the type has no fixed size. A 1200 x 800 picture then keeps
    // 1200 x 800, while a type expecting 300 x 200 gives 300 x 200 whatever the picture measures.
    // A null image gives a zero size.
    if (expected.width == 0 && expected.height == 0) return image->size();
    return expected;
}

// ---- Card pictures ----

ImagePtr ItemPictures::generateProtectedItemPreview() {
    platform::assertMainQueue();
    // A standard card has no document to preview, so its protected picture is the card drawing;
    // the other types use the renderer's document variant.
    if (owner_.docType() == DocumentType::kStandardCard) return generateProtectedCardFullSizeiOS();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateProtectedDocumentPreview(owner_) : nullptr;
}

ImagePtr ItemPictures::generateCardFullSize() { return generateCardFullSizeiOS(); }

ImagePtr ItemPictures::generateCardFullSizeiOS() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    // Same renderer call as generateProtectedCardFullSizeiOS, with the flag false instead of true.
    // Without a registered renderer both give null, which callers treat as a failed drawing.
    return renderer ? renderer->generateCardFullSizeiOSProtected(owner_, false) : nullptr;
}

ImagePtr ItemPictures::generateProtectedCardFullSizeiOS() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateCardFullSizeiOSProtected(owner_, true) : nullptr;
}

ImagePtr ItemPictures::generateCardTitleFullSize() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    return renderer ? renderer->generateCardTitleFullSize(owner_) : nullptr;
}

void ItemPictures::generateMacThumbnail() {
    platform::assertMainQueue();
    // A card already in the slot is kept, whether it is pending or not. Unlike
    // generateThumbnailAndOtherCacheFromItemController, no title picture is drawn here.
    if (cacheFullSizeCard_) return;
    if (auto card = generateCardFullSize()) setCacheFullSizeCard(card);
}

void ItemPictures::generateThumbnailAndOtherCacheFromItemController() {
    platform::assertMainQueue();
    if (cacheFullSizeCard_) return;
    auto card = generateCardFullSize();
    // A card that could not be drawn is not made pending: a pending empty
    // card would fail every later commit of the item. The thumbnail stays
    // missing and the thumbnail queue reports the item instead.
    if (!card) return;
    // Read before setCacheFullSizeCard, so that the failure path below can put the flag back as it
    // was.
    const bool wasPending = cacheFulSizeCardToBeSaved_;
    setCacheFullSizeCard(card);
    // On an iPad the card alone is enough; elsewhere card and title are kept as a pair.
    if (SystemVersionManager::isIpad()) return;
    if (auto title = generateCardTitleFullSize()) return setCacheFullSizeCardTitle(title);
    // Without its title the card is dropped too. With nothing pending before, a drawn card and a
    // failed title end with an empty slot and a false flag, and
    // regenerateCacheInformationAsychWithCompletionBlock takes that empty slot as a failure.
    cacheFullSizeCard_.reset();
    cacheFulSizeCardToBeSaved_ = wasPending;
}

// Previews are written to disk here, but the card and title only reach their slots, so the caller
// still has to save them. The results of the steps are not passed on; a caller that needs the card
// must look at its slot.
void ItemPictures::generateThumbnailAndOtherCache() {
    platform::assertMainQueue();
    generateDocumentPreviews();
    generateAndCommitOnDiskMiniaturePictureIfNecessary();
    generateThumbnailAndOtherCacheFromItemController();
    owner_.removeItemPreviewCache();
}

// ---- Regeneration ----

void ItemPictures::regenerateCacheInformation() {
    platform::assertMainQueue();
    if (!owner_.isEncryptionKeyAvailable() || owner_.informationIsNotAvailable()) return;
    generateThumbnailAndOtherCache();
    owner_.saveChangeOnDisk();
    generateCacheIconIfNecessary();
    owner_.removeDeprecatedImageIfNecessary();
    // Comes after saveChangeOnDisk, because until then the slots hold the only copy of the newly
    // drawn card and title.
    clearCacheInformation();
    if (auto record = owner_.dbItem()) services_.statusManager()->removeItemFromQueueForThumbnailGeneration(*record);
}

// Draws on the main queue, then writes the files on a background queue. The completion, which may
// be empty, gets the outcome and the item's ID, or an empty string for an item without one.
void ItemPictures::regenerateCacheInformationAsychWithCompletionBlock(
    const RegenerationCompletion& completion) {
    platform::assertMainQueue();
    const std::string id = owner_.itemID().value_or("");
    // Refusals are posted rather than called directly, so the completion never runs before this
    // method has returned, just as on the successful path.
    auto refuse = [completion, id] {
        platform::DispatchQueue::main()->async([completion, id] {
            if (completion) completion(false, id);
        });
    };
    const uint32_t current = owner_.status();
    if (owner_.informationIsNotAvailable() || current == UnknownAsNotAuthenticated || current == MissingKey ||
        owner_.isItemInCreationState())
        return refuse();
    // Has to happen before the snapshot is taken, since the snapshot carries what is in the slots.
    // It also has to stay on this queue, which the drawing methods assert.
    generateThumbnailAndOtherCache();
    // Without a card picture (no renderer, or one that could not draw this
    // item) the regeneration has failed: nothing is written.
    if (!cacheFullSizeCard_) {
        DDLogWarn("thumbnail generation failed for item {}", id);
        return refuse();
    }
    // Everything the worker writes is copied here; it never touches the
    // controller or the records.
    platform::MainQueueReleased<ItemCommit::DiskSnapshot> snapshot(owner_.itemCommit().takeDiskSnapshot());
    // Null for an item without an icon, which makes the worker skip the icon file.
    const ImagePtr icon = owner_.hasIcon() ? getIcon() : nullptr;
    const auto iconCacheURL = owner_.urlForFileType(FileTypeItemIconCache);
    const auto device = owner_.deviceID();
    // The shared pointer keeps the key factory alive until the worker has finished with it.
    const std::shared_ptr<const DataKeyFactory> keys = services_.vault()->dataKeys();
    // Raised before the worker is queued and lowered in the final main queue block, whether or not
    // the write succeeded.
    isRefreshingCacheFileStatusInBackground_ = true;
    // The worker's references to the controller and to the snapshot (which
    // holds the store) are let go on the main queue.
    platform::MainQueueReleased<ItemInterationController> self(owner_.shared_from_this());
    platform::DispatchQueue::global(platform::DispatchPriority::Default)->async([=] {
        platform::Error error;
        const bool written = ItemCommit::runDiskSnapshot(*snapshot, &error);
        // The icon file is attempted only once the snapshot's files are written. Its own result
        // does not enter `written`, so the completion reports on the snapshot alone.
        if (written && icon && iconCacheURL)
            file_structure::saveImage(*iconCacheURL,
                                      EncFileManagement::resizeImageForDocumentType(icon, FileTypeItemIconCache), 0,
                                      device, *keys);
        if (!written) DDLogWarn("thumbnail files not written: {}", error.localizedDescription());
        platform::DispatchQueue::main()->async([=, self = self.get(), snapshot = snapshot.get()] {
            // Runs after a failed write as well. The refreshing flag is lowered before the
            // completion is called, so a completion that asks for it sees the work as finished.
            self->itemCommit().applyDiskResult(*snapshot);
            self->pictures().isRefreshingCacheFileStatusInBackground_ = false;
            if (completion) completion(written, id);
        });
    });
}

// ---- Template preview ----

std::shared_ptr<platform::UIImage> ItemPictures::configPreview() {
    platform::assertMainQueue();
    // Only items of the template store have such a preview. The stored picture is returned as
    // found, and nothing is drawn when it is missing.
    if (owner_.informationIsNotAvailable() || !inConfigStore(owner_.context())) return nullptr;
    return storedPreview(*owner_.item(), services_);
}

void ItemPictures::generateConfigPreview() {
    platform::assertMainQueue();
    if (!owner_.informationIsNotAvailable() && inConfigStore(owner_.context())) regeneratePreview(owner_.item(), owner_.sharedServices());
}

std::shared_ptr<platform::UIImage> ItemPictures::storedPreview(const ITEM& item, const ItemServices& services) {
    platform::assertMainQueue();
    return services.files().getPreviewForItem(item.ITEM_ID());
}

bool ItemPictures::regeneratePreview(const std::shared_ptr<ITEM>& item,
                                     const std::shared_ptr<const ItemServices>& services) {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    if (!item || !renderer) return false;
    // The renderer draws from a controller, so one is built just for this drawing; callers need
    // only the record. `services` must not be null.
    auto ic = ItemICFactory(services).ItemInterationControllerWithItem(item);
    if (!ic) return false;
    auto card = renderer->generateCardFullSizeiOSProtected(*ic, false);
    if (!card) return false;
    // Previews are shown at the size of the card-grid thumbnails.
    auto preview = EncFileManagement::resizeImageForDocumentType(card, FileTypeThumbnailCardSpringBoard);
    return services->files().createPreviewForItem(item->ITEM_ID(), preview);
}

}  // namespace kestrin
