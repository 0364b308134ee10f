/*
 * Shows one picture or card in a scroll view, centred and, if allowed, zoomable. Both display
 * methods place the content in the image view, store its size in currentImageSize_ and call
 * configureForImageSize(), which turns the content and bounds sizes into zoom limits.
 * refreshZoom() and a turn of the interface run that step again from the stored size. Layout then
 * centres the content, and the end of a zoom may swap in a sharper picture from the delegate.
 */
#include "ui/viewer/ImageScrollView.h"

#include <algorithm>

#include "ui/viewer/ImageScrollViewDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"

namespace kestrin {

namespace {

// The fit leaves a hair of margin so that a fitted picture never scrolls.
constexpr double kFitMargin = 0.02;
constexpr double kZoomFactor = 3.0;

// The negated tests also count a NaN width or height as empty.
bool isEmpty(platform::CGSize size) { return !(size.width > 0) || !(size.height > 0); }

platform::UIInterfaceOrientation interfaceOrientation() {
    auto application = platform::UIApplication::sharedApplication();
    return application ? application->statusBarOrientation() : platform::UIInterfaceOrientation::Unknown;
}

}  // namespace

// The fit follows the tighter side: content of 1000 by 500 in bounds of 400 by 400 gives
// min(0.39998, 0.79996) = 0.39998, and the largest zoom is 3 * max(2.5, 1.25) = 7.5. A scan card
// has a fit of 1 whatever its size. An empty size returns before valid is set, which also avoids a
// division by zero.
ImageScrollView::Zoom ImageScrollView::zoomForSizes(platform::CGSize content, platform::CGSize bounds,
                                                    bool scanCard) {
    Zoom zoom;
    if (isEmpty(content) || isEmpty(bounds)) return zoom;
    zoom.valid = true;
    zoom.fit = scanCard ? 1.0
                        : std::min((bounds.width - kFitMargin) / content.width,
                                   (bounds.height - kFitMargin) / content.height);
    zoom.largest = kZoomFactor * std::max(content.width / bounds.width, content.height / bounds.height);
    return zoom;
}

// Views are made here and not directly through the constructor: becoming its own delegate and
// observing device turns both need the owning shared_ptr.
std::shared_ptr<ImageScrollView> ImageScrollView::create(const platform::CGRect& frame) {
    auto view = std::make_shared<ImageScrollView>(frame);
    view->setDelegate(view);
    std::weak_ptr<ImageScrollView> weakView = view;
    view->deviceTurns_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIDeviceOrientationDidChangeNotification, nullptr, [weakView](const platform::NSNotification&) {
            if (auto turned = weakView.lock()) turned->didRotate();
        });
    return view;
}

ImageScrollView::ImageScrollView(const platform::CGRect& frame) : platform::UIScrollView(frame) {
    showsVerticalScrollIndicator = false;
    showsHorizontalScrollIndicator = false;
    decelerationRate = 0.99;
    setClipsToBounds(false);
}

std::shared_ptr<ImageScrollView> ImageScrollView::self() {
    return std::static_pointer_cast<ImageScrollView>(shared_from_this());
}

std::shared_ptr<platform::UIImageView> ImageScrollView::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<platform::UIImageView>(platform::CGRect{{0, 0}, bounds().size});
        addSubview(imageView_);
    }
    return imageView_;
}

void ImageScrollView::displayImage(const std::shared_ptr<platform::UIImage>& image) {
    if (!image) return;
    recordInterfaceOrientation();
    // A new image view starts without the transform that zooming left on the old one.
    if (imageView_) {
        imageView_->removeFromSuperview();
        imageView_.reset();
    }
    auto view = imageView();
    view->setImage(image);
    view->setTransform(platform::CGAffineTransformIdentity);
    const auto size = image->size();
    view->setFrame({{0, 0}, size});
    view->setCenter({frame().size.width / 2, frame().size.height / 2});
    view->setClipsToBounds(false);
    currentImageSize_ = size;
    configureForImageSize(size);
}

void ImageScrollView::displayCardView(const std::shared_ptr<platform::UIView>& card) {
    if (!card) return;
    // The first card given stays the one that buttonPressed() hands to the delegate.
    if (!currentCardView_) currentCardView_ = card;
    recordInterfaceOrientation();
    auto view = imageView();
    view->setTransform(platform::CGAffineTransformIdentity);
    view->setFrame(card->frame());
    // The card keeps a small margin from the page's edges.
    const double inset = platform::UI_USER_INTERFACE_IDIOM() == platform::UIUserInterfaceIdiom::Pad ? 10 : 5;
    // With an inset of 5, a card 320 wide gets an image view 310 wide, moved 5 to the right; the
    // width stops at 0 for very narrow cards.
    auto narrowed = view->frame();
    narrowed.origin.x += inset;
    narrowed.size.width = std::max(0.0, narrowed.size.width - 2 * inset);
    view->setFrame(narrowed);
    if (card->superview() != view) view->addSubview(card);
    card->setCenter({view->bounds().size.width / 2, view->bounds().size.height / 2});
    view->setCenter({frame().size.width / 2, frame().size.height / 2});
    view->setClipsToBounds(false);
    currentImageSize_ = card->frame().size;
    configureForImageSize(currentImageSize_);
}

double ImageScrollView::maxScaleForImageSizeForImageSize(platform::CGSize size) {
    return zoomForSizes(size, bounds().size, false).largest;
}

void ImageScrollView::configureForImageSize(platform::CGSize size) {
    auto delegate = myDelegate_.lock();
    const bool scanCard = delegate && delegate->isScanCard(*this);
    const Zoom zoom = zoomForSizes(size, bounds().size, scanCard);
    setContentSize(size);
    const double start = mustAdjustToBoundOnRefresh ? zoom.fit : 1.0;
    if (canUserZoom && zoom.valid) {
        // For small content the fit can exceed the largest zoom: 100 by 100 in 400 by 400 gives
        // 3.9998 against 0.75. Taking the greater keeps the maximum from falling below the
        // minimum.
        maximumZoomScale = std::max(zoom.fit, zoom.largest);
        minimumZoomScale = zoom.fit;
    } else {
        // Equal limits lock the zoom at its starting scale.
        maximumZoomScale = start;
        minimumZoomScale = start;
    }
    // Set after the limits, because UIScrollView holds the scale within them.
    setZoomScale(start);
    setNeedsLayout();
}

void ImageScrollView::refreshZoom() {
    // The limits are widened to include 1 so that the scale really returns to 1 before the stored
    // size is configured again.
    minimumZoomScale = std::min(minimumZoomScale, 1.0);
    maximumZoomScale = std::max(maximumZoomScale, 1.0);
    setZoomScale(1.0);
    configureForImageSize(currentImageSize_);
}

void ImageScrollView::recordInterfaceOrientation() { lastKnownOrientation_ = interfaceOrientation(); }

void ImageScrollView::didRotate() {
    // The device tells its observers before the interface has turned with
    // it: the orientation is compared once that turn is over.
    std::weak_ptr<ImageScrollView> weakView = self();
    platform::DispatchQueue::main()->async([weakView] {
        if (auto view = weakView.lock()) view->refitWhenTheInterfaceTurned();
    });
}

void ImageScrollView::refitWhenTheInterfaceTurned() {
    // With no orientation recorded yet, the present one becomes the reference and nothing is
    // refitted.
    if (lastKnownOrientation_ == platform::UIInterfaceOrientation::Unknown) recordInterfaceOrientation();
    const auto now = interfaceOrientation();
    // A device turn that the interface does not follow, such as laying the device flat, changes
    // nothing.
    if (now == lastKnownOrientation_) return;
    lastKnownOrientation_ = now;
    configureForImageSize(currentImageSize_);
}

void ImageScrollView::buttonPressed() {
    if (auto delegate = myDelegate_.lock()) delegate->askToFlipSideOnViewForCard(*this, imageView(), currentCardView_);
}

void ImageScrollView::layoutSubviews() {
    platform::UIScrollView::layoutSubviews();
    if (imageView_) layoutImageView(*imageView_);
}

void ImageScrollView::layoutImageView(platform::UIView& view) {
    const auto b = bounds().size;
    auto f = view.frame();
    // Content smaller than the bounds is centred and larger content starts at 0: 300 wide in 400
    // gives x = 50, 500 wide gives 0.
    f.origin.x = f.size.width < b.width ? (b.width - f.size.width) / 2 : 0;
    f.origin.y = f.size.height < b.height ? (b.height - f.size.height) / 2 : 0;
    if (f != view.frame()) view.setFrame(f);
}

std::shared_ptr<platform::UIView> ImageScrollView::viewForZoomingInScrollView(platform::UIScrollView&) {
    return imageView();
}

void ImageScrollView::scrollViewDidEndZoomingWithViewAtScale(platform::UIScrollView&,
                                                             const std::shared_ptr<platform::UIView>&, double scale) {
    // The sharper picture is asked for from a scale of 1.5 up and swapped in once; if the delegate
    // has none, the flag stays unset and the next such zoom asks again.
    if (scale < 1.5 || isHighResultion_) return;
    auto delegate = myDelegate_.lock();
    auto sharper = delegate ? delegate->ImageScrollViewgetImageHighestResolution(*this) : nullptr;
    if (!sharper) return;
    isHighResultion_ = true;
    imageView()->setImage(sharper);
    maximumZoomScale = maxScaleForImageSizeForImageSize(sharper->size());
}

}  // namespace kestrin
