// ItemInterationController: reading the item's pictures by status, the status
// pictures, outdated thumbnail copies and thumbnail requests.
#include <cctype>
#include <filesystem>

#include "items/AppImageResources.h"
#include "items/ItemInterationController.h"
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
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

using ImagePtr = ItemInterationController::ImagePtr;

// Pictures for list cells are read one at a time, away from the main queue.
std::shared_ptr<platform::DispatchQueue> thumbnailReadQueue() {
    // A function-local static is made on the first call and then shared by all controllers, so
    // reads are queued one after another across items and not just within one item.
    static const auto queue =
        platform::DispatchQueue::serial("ItemThumbnailReadQueue", platform::DispatchPriority::Low);
    return queue;
}

// Takes all it needs as arguments and touches no controller, which is what allows the worker queue
// to call it. A missing path and a missing file both give null, so callers need one test before
// they fall back.
ImagePtr imageAt(const std::optional<fs::path>& url, const std::optional<std::string>& deviceID) {
    if (!url || !file_information::fileExist(*url)) return nullptr;
    return file_structure::imageEncryptedWithDeviceID(*url, deviceID);
}

std::string lowercase(std::string text) {
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF. Where char is signed, the byte 0xE9 is -23 and would be passed as such; with
    // the cast it is 233.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// ---- Reading ----

ImagePtr ItemInterationController::getImageForDocumentType(int type) {
    platform::assertMainQueue();
    // Tested before any path or name is asked for, so an item whose information cannot be had
    // gives null, like a missing file does.
    if (informationIsNotAvailable()) return nullptr;
    const auto url = urlForFileType(type);
    if (!url || !file_information::fileExist(*url)) return nullptr;
    // Cache files are read directly. Other types take the coordinated read further down, which
    // also needs to know whether the picture is a GIF.
    if (EncFileManagement::documentTypeIsCache(type))
        return file_structure::imageEncryptedWithDeviceID(*url, deviceID());
    const auto name = fileName();
    // The extension includes its dot and is lowercased first, so "Photo.GIF" gives ".gif" and
    // matches. A file named just ".gif" has no extension under std::filesystem rules and does not
    // match.
    const bool isGIF = name && lowercase(fs::path(*name).extension().string()) == ".gif";
    return file_structure::coordonateImageEncryptedWithDeviceID(*url, deviceID(), isGIF);
}

int ItemInterationController::fileTypeForImageRatio(int ratio) {
    platform::assertMainQueue();
    // This check also protects the two tables below, which are indexed by ratio and have exactly
    // four entries. Widening the range means extending both.
    if (ratio < 0 || ratio > 3) return 0;
    switch (docType()) {
        case DocumentType::kStandardCard:
        case DocumentType::kOther:
        case DocumentType::kNotSupported:
            return FileTypeThumbnailCardSpringBoard;
        case DocumentType::kImage:
        case DocumentType::kScanImage:
        case DocumentType::kScanDoubleImage: {
            // Ordered from the smallest picture to the original document, which imageForRatio()
            // relies on when it steps upwards. For a scan, ratio 2 gives FileTypeImageMaxSize.
            static constexpr int kPicture[] = {FileTypeImageThumbnail, FileTypeImageFullScreen, FileTypeImageMaxSize,
                                               FileTypeFileDocument};
            return kPicture[ratio];
        }
        case DocumentType::kPDF:
            return FileTypePreviewFileDocument;
        case DocumentType::kVideo: {
            // Ratios 1 and 2 share the video preview, and ratio 3 has no picture, so its entry is
            // 0.
            static constexpr int kVideo[] = {FileTypeImageThumbnail, FileTypeVideoPreview, FileTypeVideoPreview, 0};
            return kVideo[ratio];
        }
        default:
            return 0;
    }
}

// Looks for the wanted size and then for larger ones, never smaller. For an image with ratio 1 it
// tries the full screen file, then the maximum size, then the document itself; the thumbnail at
// ratio 0 is not considered.
ImagePtr ItemInterationController::imageForRatio(int ratio) {
    platform::assertMainQueue();
    if (ratio < 0 || ratio > 3) return nullptr;
    for (int size = ratio; size <= 3; ++size) {
        const int type = fileTypeForImageRatio(size);
        if (type == 0) continue;
        if (auto image = getImageForDocumentType(type)) return image;
    }
    return nullptr;
}

ImagePtr ItemInterationController::thumbnailCard() { return cardThumbnailForInListMode(false); }

ImagePtr ItemInterationController::thumbnailListModeCard() { return cardThumbnailForInListMode(true); }

ImagePtr ItemInterationController::cardThumbnailForInListMode(bool listMode) {
    platform::assertMainQueue();
    return cardThumbnailWithStatusListMode(status(), listMode);
}

ImagePtr ItemInterationController::cardThumbnailWithStatusListMode(uint32_t status, bool listMode) {
    platform::assertMainQueue();
    // With status OK the result of the read is returned even when it is null, and no status
    // picture takes its place. thumbnailListModeCardOrIconIfAvailable() depends on that null to
    // request a new thumbnail.
    if (status == OK)
        return getImageForDocumentType(listMode ? FileTypeThumbnailCardListMode : FileTypeThumbnailCardSpringBoard);
    // While a thumbnail is being drawn, the outdated copy is preferred so that the card does not
    // flicker to a placeholder. Without a copy, control falls through to the status picture.
    if (status == CacheThumbnailGenerating)
        if (auto outdated = deprecateImageForListMode(listMode)) return outdated;
    return errorCardStatusInListMode(status, listMode);
}

// ---- Status pictures ----

std::optional<std::string> ItemInterationController::errorFileResourceForStatusInListMode(uint32_t status,
                                                                                         bool listMode) {
    platform::assertMainQueue();
    std::string word;
    switch (status) {
        case UnknownAsNotAuthenticated:
            // The word becomes part of an image resource name, so its spelling has to agree with
            // the resource and not with the enum constant.
            word = "UnknowAsNotAuthenticated";
            break;
        case MissingKey:
            word = "MissingKey";
            break;
        case CacheThumbnailNeedToBeGenerated:
        case CacheThumbnailGenerating:
            // A store shared by several devices names its own picture.
            word = context_ && context_->shareAcrossMultipleDevice() && context_->thumbnailDifferenciator()
                       ? *context_->thumbnailDifferenciator()
                       : std::string("ThumbnailMissing");
            break;
        case CacheThumbnailErrorInGeneration:
            word = "CacheThumbnailErrorInGeneration";
            break;
        // Statuses without a picture, OK among them, end here. Callers must accept the missing
        // name.
        default:
            return std::nullopt;
    }
    // For MissingKey this gives "Icon-CardStatusMissingKey" in list mode and
    // "CardStatusMissingKey" otherwise.
    return TextFormat::fillFormat("%@CardStatus%@", {listMode ? "Icon-" : "", word});
}

ImagePtr ItemInterationController::errorCardStatusInListMode(uint32_t status, bool listMode) {
    platform::assertMainQueue();
    const auto name = errorFileResourceForStatusInListMode(status, listMode);
    return name ? AppImageResources::imageNamed(*name) : nullptr;
}

ImagePtr ItemInterationController::cardThumbnailExplainingErrorInCaseCannotBeRead() {
    platform::assertMainQueue();
    return errorCardStatusInListMode(status(), false);
}

std::optional<fs::path> ItemInterationController::urlCardThumbnailExplainingErrorInCaseCannotBeRead() {
    platform::assertMainQueue();
    const auto name = errorFileResourceForStatusInListMode(status(), false);
    return name ? AppImageResources::pathForImageNamed(*name) : std::nullopt;
}

// ---- Icon ----

bool ItemInterationController::hasDefaultIcon() {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return false;
    const auto icon = item_->defaultIcon();
    // A stored name is not enough: it must also lead to an image in the app's resources. A name
    // without such an image counts as no default icon, and callers go on to the icon file.
    return icon && !icon->empty() && AppImageResources::pathForImageNamed(*icon).has_value();
}

bool ItemInterationController::hasIcon() { return hasDefaultIcon() || hasIconFile(); }


std::optional<std::string> ItemInterationController::iconURL() {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    return EncFileManagement::sharedInstance()->decryptDataWithDeviceRef(item_->encIconURL(), deviceID());
}


ImagePtr ItemInterationController::getIconThumbnail() { return getImageForDocumentType(FileTypeItemIconCache); }

std::optional<fs::path> ItemInterationController::urlForCacheIcon() {
    platform::assertMainQueue();
    // Without an icon file the path of the list card is given instead. Whether that file exists is
    // not checked here.
    return urlForFileType(hasIconFile() ? FileTypeItemIconCache : FileTypeThumbnailCardListMode);
}

ImagePtr ItemInterationController::thumbnailListModeIcon() {
    platform::assertMainQueue();
    // Read once, so that the test and the picture chosen at the end refer to the same status.
    const uint32_t current = status();
    if (current == OK) {
        if (hasIconFile()) return getIconThumbnail();
        const auto icon = informationIsNotAvailable() ? std::nullopt : item_->defaultIcon();
        if (auto image = icon ? AppImageResources::imageNamed(*icon) : nullptr) return image;
    }
    // Also reached with status OK when neither an icon file nor a default icon image was found. OK
    // has no status picture, so the result is then null.
    return errorCardStatusInListMode(current, true);
}

ImagePtr ItemInterationController::thumbnailListModeCardOrIconIfAvailable() {
    platform::assertMainQueue();
    ImagePtr image;
    // Here the default icon wins over the icon file, while thumbnailListModeIcon() looks at the
    // file first.
    if (hasDefaultIcon())
        image = getIcon();
    else if (hasIconFile())
        image = getIconThumbnail();
    else
        image = thumbnailListModeCard();
    // A status picture counts as an image, so generation is requested only when the chosen source
    // returned null.
    return image ? image : errorThumbnailAndTriggerNecessaryActionInListMode(true);
}

// ---- Backgrounds and the stored card ----

ImagePtr ItemInterationController::getCustomBackground() {
    platform::assertMainQueue();
    const auto name = getBackgroundImageFile();
    return name ? AppImageResources::imageNamed(*name) : nullptr;
}

ImagePtr ItemInterationController::getCustomBackgroundLowResolution() {
    platform::assertMainQueue();
    const auto name = getBackgroundImageFile();
    // A name such as "XibBackgroundBlue" becomes "XibSMBackgroundBlue". A name without that part
    // stays as it is, so the normal image is used.
    return name ? AppImageResources::imageNamed(TextFormat::replaceAll(*name, "XibBackground", "XibSMBackground"))
                : nullptr;
}


bool ItemInterationController::isAnimationOnCardWhite() { return labelIsOnDarkBackground(); }

// ---- Missing thumbnails ----

ImagePtr ItemInterationController::errorThumbnailAndTriggerNecessaryActionInListMode(bool listMode) {
    platform::assertMainQueue();
    // An incomplete bundle and a missing key both return before anything is queued, so no
    // generation is requested for an item in either state.
    if (!isBundleFileComplete()) return errorCardStatusInListMode(CacheThumbnailErrorInGeneration, listMode);
    if (!isEncryptionKeyAvailable()) return errorCardStatusInListMode(MissingKey, listMode);
    // Queued a moment later, so that the request leaves the drawing pass
    // that asked for the picture.
    auto self = shared_from_this();
    // The block holds self, so the controller stays alive until it has run. shared_from_this()
    // requires that the controller is already owned by a shared pointer.
    platform::DispatchQueue::main()->after(
        0.01, [self] { ItemStatusManager::sharedInstance()->queueItemForThumbnailGeneration(self); });
    if (auto outdated = deprecateImageForListMode(listMode)) return outdated;
    return errorCardStatusInListMode(CacheThumbnailNeedToBeGenerated, listMode);
}

ImagePtr ItemInterationController::errorThumbnailInListModeWithCompletion(bool listMode,
                                                                         const std::function<void(bool)>& completion) {
    platform::assertMainQueue();
    if (!isBundleFileComplete()) {
        // Runs before this method returns, so the caller must be ready for its completion while it
        // is still waiting for the picture.
        if (completion) completion(true);
        return errorCardStatusInListMode(CacheThumbnailErrorInGeneration, listMode);
    }
    // The drawing needs views and the records belong to the main queue: the
    // regeneration runs there, after the current pass.
    auto self = shared_from_this();
    // Queued and not called, so the outdated copy below is read before the regeneration can change
    // the files.
    platform::DispatchQueue::main()->async([self] { self->regenerateCacheInformation(); });
    if (auto outdated = deprecateImageForListMode(listMode)) return outdated;
    return errorCardStatusInListMode(CacheThumbnailNeedToBeGenerated, listMode);
}

bool ItemInterationController::thumbnailNeedActivityInProgress() { return status() == CacheThumbnailGenerating; }

void ItemInterationController::thumbnailCardTitleWithCompletionContinueBlock(
    bool title, const std::function<void(ImagePtr)>& completion, const std::function<void(bool&)>& continueBlock) {
    platform::assertMainQueue();
    // What the reader needs is taken here, on the main queue: the worker
    // touches neither the controller nor the records.
    const uint32_t current = status();
    // Stays empty for any status other than generating or OK. imageAt() then gives null and the
    // completion receives the status picture prepared below.
    std::optional<fs::path> url;
    if (current == CacheThumbnailGenerating)
        url = title ? urlForDeprecateThumbnailTitle() : urlForDeprecateThumbnailImageForListMode(false);
    else if (current == OK)
        url = urlForFileType(title ? FileTypeThumbnailCardTitleSpringBoard : FileTypeThumbnailCardSpringBoard);
    const auto device = deviceID();
    const ImagePtr fallback = errorCardStatusInListMode(current, false);
    auto queue = thumbnailReadQueue();
    // The caller's blocks (holding its views, say) travel through the reader
    // in holders that let them go on the main queue.
    using Completion = std::function<void(ImagePtr)>;
    using Continue = std::function<void(bool&)>;
    const platform::MainQueueReleased<const Completion> done(std::make_shared<const Completion>(completion));
    const platform::MainQueueReleased<const Continue> goOnBlock(std::make_shared<const Continue>(continueBlock));
    // The request first waits for its turn on the serial queue and only then asks, on the main
    // queue, whether the picture is still wanted. Asking at once would miss a cell that was reused
    // in the meantime. The lambdas capture only locals, so the controller is not kept alive by a
    // waiting request.
    queue->async([=] {
        platform::DispatchQueue::main()->async([=] {
            // Starts as false, so an empty continue block or one that does not set the flag ends
            // the request with no read and no completion call.
            bool goOn = false;
            if (*goOnBlock) (*goOnBlock)(goOn);
            if (!goOn) return;
            queue->async([=] {
                auto image = imageAt(url, device);
                platform::DispatchQueue::main()->async([=] {
                    DDLogInfo("dispatchAsyncMain");
                    // The fallback was chosen with the status at request time. For OK it is null,
                    // so the completion must accept a null image.
                    if (*done) (*done)(image ? image : fallback);
                });
            });
        });
    });
}

// ---- Outdated copies ----

std::optional<fs::path> ItemInterationController::urlForDeprecateThumbnailImageForListMode(bool listMode) {
    platform::assertMainQueue();
    auto url = urlForFileType(listMode ? FileTypeThumbnailCardListMode : FileTypeThumbnailCardSpringBoard);
    return url ? std::optional<fs::path>(file_structure::deprecateFileURL(*url)) : std::nullopt;
}

std::optional<fs::path> ItemInterationController::urlForDeprecateThumbnailTitle() {
    platform::assertMainQueue();
    auto url = urlForFileType(FileTypeThumbnailCardTitleSpringBoard);
    return url ? std::optional<fs::path>(file_structure::deprecateFileURL(*url)) : std::nullopt;
}

ImagePtr ItemInterationController::deprecateImageForListMode(bool listMode) {
    platform::assertMainQueue();
    return imageAt(urlForDeprecateThumbnailImageForListMode(listMode), deviceID());
}

// The list mode is ignored because the title thumbnail has a single outdated file for both modes.
ImagePtr ItemInterationController::deprecateImageForTitleListMode(bool) {
    platform::assertMainQueue();
    return imageAt(urlForDeprecateThumbnailTitle(), deviceID());
}

void ItemInterationController::removeDeprecatedImageIfNecessary() {
    platform::assertMainQueue();
    for (int type : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                     FileTypeThumbnailCardTitleSpringBoard}) {
        auto url = urlForFileType(type);
        if (!url) continue;
        const auto outdated = file_structure::deprecateFileURL(*url);
        // Only the outdated copy is removed; the current thumbnail at url stays in place.
        if (file_information::fileExist(outdated)) file_structure::removeFile(outdated);
    }
}

void ItemInterationController::deprecateFileType(int type) {
    platform::assertMainQueue();
    const auto url = urlForFileType(type);
    // Leaving early when there is no current file also keeps an older outdated copy, which can
    // still be shown.
    if (!url || !file_information::fileExist(*url)) return;
    const auto outdated = file_structure::deprecateFileURL(*url);
    // NSFileManager does not move onto an existing file, so the earlier outdated copy has to go
    // first. At most one outdated copy per type is kept.
    if (file_information::fileExist(outdated)) file_structure::removeFile(outdated);
    platform::Error error;
    // A failed move is reported but not returned, so callers cannot tell that the file still has
    // its current name.
    if (!platform::NSFileManager::moveItemAtPath(*url, outdated, &error))
        ErrorManagement::silentCriticalError(error, kDeprecateFileErrorContext);
}


void ItemInterationController::removeItemPreviewCache() {
    platform::assertMainQueue();
    const auto url = urlForFileType(FileTypeItemControllerCache);
    if (url && file_information::fileExist(*url)) file_structure::removeFile(*url);
}

}  // namespace kestrin
