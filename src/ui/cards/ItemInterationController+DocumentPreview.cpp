#include "ui/cards/ItemInterationController+DocumentPreview.h"

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIImage.h"
#include "store/EncFileManagement.h"
#include "store/ZMFileType.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin::DocumentPreview {

namespace {

// JPEG of quality 0.7, as every cache picture.
constexpr int kStillCompression = 1;

platform::CGSize previewSize() { return EncFileManagement::expectedSizeForDocType(FileTypePreviewFileDocument); }

// A document whose bytes do not decode gives a picture without pixels: it
// has no preview (a blank one would pass for the real thing). Previews decode
// within the thumbnail bound: a picture too large for it has none either.
std::shared_ptr<platform::UIImage> decodedOrNull(const std::shared_ptr<platform::UIImage>& picture) {
    auto source = Extras::thumbnailSourceImage(picture);
    return source && source->cgImage() ? source : nullptr;
}

}  // namespace

std::shared_ptr<platform::UIImage> generateDocumentPreviewiOS(ItemInterationController& item) {
    platform::assertMainQueue();
    switch (item.docType()) {
        case DocumentType::kImage:
            return generateImagePreview(item);
        case DocumentType::kScanImage:
        case DocumentType::kScanDoubleImage:
            return decodedOrNull(item.getImageForFileDoc());
        case DocumentType::kPDF:
            return generatePDFFilePreview(item);
        case DocumentType::kVideo:
            return generateVideoFilePreview(item);
        default:
            return nullptr;
    }
}

std::shared_ptr<platform::UIImage> generateImagePreview(ItemInterationController& item) {
    platform::assertMainQueue();
    auto picture = decodedOrNull(item.getImageForFileDoc());
    if (!picture) return nullptr;
    return Extras::generateThumbnailForPicture(picture, previewSize());
}

std::shared_ptr<platform::UIImage> generatePDFFilePreview(ItemInterationController& item) {
    platform::assertMainQueue();
    auto copy = item.fileNotEncryptedOnDisk(false);
    if (!copy) return nullptr;
    auto preview = Extras::generateThumbnailForPDFFile(*copy, previewSize());
    item.clearFileNotEncryptedOnDiskIfNecessary();
    return preview;
}

std::shared_ptr<platform::UIImage> generateVideoFilePreview(ItemInterationController& item) {
    platform::assertMainQueue();
    auto copy = item.fileNotEncryptedOnDisk(false);
    if (!copy) return nullptr;
    auto still = Extras::generateStillImageForVideoFile(*copy, kVideoStillTime);
    item.clearFileNotEncryptedOnDiskIfNecessary();
    if (!still) return nullptr;
    auto preview = Extras::generateThumbnailWithStillImage(still);
    // The still is kept for the video viewer; a failed write only costs a
    // later redraw.
    item.saveImageOnDisk(still, kStillCompression, FileTypeVideoPreview);
    return preview;
}

}  // namespace kestrin::DocumentPreview
