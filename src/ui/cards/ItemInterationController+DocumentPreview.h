#pragma once

#include <memory>

namespace platform {
class UIImage;
}

namespace kestrin {

class ItemInterationController;

// Previews of an item's first document, drawn at the expected size of the
// document preview (FileTypePreviewFileDocument) for this device. Decrypted copies made
// for the drawing are removed afterwards. Main thread.
namespace DocumentPreview {

// Seconds into a video at which its still is taken.
inline constexpr double kVideoStillTime = 10.0;

// By document type: kImage generateImagePreview; kScanImage and
// kScanDoubleImage the document image itself (null when it does not decode);
// kPDF generatePDFFilePreview; kVideo generateVideoFilePreview; null for
// other types.
std::shared_ptr<platform::UIImage> generateDocumentPreviewiOS(ItemInterationController& item);
// The document picture aspect-filled into the preview size; null without a
// picture that decodes.
std::shared_ptr<platform::UIImage> generateImagePreview(ItemInterationController& item);
// The PDF's first page as a preview; null when the document cannot be
// decrypted or is no readable PDF.
std::shared_ptr<platform::UIImage> generatePDFFilePreview(ItemInterationController& item);
// The video's still at 10 s framed as a video thumbnail; the still itself is
// also written as FileTypeVideoPreview (JPEG 0.7) at its own size, whether or not
// that write succeeds. Null when the video cannot be decrypted or read.
std::shared_ptr<platform::UIImage> generateVideoFilePreview(ItemInterationController& item);

}  // namespace DocumentPreview

}  // namespace kestrin
