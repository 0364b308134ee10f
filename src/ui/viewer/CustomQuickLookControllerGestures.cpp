// The viewer's modes and gestures: full screen, the single and double taps,
// the pinch and the pan that close it, and the reloads that item changes ask for.
#include <algorithm>
#include <cmath>

#include "items/ItemInterationController.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "ui/viewer/CustomQuickLookDetailViewController.h"
#include "ui/viewer/ImageScrollView.h"
#include "ui/viewer/QuickLookNotifications.h"
#include "ui/viewer/ScanCardDetailController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIColor.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIToolbar.h"

namespace kestrin {

namespace N = QuickLookNotifications;

// ---- Modes and gestures ----

void CustomQuickLookController::setFullScreen(bool fullScreen) {
    if (fullScreen == isFullScreen_) return;
    isFullScreen_ = fullScreen;
    // The animation block holds the viewer weakly and does nothing if the viewer or its bottom
    // toolbar is gone when it runs.
    std::weak_ptr<CustomQuickLookController> weak = self();
    platform::UIView::animateWithDuration(0.3, [weak, fullScreen] {
        auto me = weak.lock();
        if (!me || !me->bottomToolbar_) return;
        me->bottomToolbar_->setAlpha(fullScreen ? 0 : 1);
        me->backgroundView_->setBackgroundColor(fullScreen ? platform::UIColor::blackColor()
                                                           : platform::UIColor::whiteColor());
    });
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(fullScreen, true);
}

// A tap stops the slideshow wherever it lands. On a two-sided scan card, a tap strictly inside the
// picture turns the card and ends there; other taps toggle full screen, unless the page needs the
// viewer's bars.
void CustomQuickLookController::handleSingleTapAtPoint(platform::CGPoint point) {
    stopSlideshow();
    auto page = currentDetailController();
    if (auto scan = std::dynamic_pointer_cast<ScanCardDetailController>(page)) {
        const bool twoSided = scan->isCardDoubleSide();
        if (twoSided && scan->imgView()) {
            auto imageView = scan->imgView()->giveImageView();
            // The point is compared in the coordinates of the viewer's own view, so the image
            // view's bounds are converted to them first.
            const auto frame = imageView->convertRectToView(imageView->bounds(), view().get());
            DDLogInfo(" double ? {}", twoSided);
            if (point.x > frame.origin.x && point.x < frame.origin.x + frame.size.width && point.y > frame.origin.y &&
                point.y < frame.origin.y + frame.size.height) {
                DDLogInfo("on tape dans limage, donc on tourne");
                scan->imgView()->buttonPressed();
                return;
            }
        }
    }
    if (!needCurrentControllerToolBar()) setFullScreen(!isFullScreen_);
}

// Sent as a notification with the current index; the page whose localIndex_ matches runs its
// doubleTap() hook.
void CustomQuickLookController::doubleTap() {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(N::kDoubleTap, nullptr,
                                                                         N::userInfoForIndex(currentPageIndex_));
}

// Progress grows as the fingers close: a scale of 0.7 gives 0.3. A scale of 1 or more cannot start
// the closing, and neither can a pinch on a page that is zoomed in. Once started, spreading the
// fingers again only brings the progress back to 0.
void CustomQuickLookController::pinchChangedToScale(double scale) {
    const double progress = 1 - scale;
    initInteractiveTransitionAnimator();
    if (!interactiveAnimator_->interactive()) {
        auto page = currentDetailController();
        if (progress <= 0 || (page && !page->supportPinchToClose())) return;
        interactiveAnimator_->setInteractive(true);
        // The page's own pinch recognizers are switched off so that its zoom does not follow the
        // same fingers; pinchEnded() switches them on again if the closing is dropped.
        if (page) page->stopOtherPinchRecognizer();
    }
    closeProgress_ = std::clamp(progress, 0.0, 1.0);
}

void CustomQuickLookController::pinchEnded() {
    if (!isClosingInteractively()) return;
    interactiveAnimator_->setInteractive(false);
    if (closeProgress_ > kPinchCloseThreshold) {
        close();
    } else if (auto page = currentDetailController()) {
        page->startOtherPinchRecognizer();
    }
    closeProgress_ = 0;
}

// Unlike the pinch, the pan starts the closing without asking the page. Progress is the downward
// distance over the view's height, held between 0.01 and 0.99: 200 down in a view 800 high gives
// 0.25, an upward drag gives 0.01.
void CustomQuickLookController::panChangedToTranslation(double dy) {
    initInteractiveTransitionAnimator();
    interactiveAnimator_->setInteractive(true);
    const double height = view()->bounds().size.height;
    double progress = height > 0 ? std::max(dy, 0.0) / height : 0;
    if (progress <= 0) progress = 0.01;
    if (progress >= 1) progress = 0.99;
    closeProgress_ = progress;
}

void CustomQuickLookController::panEnded() {
    if (!isClosingInteractively()) return;
    interactiveAnimator_->setInteractive(false);
    if (closeProgress_ > kPanCloseThreshold) close();
    closeProgress_ = 0;
}

// ---- Item status ----

void CustomQuickLookController::statusItemChanged(const platform::NSNotification& notification) {
    const auto& info = notification.userInfo;
    if (info.dictionary() && info.contains("context") && info["context"].stringOr("") == N::kCommitContext) return;
    const std::string itemID = info.dictionary() && info.contains("itemID") ? info["itemID"].stringOr("") : "";
    const int64_t index = itemID.empty() ? -1 : indexForItemID(itemID);
    // A change that names an item with a page reloads that page alone. With no item ID, or one
    // that has no index, the pages around the current one are refreshed and the image load timer
    // is started.
    if (index >= 0) {
        reloadPageAtIndex(index);
    } else {
        refreshPagesAroundPageNumber(currentPageIndex_);
        startImageLoadTimer(kLoadDelay);
    }
}

}  // namespace kestrin
