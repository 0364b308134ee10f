/*
 * Draws item pictures by assembling views off screen and passing them to ItemViewCapture. The
 * source images come from the item or from the app's image resources, and a missing essential one
 * ends the drawing with null before a view is captured. cardPictureForSharing picks between the
 * two-sided composite and the full-size card, and noteIcon captures the view that noteIconView
 * builds. Nothing is kept here between calls.
 */
#include "ui/cards/ItemInterationController+CardImage.h"

#include <cmath>

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "media/iOSMacImage.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "store/ZMFileType.h"
#include "ui/cards/CardView.h"
#include "ui/cards/ItemViewCapture.h"

namespace kestrin::CardImage {

namespace {

using platform::CGRect;

// Fraction of the badge's width and height by which the notes icon's frame outgrows the button
// image.
constexpr double kBadgeOverhang = 0.5;

}  // namespace

std::shared_ptr<platform::UIImage> cardPictureForSharing(ItemInterationController& item) {
    platform::assertMainQueue();
    // A two-sided scan is taken out first because its composite carries both images, stacked in
    // one picture.
    if (item.docType() == DocumentType::kScanDoubleImage) return compositeImageFor2SideCard(item);
    return item.generateCardFullSize();
}

std::shared_ptr<platform::UIImage> generateCardTitleFullSize(ItemInterationController& item) {
    platform::assertMainQueue();
    auto card = item.cacheFullSizeCard();
    if (!card) return nullptr;
    auto view = CardView::cardViewWithRowImage(card, item.docType(), FileTypeThumbnailCardTitleSpringBoard, false);
    // The card view can be null even with a picture at hand, so it is tested before the title is
    // set.
    if (!view) return nullptr;
    view->setItemTitle(item.title());
    // The band shows the card blurred under the title.
    if (auto band = view->titleView()) band->setImage(view->bluredTitleImage());
    return ItemViewCapture::captureView(view);
}

std::shared_ptr<platform::UIImage> compositeImageFor1SideCard(ItemInterationController& item) {
    platform::assertMainQueue();
    auto front = item.getImageForDocumentType(FileTypeFileDocument);
    if (!front) return nullptr;
    // Rounding down keeps the canvas and the card on whole points: a front of 640.5 x 400.2 gives
    // 640 x 400.
    const double w = std::floor(front->size().width);
    const double h = std::floor(front->size().height);
    auto canvas = std::make_shared<platform::UIView>(CGRect{{0, 0}, {w, h}});
    // The card takes the picture's whole rectangle: document images have no
    // expected card size of their own, which would leave the card empty.
    canvas->addSubview(
        CardView::cardViewWithRowImage(front, item.docType(), FileTypeFileDocument, CGRect{{0, 0}, {w, h}}, false));
    return ItemViewCapture::captureView(canvas);
}

std::shared_ptr<platform::UIImage> compositeImageFor2SideCard(ItemInterationController& item) {
    platform::assertMainQueue();
    auto front = item.getImageForDocumentType(FileTypeFileDocument);
    if (!front) return nullptr;
    auto back = item.getImageForDocumentType(FileTypeFileDocument2);
    const double w = std::floor(front->size().width);
    const double h = std::floor(front->size().height);
    // Both halves take their size from the front. A front of 640 x 400 gives a canvas of 640 x
    // 800, with the front at y 0 to 400 and the back at y 400 to 800.
    auto canvas = std::make_shared<platform::UIView>(CGRect{{0, 0}, {w, 2 * h}});
    canvas->addSubview(
        CardView::cardViewWithRowImage(front, item.docType(), FileTypeFileDocument, CGRect{{0, 0}, {w, h}}, false));
    // The back is placed in the front's size whatever its own, so the two cards meet at y = h
    // without overlapping.
    canvas->addSubview(
        CardView::cardViewWithRowImage(back, item.docType(), FileTypeFileDocument, CGRect{{0, h}, {w, h}}, false));
    return ItemViewCapture::captureView(canvas);
}

std::shared_ptr<platform::UIImageView> noteIconView(ItemInterationController& item) {
    platform::assertMainQueue();
    const int count = item.numberOfInformationInNoteContactAndWeb();
    // Zero yields no view at all, so a badge reading "0" is never drawn.
    if (count == 0) return nullptr;
    auto base = iOSMacImage::imageNamed(kNoteButtonImage);
    auto badge = iOSMacImage::imageNamed(kBadgeImage);
    if (!base || !badge) return nullptr;
    const auto baseSize = base->size();
    const auto badgeSize = badge->size();
    // Only half of the badge is added in each direction. With a 30 x 30 button image and a 20 x 20
    // badge, the frame is 40 x 40.
    auto view = std::make_shared<platform::UIImageView>(CGRect{{0, 0}, {baseSize.width + badgeSize.width * kBadgeOverhang,
                                                               baseSize.height + badgeSize.height * kBadgeOverhang}});
    view->setImage(base);
    // Centring keeps the button image at its own size instead of stretching it over the enlarged
    // frame; in the 40 x 40 example it gets a margin of 5 on each side.
    view->setContentMode(platform::UIViewContentMode::Center);
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setExclusiveTouch(true);
    button->setBackgroundImage(badge, platform::UIControlStateNormal);
    button->setTitle(std::to_string(count), platform::UIControlStateNormal);
    button->setTitleColor(platform::UIColor::whiteColor(), platform::UIControlStateNormal);
    button->titleLabel()->setFont(platform::UIFont::fontWithName(kBadgeFontName, kBadgeFontSize));
    // The badge sits at the top edge and keeps its artwork's size. Its x is a fixed offset, not
    // derived from the button image's width, so new artwork of another size needs kBadgeOriginX
    // adjusted as well.
    button->setFrame(CGRect{{kBadgeOriginX, 0}, {badgeSize.width, badgeSize.height}});
    view->addSubview(button);
    return view;
}

std::shared_ptr<platform::UIImage> noteIcon(ItemInterationController& item) {
    platform::assertMainQueue();
    auto base = iOSMacImage::imageNamed(kNoteButtonImage);
    // Handling zero here means that a null from noteIconView below can only stand for missing
    // artwork. If the button image itself is missing, base is null and so is the result.
    if (item.numberOfInformationInNoteContactAndWeb() == 0) return base;
    auto view = noteIconView(item);
    // Without the badge artwork the plain button is still a usable icon.
    if (!view) return base;
    return ItemViewCapture::captureView(view);
}

}  // namespace kestrin::CardImage
