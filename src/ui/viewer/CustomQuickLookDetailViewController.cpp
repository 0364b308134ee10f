/*
 * Runs one page of the viewer by notifications. Initialising the page subscribes it to the
 * handover of the playback controls; loading its view shows the light representation and
 * subscribes it to the rest. Handlers compare the index in the notification with localIndex_ and
 * pass matching ones on to virtual hooks. Both base loads go through loadFileForScreenRatio(),
 * which skips a ratio already asked for, and then displayFileForScreenRatio(). Pictures and cards
 * end up in one image scroll view made on first use.
 */
#include "ui/viewer/CustomQuickLookDetailViewController.h"

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "ui/viewer/ImageScrollView.h"
#include "ui/viewer/QuickLookNotifications.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "ui/common/CustomUISlider.h"

namespace kestrin {

namespace N = QuickLookNotifications;

// The page must already be owned by a shared_ptr, so neither this nor observe() can be used from a
// constructor.
std::shared_ptr<CustomQuickLookDetailViewController> CustomQuickLookDetailViewController::selfPage() {
    return std::static_pointer_cast<CustomQuickLookDetailViewController>(shared_from_this());
}

void CustomQuickLookDetailViewController::observe(
    const char* name, void (CustomQuickLookDetailViewController::*handler)(const platform::Value&)) {
    // The handler captures the page weakly, so a subscription does not keep a closed page alive.
    std::weak_ptr<CustomQuickLookDetailViewController> weak = selfPage();
    platform::NSNotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(selfPage()), name, nullptr, [weak, handler](const platform::NSNotification& n) {
            if (auto me = weak.lock()) ((*me).*handler)(n.userInfo);
        });
}

void CustomQuickLookDetailViewController::initWithItemInteractionControllerAtIndex(
    std::shared_ptr<ItemInterationController> item, int64_t index) {
    itemIC_ = std::move(item);
    localIndex_ = index;
    // Subscribed here and not in viewDidLoad(), so the page can receive the controls before its
    // view is loaded.
    observe(N::kLinkButtonItemsController, &CustomQuickLookDetailViewController::onLinkButtonItemsController);
}

void CustomQuickLookDetailViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    view()->setBackgroundColor(std::nullopt);
    // Reset before the light load, because loadFileForScreenRatio() returns at once when the ratio
    // is unchanged.
    currentScreenRatio_ = kRatioNone;
    loadVeryLightRepresentationOfFile();
    observe(N::kLoadDisplaySize, &CustomQuickLookDetailViewController::onLoadDisplaySize);
    observe(N::kPageNotVisible, &CustomQuickLookDetailViewController::onPageNotVisible);
    observe(N::kPageEndScroll, &CustomQuickLookDetailViewController::onPageEndScroll);
    observe(N::kPageStartScroll, &CustomQuickLookDetailViewController::onPageStartScroll);
    observe(N::kDoubleTap, &CustomQuickLookDetailViewController::onDoubleTap);
}

void CustomQuickLookDetailViewController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    if (imgView_) imgView_->refreshZoom();
}

// A notification without an index matches no page.
bool CustomQuickLookDetailViewController::isMine(const platform::Value& userInfo) const {
    const auto index = N::indexOf(userInfo);
    return index && *index == localIndex_;
}

void CustomQuickLookDetailViewController::onLinkButtonItemsController(const platform::Value& userInfo) {
    if (!isMine(userInfo)) {
        // A handover to another index makes this page drop its references, so a page that has left
        // the front does not go on changing the shared controls.
        controls_ = {};
        return;
    }
    auto delegate = delegate_.lock();
    controls_ = delegate ? delegate->quickLookSharedControls() : QuickLookSharedControls{};
    // Runs after controls_ is filled, since the hook works on those controls.
    linkButtonItem();
    if (controls_.navigationItem && itemIC_) {
        if (auto title = itemIC_->title()) controls_.navigationItem->setTitle(*title);
    }
}

void CustomQuickLookDetailViewController::onLoadDisplaySize(const platform::Value& userInfo) {
    if (isMine(userInfo)) loadFileScreenSize();
}

void CustomQuickLookDetailViewController::onPageNotVisible(const platform::Value& userInfo) {
    if (!isMine(userInfo)) return;
    pageIsNotVisible();
    if (imgView_) imgView_->refreshZoom();
}

void CustomQuickLookDetailViewController::onPageStartScroll(const platform::Value& userInfo) {
    // The flag follows the scrolling on every loaded page; only the hook is kept for the page
    // whose index matches.
    pageIsScrolling_ = true;
    if (isMine(userInfo)) pageStartScroll();
}

void CustomQuickLookDetailViewController::onPageEndScroll(const platform::Value& userInfo) {
    pageIsScrolling_ = false;
    if (isMine(userInfo)) pageEndScroll();
}

void CustomQuickLookDetailViewController::onDoubleTap(const platform::Value& userInfo) {
    if (isMine(userInfo)) doubleTap();
}

void CustomQuickLookDetailViewController::loadVeryLightRepresentationOfFile() { loadFileForScreenRatio(kRatioLight); }

void CustomQuickLookDetailViewController::loadFileScreenSize() { loadFileForScreenRatio(kRatioScreen); }

void CustomQuickLookDetailViewController::linkButtonItem() {
    if (controls_.playButtonBig) controls_.playButtonBig->setHidden(true);
    if (controls_.playButton) {
        controls_.playButton->setEnabled(false);
        controls_.playButton->setTitle(std::string());
    }
    if (controls_.leftTextSlider) controls_.leftTextSlider->setHidden(true);
    if (controls_.rightTextSlider) controls_.rightTextSlider->setHidden(true);
    if (controls_.timingSlider) controls_.timingSlider->setHidden(true);
}

// A picture that is zoomed in keeps the pinch for its own zoom; the viewer asks this before it
// lets a pinch start the closing.
bool CustomQuickLookDetailViewController::supportPinchToClose() {
    return !imgView_ || imgView_->zoomScale() == imgView_->minimumZoomScale;
}

void CustomQuickLookDetailViewController::stopOtherPinchRecognizer() {
    if (!imgView_) return;
    for (const auto& r : imgView_->gestureRecognizers()) {
        if (std::dynamic_pointer_cast<platform::UIPinchGestureRecognizer>(r)) r->setEnabled(false);
    }
}

void CustomQuickLookDetailViewController::startOtherPinchRecognizer() {
    if (!imgView_) return;
    for (const auto& r : imgView_->gestureRecognizers()) {
        if (std::dynamic_pointer_cast<platform::UIPinchGestureRecognizer>(r)) r->setEnabled(true);
    }
}

// The arguments count only for the call that creates the view; later calls return before reading
// them.
void CustomQuickLookDetailViewController::makeImgViewIfNeeded(bool resize, bool canUserZoom, int style) {
    if (imgView_) return;
    imgView_ = ImageScrollView::create(view()->bounds());
    imgView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    imgView_->setMyDelegate(selfPage());
    imgView_->canUserZoom = canUserZoom;
    imgView_->imageStyle = style;
    imgView_->mustAdjustToBoundOnRefresh = resize;
    view()->addSubview(imgView_);
}

void CustomQuickLookDetailViewController::displayImage(const std::shared_ptr<platform::UIImage>& image, bool resize,
                                                       bool canUserZoom, int style) {
    if (!image) return;
    makeImgViewIfNeeded(resize, canUserZoom, style);
    // The flags and the frame are set before the picture, because displaying it works out the zoom
    // limits from them.
    imgView_->canUserZoom = canUserZoom;
    imgView_->imageStyle = style;
    imgView_->mustAdjustToBoundOnRefresh = resize;
    imgView_->setFrame(view()->bounds());
    imgView_->displayImage(image);
}

void CustomQuickLookDetailViewController::displayCard(const std::shared_ptr<platform::UIView>& card, bool resize,
                                                      bool canUserZoom, int style) {
    if (!card) return;
    makeImgViewIfNeeded(resize, canUserZoom, style);
    imgView_->displayCardView(card);
}

void CustomQuickLookDetailViewController::loadFileForScreenRatio(int32_t ratio) {
    if (ratio == currentScreenRatio_) return;
    // Recorded before the display, so asking again for the same ratio does nothing even when there
    // was nothing to show.
    currentScreenRatio_ = ratio;
    displayFileForScreenRatio(ratio);
}

// The ratio is ignored here, so the light and the screen-size load draw the same picture. Whether
// the item can be opened is checked first: an unsupported document that cannot be opened shows its
// status picture, not the unsupported one.
void CustomQuickLookDetailViewController::displayFileForScreenRatio(int32_t) {
    if (!itemIC_) return;
    platform::Error error;
    if (!itemIC_->canItemBeOpen(&error)) {
        displayImage(itemIC_->cardThumbnailExplainingErrorInCaseCannotBeRead(), false, false, 0);
        return;
    }
    if (itemIC_->docType() == DocumentType::kNotSupported) {
        displayImage(platform::UIImage::imageNamed(kNotSupportedPicture), false, false, 2);
    }
}

}  // namespace kestrin
