// Reading the item's pictures by status, the status pictures, outdated
// thumbnail copies and thumbnail requests.
#include "crypto/DataKeyFactory.h"
#include "items/ItemPictureReader.h"

#include <cctype>
#include <filesystem>

#include "items/AppImageResources.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "items/ItemStatusManager.h"
#include "items/TextFormat.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainQueueReleased.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

using ImagePtr = ItemInterationController::ImagePtr;

// Pictures for list cells are read one at a time, away from the main queue.
std::shared_ptr<platform::DispatchQueue> thumbnailReadQueue() {
    static const auto queue =
        platform::DispatchQueue::serial("ItemThumbnailReadQueue", platform::DispatchPriority::Low);
    return queue;
}

ImagePtr imageAt(const std::optional<fs::path>& url, const std::optional<std::string>& deviceID,
                 const DataKeyFactory& keys) {
    if (!url || !file_information::fileExist(*url)) return nullptr;
    return file_structure::imageEncryptedWithDeviceID(*url, deviceID, keys);
}

std::string lowercase(std::string text) {
    // tolower is undefined for negative values, and a plain char may be negative for bytes above
    // 127. The cast to unsigned char keeps such bytes of a UTF-8 name in range.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

ItemPictureReader::ItemPictureReader(ItemInterationController& owner, const ItemServices& services)
    : owner_(owner), services_(services) {}

// ---- Reading ----

ImagePtr ItemPictureReader::getImageForDocumentType(int type) {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return nullptr;
    const auto url = owner_.urlForFileType(type);
    if (!url || !file_information::fileExist(*url)) return nullptr;
    // Cache types and documents are read by different functions. The one for documents also wants
    // to know whether the picture is a GIF, so that is worked out only after this branch.
    if (EncFileManagement::documentTypeIsCache(type))
        return file_structure::imageEncryptedWithDeviceID(*url, owner_.deviceID(), services_.dataKeys());
    const auto name = owner_.fileName();
    // The extension comes from the item's file name, not from the path on disk. "Party.GIF" gives
    // ".GIF", lowered to ".gif", so isGIF is true. An item without a file name counts as not being
    // a GIF.
    const bool isGIF = name && lowercase(fs::path(*name).extension().string()) == ".gif";
    return file_structure::coordonateImageEncryptedWithDeviceID(*url, owner_.deviceID(), services_.dataKeys(), isGIF);
}

// Turns a size class from 0 to 3 into a stored file type, depending on the item's document type. A
// result of 0 means that there is no picture for that pair, and imageForRatio skips it.
int ItemPictureReader::fileTypeForImageRatio(int ratio) {
    platform::assertMainQueue();
    // This check also guards the table lookups below, which index arrays of four entries with the
    // ratio.
    if (ratio < 0 || ratio > 3) return 0;
    switch (owner_.docType()) {
        // For these types the ratio makes no difference: whatever the size class, the answer is
        // the one card thumbnail. PDF works the same way with its preview.
        case DocumentType::kStandardCard:
        case DocumentType::kOther:
        case DocumentType::kNotSupported:
            return FileTypeThumbnailCardSpringBoard;
        case DocumentType::kImage:
        case DocumentType::kScanImage:
        case DocumentType::kScanDoubleImage: {
            static constexpr int kPicture[] = {FileTypeImageThumbnail, FileTypeImageFullScreen, FileTypeImageMaxSize,
                                               FileTypeFileDocument};
            return kPicture[ratio];
        }
        case DocumentType::kPDF:
            return FileTypePreviewFileDocument;
        case DocumentType::kVideo: {
            // Classes 1 and 2 share the preview, and the final 0 says that a video has no picture
            // of class 3.
            static constexpr int kVideo[] = {FileTypeImageThumbnail, FileTypeVideoPreview, FileTypeVideoPreview, 0};
            return kVideo[ratio];
        }
        default:
            return 0;
    }
}

// Starts at the wanted size and moves on to the larger classes until one can be read; it does not
// fall back to a smaller one. For a kImage item with ratio 1 and no full-screen file, it tries
// FileTypeImageMaxSize, then FileTypeFileDocument, then gives null.
ImagePtr ItemPictureReader::imageForRatio(int ratio) {
    platform::assertMainQueue();
    if (ratio < 0 || ratio > 3) return nullptr;
    for (int size = ratio; size <= 3; ++size) {
        const int type = fileTypeForImageRatio(size);
        if (type == 0) continue;
        if (auto image = getImageForDocumentType(type)) return image;
    }
    return nullptr;
}

ImagePtr ItemPictureReader::thumbnailCard() { return cardThumbnailForInListMode(false); }

ImagePtr ItemPictureReader::thumbnailListModeCard() { return cardThumbnailForInListMode(true); }

ImagePtr ItemPictureReader::cardThumbnailForInListMode(bool listMode) {
    platform::assertMainQueue();
    return cardThumbnailWithStatusListMode(owner_.status(), listMode);
}

// Under OK, a thumbnail that cannot be read gives null and not a status picture.
// thumbnailListModeCardOrIconIfAvailable depends on that null to ask for a new thumbnail.
ImagePtr ItemPictureReader::cardThumbnailWithStatusListMode(uint32_t status, bool listMode) {
    platform::assertMainQueue();
    if (status == OK)
        return getImageForDocumentType(listMode ? FileTypeThumbnailCardListMode : FileTypeThumbnailCardSpringBoard);
    // While a new thumbnail is in the making, the outdated copy is preferred to the status
    // picture, which is used only when that copy cannot be read.
    if (status == CacheThumbnailGenerating)
        if (auto outdated = deprecateImageForListMode(listMode)) return outdated;
    return errorCardStatusInListMode(status, listMode);
}

// ---- Status pictures ----

std::optional<std::string> ItemPictureReader::errorFileResourceForStatusInListMode(uint32_t status,
                                                                                         bool listMode) {
    platform::assertMainQueue();
    std::string word;
    // The words become part of a resource name, so changing one changes which picture is looked
    // up. The default branch also takes OK, and tells the callers that the status has no picture
    // of its own.
    switch (status) {
        case UnknownAsNotAuthenticated:
            word = "UnknowAsNotAuthenticated";
            break;
        case MissingKey:
            word = "MissingKey";
            break;
        case CacheThumbnailNeedToBeGenerated:
        case CacheThumbnailGenerating:
            // A store shared by several devices names its own picture.
            word = owner_.context() && owner_.context()->shareAcrossMultipleDevice() && owner_.context()->thumbnailDifferenciator()
                       ? *owner_.context()->thumbnailDifferenciator()
                       : std::string("ThumbnailMissing");
            break;
        case CacheThumbnailErrorInGeneration:
            word = "CacheThumbnailErrorInGeneration";
            break;
        default:
            return std::nullopt;
    }
    // MissingKey gives "Icon-CardStatusMissingKey" in list mode and "CardStatusMissingKey"
    // otherwise.
    return TextFormat::fillFormat("%@CardStatus%@", {listMode ? "Icon-" : "", word});
}

ImagePtr ItemPictureReader::errorCardStatusInListMode(uint32_t status, bool listMode) {
    platform::assertMainQueue();
    const auto name = errorFileResourceForStatusInListMode(status, listMode);
    // Null for a status without a picture, OK among them, so callers must be ready for it.
    return name ? AppImageResources::imageNamed(*name) : nullptr;
}

ImagePtr ItemPictureReader::cardThumbnailExplainingErrorInCaseCannotBeRead() {
    platform::assertMainQueue();
    return errorCardStatusInListMode(owner_.status(), false);
}

// Goes through the same name lookup as cardThumbnailExplainingErrorInCaseCannotBeRead, but gives
// the path of the picture in place of the picture itself.
std::optional<fs::path> ItemPictureReader::urlCardThumbnailExplainingErrorInCaseCannotBeRead() {
    platform::assertMainQueue();
    const auto name = errorFileResourceForStatusInListMode(owner_.status(), false);
    return name ? AppImageResources::pathForImageNamed(*name) : std::nullopt;
}

// ---- Icon ----

bool ItemPictureReader::hasDefaultIcon() {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return false;
    const auto icon = owner_.item()->defaultIcon();
    // Naming an icon is not enough: its picture must also be among the app's resources. An item
    // naming an icon that the app does not carry counts as having no default icon.
    return icon && !icon->empty() && AppImageResources::pathForImageNamed(*icon).has_value();
}

bool ItemPictureReader::hasIcon() { return hasDefaultIcon() || owner_.hasIconFile(); }


std::optional<std::string> ItemPictureReader::iconURL() {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return std::nullopt;
    // The item holds this address encrypted for the device. It is decrypted again on each call,
    // and the reader keeps no plain copy.
    return services_.files().decryptDataWithDeviceRef(owner_.item()->encIconURL(), owner_.deviceID());
}


ImagePtr ItemPictureReader::getIconThumbnail() { return getImageForDocumentType(FileTypeItemIconCache); }

std::optional<fs::path> ItemPictureReader::urlForCacheIcon() {
    platform::assertMainQueue();
    // Only works out the path and does not check that the file exists. Without an icon file, the
    // list-mode card stands in for the icon.
    return owner_.urlForFileType(owner_.hasIconFile() ? FileTypeItemIconCache : FileTypeThumbnailCardListMode);
}

ImagePtr ItemPictureReader::thumbnailListModeIcon() {
    platform::assertMainQueue();
    const uint32_t current = owner_.status();
    if (current == OK) {
        // With an icon file, the result of the cache read is final, even when it is null. The
        // default icon is tried only for items without such a file. If it gives no picture, the
        // last line returns null, as OK has no status picture.
        if (owner_.hasIconFile()) return getIconThumbnail();
        const auto icon = owner_.informationIsNotAvailable() ? std::nullopt : owner_.item()->defaultIcon();
        if (auto image = icon ? AppImageResources::imageNamed(*icon) : nullptr) return image;
    }
    return errorCardStatusInListMode(current, true);
}

ImagePtr ItemPictureReader::thumbnailListModeCardOrIconIfAvailable() {
    platform::assertMainQueue();
    ImagePtr image;
    // The default icon comes first, then the icon file, then the card. A null from the chosen one
    // leads to a request for a new thumbnail. A status picture is not null, so it is shown as it
    // is and starts no request here.
    if (hasDefaultIcon())
        image = owner_.getIcon();
    else if (owner_.hasIconFile())
        image = getIconThumbnail();
    else
        image = thumbnailListModeCard();
    return image ? image : errorThumbnailAndTriggerNecessaryActionInListMode(true);
}

// ---- Backgrounds and the stored card ----

ImagePtr ItemPictureReader::getCustomBackground() {
    platform::assertMainQueue();
    const auto name = owner_.getBackgroundImageFile();
    return name ? AppImageResources::imageNamed(*name) : nullptr;
}

ImagePtr ItemPictureReader::getCustomBackgroundLowResolution() {
    platform::assertMainQueue();
    const auto name = owner_.getBackgroundImageFile();
    // Only the name changes: "XibBackground2" is looked up as "XibSMBackground2". A name without
    // "XibBackground" is looked up unchanged, which gives the same picture as getCustomBackground.
    return name ? AppImageResources::imageNamed(TextFormat::replaceAll(*name, "XibBackground", "XibSMBackground"))
                : nullptr;
}


bool ItemPictureReader::isAnimationOnCardWhite() { return owner_.labelIsOnDarkBackground(); }

// ---- Missing thumbnails ----

ImagePtr ItemPictureReader::errorThumbnailAndTriggerNecessaryActionInListMode(bool listMode) {
    platform::assertMainQueue();
    // Both checks come before the request is queued, so an item with an incomplete bundle or
    // without its key gets a status picture and no generation is asked for.
    if (!owner_.isBundleFileComplete()) return errorCardStatusInListMode(CacheThumbnailErrorInGeneration, listMode);
    if (!owner_.isEncryptionKeyAvailable()) return errorCardStatusInListMode(MissingKey, listMode);
    // Queued a moment later, so that the request leaves the drawing pass
    // that asked for the picture.
    auto self = owner_.shared_from_this();
    // The block holds the controller through a shared pointer, so the controller is still alive
    // when the 0.01 seconds are over. shared_from_this needs a controller that a shared_ptr
    // already owns.
    platform::DispatchQueue::main()->after(
        0.01, [self] { self->services().statusManager()->queueItemForThumbnailGeneration(self); });
    // The caller does not wait for the generation: it gets the outdated copy at once, or the
    // status picture if there is none.
    if (auto outdated = deprecateImageForListMode(listMode)) return outdated;
    return errorCardStatusInListMode(CacheThumbnailNeedToBeGenerated, listMode);
}

ImagePtr ItemPictureReader::errorThumbnailInListModeWithCompletion(bool listMode,
                                                                         const std::function<void(bool)>& completion) {
    platform::assertMainQueue();
    if (!owner_.isBundleFileComplete()) {
        if (completion) completion(true);
        return errorCardStatusInListMode(CacheThumbnailErrorInGeneration, listMode);
    }
    // The drawing needs views and the records belong to the main queue: the
    // regeneration runs there, after the current pass.
    auto self = owner_.shared_from_this();
    platform::DispatchQueue::main()->async([self] { self->regenerateCacheInformation(); });
    if (auto outdated = deprecateImageForListMode(listMode)) return outdated;
    return errorCardStatusInListMode(CacheThumbnailNeedToBeGenerated, listMode);
}

bool ItemPictureReader::thumbnailNeedActivityInProgress() { return owner_.status() == CacheThumbnailGenerating; }

void ItemPictureReader::thumbnailCardTitleWithCompletionContinueBlock(
    bool title, const std::function<void(ImagePtr)>& completion, const std::function<void(bool&)>& continueBlock) {
    platform::assertMainQueue();
    // What the reader needs is taken here, on the main queue: the worker
    // touches neither the controller nor the records.
    const uint32_t current = owner_.status();
    // Stays empty for the other statuses, and imageAt then gives null. With MissingKey, for
    // example, no file is read and the completion receives the fallback picture. Under OK the
    // fallback itself is null, so an unreadable file reaches the completion as null.
    std::optional<fs::path> url;
    if (current == CacheThumbnailGenerating)
        url = title ? urlForDeprecateThumbnailTitle() : urlForDeprecateThumbnailImageForListMode(false);
    else if (current == OK)
        url = owner_.urlForFileType(title ? FileTypeThumbnailCardTitleSpringBoard : FileTypeThumbnailCardSpringBoard);
    const auto device = owner_.deviceID();
    // A shared pointer, copied into the blocks below, so that the keys live until the read on the
    // worker queue is over.
    const std::shared_ptr<const DataKeyFactory> keys = services_.vault()->dataKeys();
    const ImagePtr fallback = errorCardStatusInListMode(current, false);
    auto queue = thumbnailReadQueue();
    // The caller's blocks (holding its views, say) travel through the reader
    // in holders that let them go on the main queue.
    using Completion = std::function<void(ImagePtr)>;
    using Continue = std::function<void(bool&)>;
    const platform::MainQueueReleased<const Completion> done(std::make_shared<const Completion>(completion));
    const platform::MainQueueReleased<const Continue> goOnBlock(std::make_shared<const Continue>(continueBlock));
    // The request goes from the worker queue to the main queue and then takes the same way once
    // more. The first step only waits for its turn behind earlier work. This way continueBlock is
    // asked late, when the caller knows better whether it still wants the picture, and before any
    // file is read.
    queue->async([=] {
        platform::DispatchQueue::main()->async([=] {
            // The read goes on only if continueBlock sets this to true. If it leaves the value
            // alone, or is empty, the request ends here and the completion is not called.
            bool goOn = false;
            if (*goOnBlock) (*goOnBlock)(goOn);
            if (!goOn) return;
            queue->async([=] {
                auto image = imageAt(url, device, *keys);
                platform::DispatchQueue::main()->async([=] {
                    DDLogInfo("dispatchAsyncMain");
                    if (*done) (*done)(image ? image : fallback);
                });
            });
        });
    });
}

// ---- Outdated copies ----

std::optional<fs::path> ItemPictureReader::urlForDeprecateThumbnailImageForListMode(bool listMode) {
    platform::assertMainQueue();
    // The outdated path is derived from the path of the current file, and deprecateFileType moves
    // the file to a path derived in the same way. Both must keep using deprecateFileURL, or the
    // readers would look in the wrong place. Whether a copy exists is not checked here.
    auto url = owner_.urlForFileType(listMode ? FileTypeThumbnailCardListMode : FileTypeThumbnailCardSpringBoard);
    return url ? std::optional<fs::path>(file_structure::deprecateFileURL(*url)) : std::nullopt;
}

std::optional<fs::path> ItemPictureReader::urlForDeprecateThumbnailTitle() {
    platform::assertMainQueue();
    auto url = owner_.urlForFileType(FileTypeThumbnailCardTitleSpringBoard);
    return url ? std::optional<fs::path>(file_structure::deprecateFileURL(*url)) : std::nullopt;
}

ImagePtr ItemPictureReader::deprecateImageForListMode(bool listMode) {
    platform::assertMainQueue();
    return imageAt(urlForDeprecateThumbnailImageForListMode(listMode), owner_.deviceID(), services_.dataKeys());
}

ImagePtr ItemPictureReader::deprecateImageForTitleListMode(bool) {
    platform::assertMainQueue();
    return imageAt(urlForDeprecateThumbnailTitle(), owner_.deviceID(), services_.dataKeys());
}

void ItemPictureReader::removeDeprecatedImageIfNecessary() {
    platform::assertMainQueue();
    for (int type : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                     FileTypeThumbnailCardTitleSpringBoard}) {
        auto url = owner_.urlForFileType(type);
        // A type without a path is skipped and a copy that does not exist is no error, so this can
        // be called at any time on the main queue.
        if (!url) continue;
        const auto outdated = file_structure::deprecateFileURL(*url);
        if (file_information::fileExist(outdated)) file_structure::removeFile(outdated);
    }
}

void ItemPictureReader::deprecateFileType(int type) {
    platform::assertMainQueue();
    const auto url = owner_.urlForFileType(type);
    // With no current file nothing is touched, so calling this twice in a row keeps the outdated
    // copy made by the first call.
    if (!url || !file_information::fileExist(*url)) return;
    const auto outdated = file_structure::deprecateFileURL(*url);
    // moveItemAtPath fails when its destination exists, so an older copy has to go first.
    if (file_information::fileExist(outdated)) file_structure::removeFile(outdated);
    platform::Error error;
    // A failed move is reported here and nowhere else; the caller gets no result.
    if (!platform::NSFileManager::moveItemAtPath(*url, outdated, &error))
        ErrorManagement::silentCriticalError(error, ItemInterationController::kDeprecateFileErrorContext);
}


void ItemPictureReader::removeItemPreviewCache() {
    platform::assertMainQueue();
    const auto url = owner_.urlForFileType(FileTypeItemControllerCache);
    // Removed outright: unlike the files passed to deprecateFileType, the preview cache leaves no
    // outdated copy to show.
    if (url && file_information::fileExist(*url)) file_structure::removeFile(*url);
}

}  // namespace kestrin
