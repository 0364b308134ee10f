/*
 * Builds a card as a small view tree and keeps its frames and style in step with two numbers:
 * fileType_ gives the geometry, docType_ the style. The placeholder clips what it holds, namely
 * the image view, the flip mark and the warning overlay; the title band sits in the image view,
 * and the favourite mark lies directly on the card. Setters make the parts on first use, and
 * layoutSubviews then sets the frames before it applies the style. Cards have to come from the
 * factory methods, because the text-size observer needs an existing shared_ptr.
 */
#include "ui/cards/CardView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "media/iOSMacImage.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage+ImageEffects.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "store/EncFileManagement.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

using platform::CGRect;
using platform::UIImage;
using platform::UIImageView;
using platform::UIView;

namespace {

constexpr const char* kFavoriteImage = "FavoriteButton";
constexpr const char* kFlipImage = "FlipSide-Button.png";
constexpr const char* kTooBigImage = "TooBigOrangeMask";
constexpr const char* kVideoMaskImage = "VideoMask";

// A visual-format spacing; a negative one needs the parenthesised form.
std::string spacing(int value) { return value < 0 ? "(" + std::to_string(value) + ")" : std::to_string(value); }

// The name has to be the one written in brackets in the format, as the format finds the view
// through it. The view must already be a subview of the container, which holds the resulting
// constraints.
void addVisualConstraints(UIView& container, const std::string& format, const std::string& name,
                          const std::shared_ptr<UIView>& view) {
    platform::Error error;
    auto constraints = platform::NSLayoutConstraint::constraintsWithVisualFormat(
        format, 0, {}, {{name, std::static_pointer_cast<platform::UILayoutItem>(view)}}, &error);
    // A format that yields no constraints is logged and skipped, so the view stays in place
    // without that pin.
    if (constraints.empty()) {
        DDLogError("Card title constraints \"{}\" not made: {}", format, error.localizedDescription());
        return;
    }
    container.addConstraints(constraints);
}

}  // namespace

// ---- Creation ----

CardView::CardView(const CGRect& frame, bool fromCoder) : UIView(frame) {
    if (!fromCoder) setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                        platform::UIViewAutoresizingFlexibleHeight);
    // While a touch is tracked in this card, other views of the window get none, so two cards
    // cannot be pressed at once.
    setExclusiveTouch(true);
}

// shared_from_this can no longer be used during destruction, so the key is rebuilt as a plain
// address by casting to the responder base.
CardView::~CardView() {
    // The observation is keyed by the responder the card registered as.
    platform::NSNotificationCenter::defaultCenter().removeObserver(
        static_cast<const void*>(static_cast<const platform::UIResponder*>(this)));
}

// Runs after construction because shared_from_this has no owner to share inside the constructor.
// The handler holds the card weakly; a strong capture would let the notification centre keep the
// card alive, and the destructor that removes the observer would not run.
void CardView::observeTextSizeChanges() {
    std::weak_ptr<CardView> weak = std::static_pointer_cast<CardView>(shared_from_this());
    platform::NSNotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(std::static_pointer_cast<const void>(shared_from_this())),
        platform::UIContentSizeCategoryDidChangeNotification, nullptr,
        [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->handleTextSizeChangeNotification();
        });
}

std::shared_ptr<CardView> CardView::initWithFrame(const CGRect& frame) {
    auto card = std::make_shared<CardView>(frame, false);
    card->observeTextSizeChanges();
    return card;
}

std::shared_ptr<CardView> CardView::initWithCoder(const CGRect& frame) {
    auto card = std::make_shared<CardView>(frame, true);
    card->observeTextSizeChanges();
    return card;
}

std::shared_ptr<CardView> CardView::cardViewWithRowImage(const std::shared_ptr<UIImage>& image, int docType,
                                                         int fileType, const CGRect& rect, bool favorite) {
    auto card = initWithFrame(rect);
    card->setImage(image);
    card->setDocType(docType);
    card->setFileType(fileType);
    // Comes after setFileType because the mark's first frame is computed from fileType_; before
    // it, the default card size would be used.
    card->setFavorite(favorite);
    return card;
}

std::shared_ptr<CardView> CardView::cardViewWithRowImage(const std::shared_ptr<UIImage>& image, int docType,
                                                         int fileType, bool favorite) {
    // Despite its name, the store function is given the card size here and not the document type.
    // The same holds for the ratio, border and corner radius functions.
    const auto size = EncFileManagement::expectedSizeForDocType(fileType);
    return cardViewWithRowImage(image, docType, fileType, CGRect{{0, 0}, size}, favorite);
}

// ---- Geometry ----

double CardView::ratioForFileType(int fileType) { return EncFileManagement::expectedRatioForDocType(fileType); }
double CardView::borderForFileType(int fileType) { return EncFileManagement::expectedBorderForDocType(fileType); }
double CardView::cornerRadiusForFileType(int fileType) {
    return EncFileManagement::expectedCornerRadiusForDocType(fileType);
}

// ---- Content ----

void CardView::setImage(const std::shared_ptr<UIImage>& image) {
    // The views are made once; later calls reuse them and just exchange the picture.
    if (!imageViewPlaceholder_) {
        imageViewPlaceholder_ = std::make_shared<UIView>(bounds());
        addSubview(imageViewPlaceholder_);
        // A newly added subview lands on top of its siblings, so the favourite mark has to be
        // raised again or the placeholder would cover it.
        if (favoriteView_) bringSubviewToFront(favoriteView_);
    }
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>(bounds());
        imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        // Inside the placeholder the image is subject to its corner radius and mask.
        imageViewPlaceholder_->addSubview(imageView_);
        if (favoriteView_) bringSubviewToFront(favoriteView_);
    }
    imageView_->setImage(image);
    // The overlay is prepared here but stays out of the view tree until
    // applyFileTooBigForCloudKitStyle attaches it.
    if (!tooBigForCloudKitImageView_) {
        tooBigForCloudKitImageView_ = std::make_shared<UIImageView>(bounds());
        tooBigForCloudKitImageView_->setContentMode(platform::UIViewContentMode::ScaleToFill);
        tooBigForCloudKitImageView_->setBackgroundColor(platform::UIColor::clearColor());
        tooBigForCloudKitImageView_->setImage(UIImage::imageNamed(kTooBigImage));
        tooBigForCloudKitImageView_->setAlpha(0.9);
    }
}

std::shared_ptr<UIImage> CardView::image() const { return imageView_ ? imageView_->image() : nullptr; }

void CardView::setDocType(int docType) {
    docType_ = docType;
    // The new style is not applied at once: the layout pass reaches setStyle through
    // layoutSubviews.
    setNeedsLayout();
}

// The mark is a subview of the card itself, so the placeholder's rounded corners and video mask do
// not cut it. Clearing the flag before any mark was made creates nothing.
void CardView::setFavorite(bool favorite) {
    if (favorite) {
        if (!favoriteView_) {
            favoriteView_ = std::make_shared<UIImageView>(iOSMacImage::imageNamed(kFavoriteImage));
            const double r = ratioForFileType(fileType_);
            // The numbers are for a card 540 points wide and shrink with the ratio: at 1 the mark
            // covers x 416 to 451 and is 66 high, at 0.5 it starts at 208 and measures 17.5 by 33.
            favoriteView_->setFrame({{416 * r, 0}, {35 * r, 66 * r}});
            addSubview(favoriteView_);
        }
        bringSubviewToFront(favoriteView_);
    }
    // The mark is hidden and not removed, so setting the flag again reuses it.
    if (favoriteView_) favoriteView_->setHidden(!favorite);
}

void CardView::setFlipImage(bool flip) {
    // The old mark goes first, so repeated calls do not stack marks on top of each other.
    if (flipImageView_) {
        flipImageView_->removeFromSuperview();
        flipImageView_.reset();
    }
    if (!flip) return;
    // A flip mark asked for before any image still needs the framed area.
    if (!imageViewPlaceholder_) setImage(nullptr);
    const double b = borderForFileType(fileType_);
    // The placeholder starts one border inside the card, so an origin of minus one border puts the
    // mark over the whole card, as setViewLayout does at later layouts.
    flipImageView_ = std::make_shared<UIImageView>(CGRect{{-b, -b}, {bounds().size.width, bounds().size.height}});
    flipImageView_->setImage(iOSMacImage::imageNamed(kFlipImage));
    flipImageView_->setContentMode(platform::UIViewContentMode::ScaleToFill);
    imageViewPlaceholder_->addSubview(flipImageView_);
}

void CardView::setItemTitle(const std::optional<std::string>& title) {
    // Stored before the band is made, since addTitleView takes the label's text from itemTitle_.
    itemTitle_ = title;
    if (title && !title->empty()) {
        if (!titleView_) addTitleView();
        if (titleLabel_) titleLabel_->setText(*title);
    } else {
        removeTitleView();
        // removeTitleView just detaches the views; dropping the pointers is what makes the next
        // non-empty title build a new band.
        titleView_.reset();
        titleLabel_.reset();
    }
}

// ---- Title band ----

platform::UIFont CardView::titleFont() {
    return platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleCaption1);
}

// Measures a fixed word, so the height follows the current text size setting but not the title's
// own characters.
double CardView::titleHeight() { return platform::UIStringDrawing::sizeWithFont("test", titleFont()).height + 4.0; }

// With border 8, corner radius 30, a text height of 14 and an image view 340 high, h is 18, so the
// band starts at 340 - 18 - 30 - 8 = 284 and is 20 high. It ends at 304, 36 above the lower edge,
// which is the same place layoutTitleView pins it to. Change both together.
CGRect CardView::titleViewRect() const {
    // Before the image view exists the card's bounds stand in for it, as the image view is first
    // made with them.
    const auto size = imageView_ ? imageView_->frame().size : bounds().size;
    const double c = cornerRadiusForFileType(fileType_), b = borderForFileType(fileType_);
    const double h = titleHeight();
    return {{0, size.height - h - c - b}, {size.width, h + 2}};
}

void CardView::addTitleView() {
    // The band lives in the image view: make it when the card has no image yet.
    if (!imageView_) setImage(nullptr);
    // This frame is provisional: layoutTitleView hands the position over to constraints.
    titleView_ = std::make_shared<UIImageView>(titleViewRect());
    titleView_->setClipsToBounds(true);
    titleLabel_ = std::make_shared<platform::UILabel>();
    titleLabel_->setText(itemTitle_);
    titleLabel_->setTextColor(platform::UIColor::blackColor());
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    titleLabel_->setFont(titleFont());
    titleLabel_->setLineBreakMode(platform::NSLineBreakMode::ByTruncatingMiddle);
    titleView_->addSubview(titleLabel_);
    // Has to come before layoutTitleView, which does nothing for a band without a superview.
    imageView_->addSubview(titleView_);
    layoutTitleView();
    layoutTitleLabel();
}

void CardView::removeTitleView() {
    if (titleLabel_) titleLabel_->removeFromSuperview();
    if (titleView_) titleView_->removeFromSuperview();
}

void CardView::layoutTitleView() {
    if (!titleView_) return;
    auto container = titleView_->superview();
    if (!container) return;
    titleView_->removeConstraints(titleView_->constraints());
    // Without this the autoresizing mask would be turned into constraints of its own that compete
    // with the ones added below.
    titleView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    const int height = static_cast<int>(titleHeight() + 2);
    // The 2 points taken off here are the 2 added to the height, so the band grows downwards.
    // Radius 30 and border 8 give 36; a card size with both at 0 gives -2, which spacing writes as
    // "(-2)". Fractions are cut off, as the format is built from whole numbers.
    const int bottom = static_cast<int>(cornerRadiusForFileType(fileType_) + borderForFileType(fileType_) - 2.0);
    addVisualConstraints(*container, "V:[titleView(" + std::to_string(height) + ")]-" + spacing(bottom) + "-|",
                         "titleView", titleView_);
    addVisualConstraints(*container, "H:|-0-[titleView]-0-|", "titleView", titleView_);
}

// The label must already be a subview of the band, which holds these constraints. It fills the
// band's height and keeps 4 points free on the left and 6 on the right.
void CardView::layoutTitleLabel() {
    if (!titleLabel_ || !titleView_) return;
    titleLabel_->removeConstraints(titleLabel_->constraints());
    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addVisualConstraints(*titleView_, "V:|-0-[titleLabel]-0-|", "titleLabel", titleLabel_);
    addVisualConstraints(*titleView_, "H:|-4-[titleLabel]-6-|", "titleLabel", titleLabel_);
}

void CardView::handleTextSizeChangeNotification() {
    if (titleLabel_) titleLabel_->setFont(titleFont());
}

// ---- Blur ----

platform::UIColor CardView::colorWhenBlurred() { return platform::UIColor::colorWithWhite(0.9, 0.5); }

std::shared_ptr<UIImage> CardView::blurFromCapture(const std::shared_ptr<UIImage>& image) {
    return platform::ImageEffects::applyBlurWithRadius(image, 20.0, colorWhenBlurred(), 1.3);
}

std::shared_ptr<UIImage> CardView::bluredTitleImage() {
    if (!titleView_ || !imageView_) return nullptr;
    // The band's constraints give its frame only once laid out.
    layoutIfNeeded();
    // The band is a subview of the image view, so the image view needs its own pass before the
    // band's bounds can be converted.
    imageView_->layoutIfNeeded();
    const CGRect rect = titleView_->convertRectToView(titleView_->bounds(), imageView_.get());
    // Takes the corner radius, the layer mask and the warning overlay off the placeholder before
    // the capture.
    applyRectStyle();
    // The band is hidden just for the capture; otherwise its own text would end up in the picture
    // meant to lie behind it.
    titleView_->setHidden(true);
    auto capture = Extras::captureRect(rect, imageView_);
    titleView_->setHidden(false);
    return blurFromCapture(capture);
}

// ---- Layout and styles ----

void CardView::layoutSubviews() {
    UIView::layoutSubviews();
    // Frames come before the style, because the video mask and the warning overlay copy the
    // placeholder's bounds. In the other order they would keep the size of the previous layout.
    setViewLayout();
    setStyle();
}

// For a 540 by 340 card with border 8, the placeholder is at (8, 8) with 524 by 324, and the image
// at (-8, -8) inside it with 540 by 340, exactly over the card. A card narrower than two borders,
// say 10 wide, would give -6, so the size is held at 0.
void CardView::setViewLayout() {
    const double r = ratioForFileType(fileType_);
    const double b = borderForFileType(fileType_);
    const double w = bounds().size.width, h = bounds().size.height;
    if (imageViewPlaceholder_)
        imageViewPlaceholder_->setFrame({{b, b}, {std::max(0.0, w - 2 * b), std::max(0.0, h - 2 * b)}});
    // The image fills the whole card; the placeholder cuts the border off.
    const CGRect whole{{-b, -b}, {w, h}};
    if (imageView_) imageView_->setFrame(whole);
    if (flipImageView_) flipImageView_->setFrame(whole);
    // Computed again at each layout, as setFileType stores the new card size without moving a mark
    // that already exists.
    if (favoriteView_) favoriteView_->setFrame({{416 * r, 0}, {35 * r, 66 * r}});
    // The card itself does not clip; cutting is left to the placeholder's layer, so the extended
    // style can show what lies outside it.
    setClipsToBounds(false);
}

void CardView::setStyle() {
    // ignoreStyle_ wins over the document type and, by returning here, over the size warning too.
    if (ignoreStyle_) {
        applyExtendedStyle();
        return;
    }
    switch (docType_) {
        case DocTypeStandardCard:
        case DocTypeScannedImage:
        case DocTypeTwoSidedScan:
        case DocTypePDF:
        case DocTypeOtherDocument:
        case DocTypeNotSupported: applyCornerRadiusStyle(); break;
        case DocTypeImage: applyRectStyle(); break;
        case DocTypeVideo: applyVideoStyle(); break;
        default: break;  // backups, sharing packages and others keep the placeholder as it is
    }
    // Has to follow the switch, because each style applied there takes the overlay out of the
    // tree.
    if (needSizeWarning_) applyFileTooBigForCloudKitStyle();
}

void CardView::applyCornerRadiusStyle() {
    if (!imageViewPlaceholder_) return;
    auto& layer = *imageViewPlaceholder_->layer();
    layer.masksToBounds = true;
    layer.cornerRadius = cornerRadiusForFileType(fileType_);
    // Clears the mask a video style may have left when the document type has changed since.
    layer.mask.reset();
    imageViewPlaceholder_->setOpaque(true);
    if (tooBigForCloudKitImageView_) tooBigForCloudKitImageView_->removeFromSuperview();
}

// Square corners with clipping still on, so the border is cut off as in the rounded style.
// bluredTitleImage uses it as well.
void CardView::applyRectStyle() {
    if (!imageViewPlaceholder_) return;
    auto& layer = *imageViewPlaceholder_->layer();
    layer.masksToBounds = true;
    layer.cornerRadius = 0;
    layer.mask.reset();
    imageViewPlaceholder_->setOpaque(true);
    if (tooBigForCloudKitImageView_) tooBigForCloudKitImageView_->removeFromSuperview();
}

void CardView::applyVideoStyle() {
    if (!imageViewPlaceholder_) return;
    auto& layer = *imageViewPlaceholder_->layer();
    layer.masksToBounds = true;
    layer.cornerRadius = 0;
    // A new mask layer is made at each layout, sized to the placeholder's current bounds. The
    // alpha channel of its picture decides which parts of the card stay visible.
    auto mask = std::make_shared<platform::CALayer>();
    mask->frame = imageViewPlaceholder_->bounds();
    mask->contents = UIImage::imageNamed(kVideoMaskImage);
    layer.mask = mask;
    imageViewPlaceholder_->setOpaque(true);
    if (tooBigForCloudKitImageView_) tooBigForCloudKitImageView_->removeFromSuperview();
}

void CardView::applyExtendedStyle() {
    if (!imageViewPlaceholder_) return;
    auto& layer = *imageViewPlaceholder_->layer();
    // Without clipping, the image shows in full, including the border that overhangs the
    // placeholder on each side.
    layer.masksToBounds = false;
    layer.cornerRadius = 0;
    layer.mask.reset();
    imageViewPlaceholder_->setOpaque(true);
    if (tooBigForCloudKitImageView_) tooBigForCloudKitImageView_->removeFromSuperview();
}

void CardView::applyFileTooBigForCloudKitStyle() {
    if (!imageViewPlaceholder_ || !tooBigForCloudKitImageView_) return;
    tooBigForCloudKitImageView_->setFrame(imageViewPlaceholder_->bounds());
    // Adding it again at each layout also moves it to the front, above the image and the flip
    // mark.
    imageViewPlaceholder_->addSubview(tooBigForCloudKitImageView_);
}

void CardView::setShadowOnLayer(const std::shared_ptr<platform::CALayer>&) {}

void CardView::setForceExtendedStyle(bool) {}

// ---- Interaction and visibility ----

void CardView::setZoomable(bool zoomable) {
    if (!zoomable) {
        // A copy of the list is walked, because removing a recognizer changes the card's own list.
        const auto recognizers = gestureRecognizers();
        for (const auto& recognizer : recognizers) removeGestureRecognizer(recognizer);
        return;
    }
    // The card owns its recognizers, so handlers that held it strongly would form a cycle and the
    // card would not be released.
    std::weak_ptr<CardView> weak = std::static_pointer_cast<CardView>(shared_from_this());
    auto pinch = std::make_shared<platform::UIPinchGestureRecognizer>();
    pinch->addTarget(weak, [weak](platform::UIGestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->scale(static_cast<platform::UIPinchGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(pinch);
    auto pan = std::make_shared<platform::UIPanGestureRecognizer>();
    pan->addTarget(weak, [weak](platform::UIGestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->panPiece(static_cast<platform::UIPanGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(pan);
}

void CardView::setCardViewVisible(bool visible, bool animated) {
    const double alpha = visible ? 1.0 : 0.0;
    if (!animated) {
        setAlpha(alpha);
        return;
    }
    std::weak_ptr<CardView> weak = std::static_pointer_cast<CardView>(shared_from_this());
    // The block holds the card weakly, so a fade does not extend its life.
    UIView::animateWithDuration(0.3, [weak, alpha] {
        if (auto self = weak.lock()) self->setAlpha(alpha);
    });
}

// The first component equals the scale only while the transform has no rotation, and scale() adds
// none.
double CardView::scaleOfTransform(const platform::CGAffineTransform& transform) { return transform.a; }

void CardView::scale(platform::UIPinchGestureRecognizer& recognizer) {
    using State = platform::UIGestureRecognizerState;
    auto view = recognizer.view();
    const State state = recognizer.state();
    if (view) {
        if (state == State::Began || state == State::Changed) {
            // Each event multiplies the present transform by the change since the last one, which
            // works because the recognizer is set back to 1 below. Steps of 1.2 and 1.1 give 1.32;
            // without the reset the second event would report 1.32 itself and the view would reach
            // about 1.58.
            view->setTransform(
                platform::CGAffineTransformScale(view->transform(), recognizer.scale(), recognizer.scale()));
        } else if (state == State::Ended || state == State::Cancelled || state == State::Failed) {
            // A card never stays smaller than its size.
            if (scaleOfTransform(view->transform()) < 1.0) {
                std::weak_ptr<UIView> weakView = view;
                UIView::animateWithDuration(0.2, [weakView] {
                    if (auto v = weakView.lock()) v->setTransform(platform::CGAffineTransformIdentity);
                });
            }
        }
    }
    recognizer.setScale(1.0);
}

void CardView::panPiece(platform::UIPanGestureRecognizer& recognizer) {
    using State = platform::UIGestureRecognizerState;
    auto view = recognizer.view();
    if (!view) return;
    const State state = recognizer.state();
    if (state != State::Began && state != State::Changed) return;
    auto superview = view->superview();
    // Measured in the superview because the centre is in its coordinates. In the view's own
    // coordinates a zoomed card would not keep up with the finger.
    const auto translation = recognizer.translationInView(superview.get());
    const auto center = view->center();
    view->setCenter({center.x + translation.x, center.y + translation.y});
    // The translation has been used up; left in place, it would be added again at the next event.
    recognizer.setTranslation({0, 0}, superview.get());
}

}  // namespace kestrin
