/*
 * Exports an item's decrypted documents to the photo library, choosing the route by the item's
 * document type. The picture and video routes both end in one loop that decrypts a document, adds
 * it as an asset and remembers the first failure. Everything runs synchronously, so the completion
 * has been called by the time an export returns.
 */
#include "ui/pictures/ItemInterationController+ALAssetClass.h"

#include <vector>

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibrary.h"

namespace kestrin::ALAssetClass {

namespace {

platform::Error libraryError(long code, const char* description) {
    return platform::Error::withDescription(kErrorDomain, code, description);
}

// Adds each decrypted document of the item (the second one only when asked)
// as an asset of that kind; the first error wins.
void exportDocuments(ItemInterationController& item, bool bothSides, platform::PHAssetMediaType type,
                     const LibraryCompletion& completion) {
    std::optional<platform::Error> firstError;
    // The flag selects the document: false for the first, true for the second. A two-sided scan
    // that has no second document is exported as one picture and is not an error.
    std::vector<bool> sides{false};
    if (bothSides && item.hasFileDocument2()) sides.push_back(true);
    for (bool second : sides) {
        auto copy = item.fileNotEncryptedOnDisk(second);
        platform::Error failure;
        if (!copy) {
            failure = libraryError(kErrorUnreadable, "The item's document could not be decrypted.");
        } else if (platform::PhotoLibrary::createAssetFromFile(*copy, type, &failure)) {
            continue;
        }
        // A failed side does not end the loop: if the first side cannot be decrypted, the second
        // is still added, and the completion gets the first side's error.
        if (!firstError) firstError = failure;
    }
    if (completion) completion(firstError);
}

}  // namespace

bool canBeExportedToLibrairy(ItemInterationController& item) {
    switch (item.docType()) {
        case DocumentType::kImage:
        case DocumentType::kScanImage:
        case DocumentType::kScanDoubleImage: return true;
        case DocumentType::kVideo: {
            // Unlike the picture types, a video needs its decrypted copy just to answer, so this
            // question costs far more than a type check.
            auto copy = item.fileNotEncryptedOnDisk(false);
            return copy && platform::PHAsset::mediaTypeForFile(*copy) == platform::PHAssetMediaType::Video;
        }
        default: return false;
    }
}

void exportToLibraryCompletionBlock(ItemInterationController& item, const LibraryCompletion& completion) {
    // Goes by the document type alone and does not ask canBeExportedToLibrairy first.
    switch (item.docType()) {
        case DocumentType::kVideo: return exportVideoToLibraryCompletionBlock(item, completion);
        case DocumentType::kImage:
        case DocumentType::kScanImage:
        case DocumentType::kScanDoubleImage: return exportPhotoToLibraryCompletionBlock(item, completion);
        default:
            if (completion) completion(libraryError(kErrorNotExportable, "The item holds no picture or video."));
    }
}

void exportPhotoToLibraryCompletionBlock(ItemInterationController& item, const LibraryCompletion& completion) {
    exportDocuments(item, item.docType() == DocumentType::kScanDoubleImage, platform::PHAssetMediaType::Image,
                    completion);
}

void exportVideoToLibraryCompletionBlock(ItemInterationController& item, const LibraryCompletion& completion) {
    exportDocuments(item, false, platform::PHAssetMediaType::Video, completion);
}

}  // namespace kestrin::ALAssetClass
