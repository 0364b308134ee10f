/*
 * Puts the stored thumbnail on the page and later replaces it with the screen-size picture, or
 * loads that picture at once when the thumbnail is missing or empty, while loadDileAlreadyDone_
 * turns away loads of either kind after the first screen-size attempt.
 */
#include "ui/viewer/ImageFileDetailViewController.h"

#include "items/ItemInterationController.h"
#include "ui/viewer/ImageScrollView.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIImageView.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

bool hasArea(const std::shared_ptr<platform::UIImage>& image) {
    return image && image->size().width > 0 && image->size().height > 0;
}

}  // namespace

void ImageFileDetailViewController::loadVeryLightRepresentationOfFile() {
    if (loadDileAlreadyDone_ || !itemIC()) return;
    auto thumbnail = itemIC()->getImageForDocumentType(FileTypeImageThumbnail);
    if (hasArea(thumbnail)) {
        displayImage(thumbnail, true, true, 1);
    } else {
        loadFileScreenSize();
    }
}

void ImageFileDetailViewController::loadFileScreenSize() {
    if (loadDileAlreadyDone_ || !itemIC()) return;
    // Set before the picture is fetched, so a missing or empty one is not tried again.
    loadDileAlreadyDone_ = true;
    auto image = itemIC()->imageForRatio(2);
    if (!hasArea(image)) {
        DDLogInfo("unvalid image inloadFileSreenSize ({})", image ? "empty image" : "(null)");
        return;
    }
    displayImage(image, true, true, 1);
}

void ImageFileDetailViewController::fillPage() {
    if (imgView()) imgView()->imageView()->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
}

}  // namespace kestrin
