/*
 * Shows a list of items as side-by-side pages in a paging scroll view, with a shared toolbar, play
 * button and time slider laid over them. The delegate gives the page count and the items; each
 * item becomes a detail controller inside its own navigation controller, kept in a slot vector by
 * page index. Scrolling and moveToPage set the current index, and the slots around it are then
 * filled while those two pages away are emptied. Pages hear about loading and scrolling through
 * notifications that carry a page index, and the display-size load waits on a timer that movement
 * cancels. Closing clears the unencrypted files of the items shown before the delegate is asked to
 * dismiss.
 */
#include "ui/viewer/CustomQuickLookController.h"

#include <cmath>

#include "items/ItemInterationController.h"
#include "ui/common/CustomUISlider.h"
#include "ui/viewer/CustomQuickLookDetailViewController.h"
#include "ui/viewer/ImageScrollView.h"
#include "ui/viewer/ItemInterationController+ItemDetailController.h"
#include "ui/viewer/QuickLookNotifications.h"
#include "ui/viewer/ScanCardDetailController.h"
#include "ui/viewer/VideoViewController.h"
#include "ui/viewer/ImageFileDetailViewController.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIToolbar.h"

namespace kestrin {

namespace N = QuickLookNotifications;

namespace {

// The big play control of a video page: a white triangle on a dark disc,
// seen on any picture of the video.
std::shared_ptr<platform::UIImage> bigPlayImage() {
    // The side is in points. The triangle's corners average to x = (31 + 61 + 31) / 3 = 41 and y =
    // 40, so it looks centred on the disc, whose middle is (40, 40).
    constexpr double kSide = 80;
    auto context = platform::CGContext::createImageContext({kSide, kSide}, false, 2);
    // Without a drawing context the button gets no picture, but the viewer still opens.
    if (!context) return nullptr;
    context->setFillColor({0, 0, 0, 0.55});
    context->fillEllipseInRect({{2, 2}, {kSide - 4, kSide - 4}});
    context->setFillColor(platform::UIColor::whiteColor());
    context->moveToPoint(31, 22);
    context->addLineToPoint(61, 40);
    context->addLineToPoint(31, 58);
    context->closePath();
    context->fillPath();
    return platform::UIImage::imageWithCGImage(context->makeImage(), context->scale());
}

// Height of the bottom toolbar, and also the strip left free above and below a page that needs the
// toolbar.
constexpr double kBarHeight = 44;

// Lets the viewer's pan begin only downwards, so that a sideways drag pages.
class CloseGestureGate : public platform::UIGestureRecognizerDelegate {
public:
    // The view is the one whose coordinates the drag is measured in.
    explicit CloseGestureGate(std::weak_ptr<platform::UIView> view) : view_(std::move(view)) {}
    // A drag of (10, 30) may begin; (30, 10) may not, nor may (0, 0) or an upward one. Recognizers
    // other than a pan are let through.
    bool gestureRecognizerShouldBegin(platform::UIGestureRecognizer& recognizer) override {
        auto pan = dynamic_cast<platform::UIPanGestureRecognizer*>(&recognizer);
        if (!pan) return true;
        auto view = view_.lock();
        const auto t = pan->translationInView(view.get());
        return t.y > 0 && t.y > std::fabs(t.x);
    }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(platform::UIGestureRecognizer&,
                                                                            platform::UIGestureRecognizer&) override {
        // The pan does not ask to run beside another recognizer, so closing and paging are not
        // both driven from this side.
        return false;
    }

private:
    // Weak, because the view owns the pan and the pan's action holds this gate; a strong pointer
    // would close a cycle and keep the view alive.
    std::weak_ptr<platform::UIView> view_;
};

}  // namespace

void CustomQuickLookController::registerStoryboard() {
    using platform::UIStoryboard;
    // This scene comes wrapped in a navigation controller, which supplies the bar for Close, Next
    // and Previous. The second scene is the bare viewer, for a caller that has its own navigation.
    UIStoryboard::registerScene(
        kStoryboardName, "CustomQuickLookNavigation",
        [](UIStoryboard&) {
            return std::make_shared<platform::UINavigationController>(std::make_shared<CustomQuickLookController>());
        },
        true);
    UIStoryboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<CustomQuickLookController>(); });
}

CustomQuickLookController::~CustomQuickLookController() {
    // A scheduled timer is held by the run loop as well, so dropping the pointer would not stop
    // it.
    if (timer_) timer_->invalidate();
    if (loadTimer_) loadTimer_->invalidate();
    platform::NSNotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<CustomQuickLookController> CustomQuickLookController::self() {
    // Needs an object already owned by a shared_ptr, so it must not be called from the constructor
    // or the destructor.
    return std::static_pointer_cast<CustomQuickLookController>(shared_from_this());
}

// The order of addSubview is the stacking order: background, pages, toolbar, then the video
// controls on top. Adding the scroll view later would cover the controls with pages.
void CustomQuickLookController::buildControls() {
    auto root = view();
    const auto bounds = root->bounds();
    backgroundView_ = std::make_shared<platform::UIView>(bounds);
    backgroundView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                         platform::UIViewAutoresizingFlexibleHeight);
    backgroundView_->setBackgroundColor(platform::UIColor::whiteColor());
    root->addSubview(backgroundView_);

    scrollView_ = std::make_shared<platform::UIScrollView>(frameForPagingScrollView());
    scrollView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                     platform::UIViewAutoresizingFlexibleHeight);
    root->addSubview(scrollView_);

    std::weak_ptr<CustomQuickLookController> weak = self();
    bottomToolbar_ = std::make_shared<platform::UIToolbar>();
    bottomToolbar_->setFrame({{0, bounds.size.height - kBarHeight}, {bounds.size.width, kBarHeight}});
    bottomToolbar_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                        platform::UIViewAutoresizingFlexibleTopMargin);
    bottomToolbar_->setTranslucent(true);
    actionButton_ = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Action"),
                                                                platform::UIBarButtonItemStyle::Plain);
    actionButton_->setTargetAction(weak, "actionButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->actionButtonPressed();
    });
    // Starts disabled and without a title; pages receive it through quickLookSharedControls.
    playButton_ = std::make_shared<platform::UIBarButtonItem>(std::string(), platform::UIBarButtonItemStyle::Plain);
    playButton_->setEnabled(false);
    bottomToolbar_->setItems({actionButton_,
                              std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace),
                              playButton_});
    root->addSubview(bottomToolbar_);

    playButtonBig_ = std::make_shared<platform::UIButton>();
    playButtonBig_->setFrame({{bounds.size.width / 2 - 40, bounds.size.height / 2 - 40}, {80, 80}});
    playButtonBig_->setImage(bigPlayImage(), platform::UIControlStateNormal);
    // The video controls start hidden, so a page that is not a video shows none of them.
    playButtonBig_->setHidden(true);
    root->addSubview(playButtonBig_);
    timingSlider_ = std::make_shared<CustomUISlider>();
    timingSlider_->awakeFromNib();
    // On a 320 x 568 view the slider runs from x = 60 to 260 and from y = 490 to 520, 4 points
    // above the toolbar at 524. The max keeps the width from going negative on a view narrower
    // than 120.
    timingSlider_->setFrame({{60, bounds.size.height - kBarHeight - 34}, {std::max(0.0, bounds.size.width - 120), 30}});
    timingSlider_->setHidden(true);
    root->addSubview(timingSlider_);
    // The elapsed and remaining times beside the slider, light on the viewer's black.
    const auto timeLabel = [&](double x) {
        auto label = std::make_shared<platform::UILabel>();
        label->setFrame({{x, bounds.size.height - kBarHeight - 34}, {54, 30}});
        label->setTextColor(platform::UIColor::whiteColor());
        label->setFont(platform::UIFont::systemFontOfSize(12));
        label->setTextAlignment(platform::NSTextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setHidden(true);
        root->addSubview(label);
        return label;
    };
    // With a width of 320 the labels cover x = 4 to 58 and 262 to 316, either side of the slider.
    leftTextSlider_ = timeLabel(4);
    rightTextSlider_ = timeLabel(bounds.size.width - 58);
}

void CustomQuickLookController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    // Must come first: the recognizers below are attached to scrollView_, which is created here.
    buildControls();
    std::weak_ptr<CustomQuickLookController> weak = self();

    auto doubleTapRecognizer = std::make_shared<platform::UITapGestureRecognizer>();
    doubleTapRecognizer->setNumberOfTapsRequired(2);
    doubleTapRecognizer->addTarget(weak, [weak](platform::UIGestureRecognizer&) {
        if (auto me = weak.lock()) me->doubleTap();
    });
    auto singleTap = std::make_shared<platform::UITapGestureRecognizer>();
    singleTap->addTarget(weak, [weak](platform::UIGestureRecognizer& r) {
        if (auto me = weak.lock()) me->handleSingleTapAtPoint(r.locationInView(me->view().get()));
    });
    // A single tap waits until a double tap is ruled out; otherwise the first tap of a double tap
    // would also run the single tap action.
    singleTap->requireGestureRecognizerToFail(doubleTapRecognizer);
    scrollView_->addGestureRecognizer(doubleTapRecognizer);
    scrollView_->addGestureRecognizer(singleTap);

    auto gate = std::make_shared<CloseGestureGate>(view());
    auto pinch = std::make_shared<platform::UIPinchGestureRecognizer>();
    pinch->addTarget(weak, [weak](platform::UIGestureRecognizer& r) {
        auto me = weak.lock();
        if (!me) return;
        auto& p = static_cast<platform::UIPinchGestureRecognizer&>(r);
        // The scale counts from the start of the pinch, not from the previous event. A cancelled
        // pinch ends like a finished one, so the viewer is not left half-way.
        if (p.state() == platform::UIGestureRecognizerState::Changed) me->pinchChangedToScale(p.scale());
        else if (p.state() == platform::UIGestureRecognizerState::Ended ||
                 p.state() == platform::UIGestureRecognizerState::Cancelled)
            me->pinchEnded();
    });
    auto pan = std::make_shared<platform::UIPanGestureRecognizer>();
    pan->setDelegate(gate);
    // The gate is captured though the body does not use it: a recognizer's delegate is a weak
    // reference, so this capture is what keeps the gate alive as long as the action.
    pan->addTarget(weak, [weak, gate](platform::UIGestureRecognizer& r) {
        auto me = weak.lock();
        if (!me) return;
        auto& p = static_cast<platform::UIPanGestureRecognizer&>(r);
        // Only the vertical part is passed on. The gate checks the direction at the start alone,
        // so a later value can be zero or negative when the finger moves back up.
        if (p.state() == platform::UIGestureRecognizerState::Began ||
            p.state() == platform::UIGestureRecognizerState::Changed)
            me->panChangedToTranslation(p.translationInView(me->view().get()).y);
        else if (p.state() == platform::UIGestureRecognizerState::Ended ||
                 p.state() == platform::UIGestureRecognizerState::Cancelled)
            me->panEnded();
    });
    view()->addGestureRecognizer(pinch);
    view()->addGestureRecognizer(pan);

    auto close = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Close"),
                                                             platform::UIBarButtonItemStyle::Done);
    close->setTargetAction(weak, "closeButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->close();
    });
    navigationItem()->setLeftBarButtonItem(close);
    auto next = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Next"),
                                                            platform::UIBarButtonItemStyle::Plain);
    next->setTargetAction(weak, "nextItemBarButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->nextItemBarButtonPressed();
    });
    auto previous = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Previous"),
                                                                platform::UIBarButtonItemStyle::Plain);
    previous->setTargetAction(weak, "previousItemBarButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->previousItemBarButtonPressed();
    });
    // The first item of the array sits nearest the right edge, so Previous appears to the left of
    // Next.
    navigationItem()->setRightBarButtonItems({next, previous});

    auto& center = platform::NSNotificationCenter::defaultCenter();
    // The observers are tied to this object and their blocks hold it weakly, so the notification
    // center does not keep the viewer alive.
    const std::weak_ptr<const void> owner = self();
    center.addObserver(owner, "StatusItemChanged", nullptr, [weak](const platform::NSNotification& n) {
        if (auto me = weak.lock()) me->statusItemChanged(n);
    });
    center.addObserver(owner, "LockDoorWillClose", nullptr, [weak](const platform::NSNotification&) {
        if (auto me = weak.lock()) me->close();
    });
    if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(true);
    // Comes last, since it builds pages and needs the scroll view and the shared controls in
    // place.
    reloadData();
}

void CustomQuickLookController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    if (bottomToolbar_) {
        // Alpha follows full screen and hidden follows the peek, independently: in a peek the bar
        // stays away whatever its alpha.
        bottomToolbar_->setAlpha(isFullScreen_ ? 0 : 1);
        bottomToolbar_->setHidden(openedFromPeekAndPop_);
    }
}

void CustomQuickLookController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    if (!scrollView_) return;
    const auto frame = frameForPagingScrollView();
    // Layout passes are frequent; with an unchanged frame nothing is rebuilt and the scroll
    // position is left alone.
    if (frame != scrollView_->frame()) {
        scrollView_->setFrame(frame);
        const bool used = pageControlUsed_;
        // Stops scrollViewDidScroll from deriving the page while offset and width disagree. If the
        // width goes from 340 to 588 on page 3, the old offset 1020 would read as floor((1020 -
        // 294) / 588) + 1 = page 2.
        pageControlUsed_ = true;
        refreshScrollViewLayout();
        moveToPage(currentPageIndex_, false);
        // moveToPage leaves the flag set, so the earlier value is put back; otherwise a drag under
        // way would stop updating the current page.
        pageControlUsed_ = used;
    }
}

void CustomQuickLookController::setOpenedFromPeekAndPop(bool opened) {
    openedFromPeekAndPop_ = opened;
    // Does not force the view to load. The flag is stored either way, and video pages created
    // later read it in loadScrollViewWithPage.
    auto page = isViewLoaded() ? currentDetailController() : nullptr;
    if (auto video = std::dynamic_pointer_cast<VideoViewController>(page)) video->setOpenedFromPeekAndPop(opened);
    if (auto picture = std::dynamic_pointer_cast<ImageFileDetailViewController>(page); picture && opened) {
        picture->fillPage();
    }
}

// ---- Pages ----

void CustomQuickLookController::reloadData() {
    // The scroll view holds its subviews itself, so old page views must be taken out before their
    // slots are dropped, or they would stay on screen under the new ones.
    for (const auto& slot : viewControllers_) {
        if (slot && slot->isViewLoaded()) slot->view()->removeFromSuperview();
    }
    auto delegate = delegate_.lock();
    numberOfPage_ = delegate ? int64_t(delegate->CustomQuickLookControllerTotalNumberOfPage(*this)) : 0;
    viewControllers_.assign(size_t(numberOfPage_), nullptr);
    // An absent delegate counts as zero pages too, and an empty viewer closes itself.
    if (numberOfPage_ == 0) {
        close();
        return;
    }
    // Before the view exists only the count and the empty slots are prepared; viewDidLoad calls
    // this method again.
    if (!isViewLoaded()) return;
    refreshScrollViewLayout();
    moveToPage(currentPageIndex_, false);
    startImageLoadTimer(kLoadDelay);
    reloadPageAtIndex(currentPageIndex_);
}

void CustomQuickLookController::refreshScrollViewLayout() {
    if (!scrollView_) return;
    const auto size = scrollView_->bounds().size;
    scrollView_->setPagingEnabled(true);
    // Five pages at a width of 340 give a content width of 1700. The height equals the scroll
    // view's own, so pages do not scroll vertically.
    scrollView_->setContentSize({size.width * double(numberOfPage_), size.height});
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->scrollsToTop = false;
    scrollView_->setDelegate(self());
    // A reload may bring fewer pages: index 5 with 3 pages falls back to 0. This must precede the
    // refresh, which loads around the index.
    if ((currentPageIndex_ < 0 || currentPageIndex_ >= numberOfPage_) && numberOfPage_ > 0) currentPageIndex_ = 0;
    refreshPagesAroundPageNumber(currentPageIndex_);
}

platform::CGRect CustomQuickLookController::frameForPagingScrollView() const {
    // The scroll view is 10 points wider than the screen on each side, so the gap between pages
    // lies off screen at rest: 320 becomes x = -10 and width 340. The cast is needed because
    // view() is not const.
    auto frame = const_cast<CustomQuickLookController*>(this)->view()->bounds();
    frame.origin.x -= 10;
    frame.size.width += 20;
    return frame;
}

platform::CGRect CustomQuickLookController::frameForPageAtIndex(int64_t index, bool needsToolbar) const {
    const auto paging = scrollView_ ? scrollView_->frame() : frameForPagingScrollView();
    platform::CGRect frame;
    // The inverse of the widening in frameForPagingScrollView. With a paging width of 340, page 1
    // covers 350 to 670 and page 2 starts at 690, leaving a 20 point gap. With the toolbar, a
    // height of 568 gives y = 44 and height 480.
    frame.origin.x = double(index) * paging.size.width + 10;
    frame.size.width = paging.size.width - 20;
    frame.origin.y = needsToolbar ? kBarHeight : 0;
    frame.size.height = needsToolbar ? paging.size.height - 2 * kBarHeight : paging.size.height;
    return frame;
}

bool CustomQuickLookController::isEmptySlot(int64_t index) const {
    // An index beyond either end is not an empty slot, so scrolling past the first or last page
    // does not ask for a refresh.
    if (index < 0 || index >= int64_t(viewControllers_.size())) return false;
    return !viewControllers_[size_t(index)];
}

// Loads the page and its two neighbours and drops the pages two away. Indexes outside the list are
// ignored by the callees, so the ends need no special case. The link button notice goes last, when
// a newly made page can already receive it.
void CustomQuickLookController::refreshPagesAroundPageNumber(int64_t page) {
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
    unloadScrollViewWithPage(page - 2);
    unloadScrollViewWithPage(page + 2);
    postLinkButtonItems();
}

void CustomQuickLookController::loadScrollViewWithPage(int64_t page) {
    if (page < 0 || page >= int64_t(viewControllers_.size())) return;
    auto& slot = viewControllers_[size_t(page)];
    if (!slot) {
        auto delegate = delegate_.lock();
        auto item = delegate ? delegate->CustomQuickLookControllerItemICAtIndex(*this, size_t(page)) : nullptr;
        // The slot stays empty when there is no item or no detail controller, so a later refresh
        // tries again.
        if (!item) return;
        // Noted before the page is made, so the item's file is cleared on closing even if no page
        // came of it. An item loaded twice is listed twice.
        shownItems_.push_back(item);
        // The check is copied into the page's filter when the page is made. Without a check, each
        // item counts as visible.
        auto isVisible = protection_.isVisible;
        auto detail = ItemDetailController::itemDetailViewControllerAtIndex(
            item, page, [isVisible](const ItemInterationController& i) {
                return !isVisible || isVisible(const_cast<ItemInterationController&>(i));
            });
        if (!detail) return;
        if (auto video = std::dynamic_pointer_cast<VideoViewController>(detail)) {
            video->setOpenedFromPeekAndPop(openedFromPeekAndPop_);
        }
        detail->setDelegate(self());
        // The detail controller must stay the root of this stack, since pageAtIndex reads the
        // first controller. The inner bar is hidden so that it does not double the viewer's own.
        slot = std::make_shared<platform::UINavigationController>(detail);
        slot->setNavigationBarHidden(true);
    }
    // Runs for slots already filled as well, which is how existing pages get new frames after a
    // size change.
    setLayoutControllerViewForPage(page);
}

void CustomQuickLookController::setLayoutControllerViewForPage(int64_t page) {
    // The caller guarantees an index in range and a filled slot. The frame is set on each call,
    // the rest only when the view is first added.
    auto slot = viewControllers_[size_t(page)];
    auto detail = pageAtIndex(page);
    auto slotView = slot->view();
    slotView->setFrame(frameForPageAtIndex(page, detail && detail->needCurrentControllerToolBar()));
    if (!slotView->superview()) {
        slotView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                      platform::UIViewAutoresizingFlexibleHeight);
        slotView->setClipsToBounds(false);
        scrollView_->addSubview(slotView);
        // The page lays itself out in its slot's size, then loads its light representation.
        if (detail) {
            detail->view()->setFrame(slotView->bounds());
            detail->view()->setBackgroundColor(std::nullopt);
        }
    }
}

void CustomQuickLookController::unloadScrollViewWithPage(int64_t page) {
    if (page < 0 || page >= int64_t(viewControllers_.size())) return;
    auto& slot = viewControllers_[size_t(page)];
    if (!slot) return;
    // Asking for view() would create it, so a page whose view was never loaded is dropped without
    // building one.
    if (slot->isViewLoaded()) slot->view()->removeFromSuperview();
    slot.reset();
}

std::shared_ptr<CustomQuickLookDetailViewController> CustomQuickLookController::pageAtIndex(int64_t index) const {
    if (index < 0 || index >= int64_t(viewControllers_.size())) return nullptr;
    const auto& slot = viewControllers_[size_t(index)];
    if (!slot) return nullptr;
    // Takes the bottom of the stack, so the page is still found when something has been pushed
    // over it.
    const auto stack = slot->viewControllers();
    return stack.empty() ? nullptr : std::dynamic_pointer_cast<CustomQuickLookDetailViewController>(stack.front());
}

std::shared_ptr<CustomQuickLookDetailViewController> CustomQuickLookController::currentDetailController() const {
    // The index can leave the range when there are no pages or while the list is pulled past an
    // end, so callers must handle null.
    if (currentPageIndex_ < 0 || currentPageIndex_ >= int64_t(viewControllers_.size())) {
        DDLogInfo("outofBand");
        return nullptr;
    }
    return pageAtIndex(currentPageIndex_);
}

std::vector<int64_t> CustomQuickLookController::loadedPageIndexes() const {
    std::vector<int64_t> loaded;
    for (size_t i = 0; i < viewControllers_.size(); ++i) {
        if (viewControllers_[i]) loaded.push_back(int64_t(i));
    }
    return loaded;
}

// Searches loaded pages only: -1 means no loaded page shows the item, not that the list lacks it.
int64_t CustomQuickLookController::indexForItemID(const std::string& itemID) const {
    for (size_t i = 0; i < viewControllers_.size(); ++i) {
        auto page = pageAtIndex(int64_t(i));
        if (page && page->itemIC() && page->itemIC()->itemID() == itemID) return int64_t(i);
    }
    return -1;
}

std::shared_ptr<ItemInterationController> CustomQuickLookController::currentItem() {
    // The loaded page answers first; the delegate is asked when the slot is empty, so an item can
    // be found without a page.
    if (auto page = currentDetailController()) return page->itemIC();
    auto delegate = delegate_.lock();
    if (!delegate || currentPageIndex_ < 0 || currentPageIndex_ >= numberOfPage_) return nullptr;
    return delegate->CustomQuickLookControllerItemICAtIndex(*this, size_t(currentPageIndex_));
}

bool CustomQuickLookController::needCurrentControllerToolBar() const {
    auto page = currentDetailController();
    // No current page gives false, which the scroll handlers turn into full screen.
    return page && page->needCurrentControllerToolBar();
}

void CustomQuickLookController::reloadPageAtIndex(int64_t index) {
    // Emptying the slot forces a new controller. It is made at once only if the index is within
    // one of the current page; otherwise the slot stays empty until the user comes near.
    unloadScrollViewWithPage(index);
    refreshPagesAroundPageNumber(currentPageIndex_);
    startImageLoadTimer(kLoadDelay);
}

void CustomQuickLookController::moveToPage(int64_t page, bool animated) {
    cancelImageLoadTimer();
    if (page < 0 || page >= numberOfPage_ || !scrollView_) return;
    // An animated move from page 0 to 3 passes over 1 and 2; the flag keeps scrollViewDidScroll
    // from making those current. The next drag clears it.
    pageControlUsed_ = true;
    currentPageIndex_ = int32_t(page);
    const auto size = scrollView_->frame().size;
    // Page 3 at a width of 340 asks for the rectangle from x = 1020 to 1360, which fills the
    // scroll view exactly. When animated, scrollViewDidEndScrollingAnimation does the remaining
    // work.
    scrollView_->scrollRectToVisible({{double(page) * size.width, 0}, size}, animated);
    if (!animated) {
        // No animation ends: the pages around the new one and its load come at once.
        refreshPagesAroundPageNumber(currentPageIndex_);
        startImageLoadTimer(kLoadDelay);
    }
}

// ---- Notifications to the pages ----

void CustomQuickLookController::postForIndex(const char* name, int64_t index, const void* object) {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name, object, N::userInfoForIndex(index));
}

void CustomQuickLookController::postLinkButtonItems() { postForIndex(N::kLinkButtonItemsController, currentPageIndex_, this); }

QuickLookSharedControls CustomQuickLookController::quickLookSharedControls() {
    return {playButton_, playButtonBig_, timingSlider_, leftTextSlider_, rightTextSlider_, navigationItem()};
}

void CustomQuickLookController::CustomQuickLookDetailControllerDidMakeAction(CustomQuickLookDetailViewController& page,
                                                                             int) {
    // The action number is ignored: whatever the page reports becomes a request for authentication
    // for its item.
    if (auto delegate = delegate_.lock()) {
        delegate->CustomQuickLookControllerNeedAuthenticationForItemIC(*this, page.itemIC());
    }
}

void CustomQuickLookController::startImageLoadTimer(double seconds) {
    // At most one load is pending. Each new start begins the delay again, so pages passed quickly
    // do not get the display-size load.
    cancelImageLoadTimer();
    std::weak_ptr<CustomQuickLookController> weak = self();
    loadTimer_ = platform::NSTimer::scheduledTimerWithTimeInterval(seconds, false, [weak](platform::NSTimer&) {
        if (auto me = weak.lock()) me->loadImageDelayed();
    });
}

void CustomQuickLookController::cancelImageLoadTimer() {
    if (loadTimer_) loadTimer_->invalidate();
    loadTimer_.reset();
}

void CustomQuickLookController::loadImageDelayed() {
    // The timer does not repeat and has just fired, so only the pointer is dropped.
    loadTimer_.reset();
    postForIndex(N::kLoadDisplaySize, currentPageIndex_, this);
    // At the ends of the list these indexes are -1 or the page count, which match no slot.
    postForIndex(N::kPageNotVisible, currentPageIndex_ + 1, this);
    postForIndex(N::kPageNotVisible, currentPageIndex_ - 1, this);
}

// ---- Scrolling ----

void CustomQuickLookController::scrollViewDidScroll(platform::UIScrollView& scroll) {
    if (pageControlUsed_ || isRotating_) return;
    const double w = scroll.frame().size.width;
    if (w <= 0) return;
    const double x = scroll.contentOffset().x;
    // The page changes at the half-way point. With w = 340, x = 500 gives floor(330 / 340) + 1 =
    // 1, and x = 510 gives floor(340 / 340) + 1 = 2.
    const auto current = int32_t(std::floor((x - w / 2) / w) + 1);
    if (current != currentPageIndex_) currentPageIndex_ = current;
    // The two pages in view, right and left. At x = 500 with w = 340, ahead is floor(160 / 340) +
    // 2 = 2 and behind is 330 / 340 rounded, 1.
    const auto ahead = int64_t(std::floor((x - w) / w) + 2);
    const auto behind = int64_t(std::lround((x - w / 2) / w));
    // This method runs for each small movement, so the slots are refreshed only when a page coming
    // into view is missing.
    if (isEmptySlot(ahead) || isEmptySlot(behind)) refreshPagesAroundPageNumber(currentPageIndex_);
    setFullScreen(!needCurrentControllerToolBar());
    postLinkButtonItems();
}

void CustomQuickLookController::scrollViewWillBeginDragging(platform::UIScrollView&) {
    cancelImageLoadTimer();
    refreshPagesAroundPageNumber(currentPageIndex_);
    // Hands control of the page index back to scrolling after a programmatic move. The pending
    // load is cancelled above, so it does not start under the finger.
    pageControlUsed_ = false;
    postForIndex(N::kPageStartScroll, currentPageIndex_, this);
}

void CustomQuickLookController::scrollViewDidEndScrollingAnimation(platform::UIScrollView&) {
    refreshPagesAroundPageNumber(currentPageIndex_);
    // Done here because scrollViewDidScroll, which otherwise sets it, returned early during the
    // programmatic scroll.
    setFullScreen(!needCurrentControllerToolBar());
    startImageLoadTimer(kLoadDelay);
    postForIndex(N::kPageEndScroll, currentPageIndex_, this);
}

void CustomQuickLookController::scrollViewDidEndDecelerating(platform::UIScrollView&) {
    pageControlUsed_ = false;
    refreshPagesAroundPageNumber(currentPageIndex_);
    // The page has come to rest, so the load cancelled at the start of the drag is scheduled
    // again.
    startImageLoadTimer(kLoadDelay);
    postForIndex(N::kPageEndScroll, currentPageIndex_, this);
}

// ---- Closing ----

void CustomQuickLookController::removeDecryptedCopies() {
    for (const auto& weak : shownItems_) {
        // Items are held weakly, so one already released is skipped. Emptying the list afterwards
        // makes a second call do nothing.
        if (auto item = weak.lock()) item->clearFileNotEncryptedOnDiskIfNecessary();
    }
    shownItems_.clear();
}

void CustomQuickLookController::closeWithCompletion(std::function<void()> completion) {
    // Closing can be asked for more than once, by the button, a notification or an empty list.
    // Only the first call acts; the completion of a later one is not run.
    if (closing_) return;
    closing_ = true;
    stopSlideshow();
    cancelImageLoadTimer();
    // Read before the delegate starts dismissing, which could change the pages or the index.
    auto item = currentItem();
    removeDecryptedCopies();
    // The delegate may release the last outside reference while dismissing; this pointer keeps the
    // object alive until the method returns.
    auto keep = self();
    if (auto delegate = delegate_.lock()) {
        // With a delegate, dismissal is its job; the viewer dismisses itself only when there is
        // none.
        delegate->CustomQuickLookControllerDismissOnItemIC(*this, item);
    } else if (presentingViewController() || navigationController()) {
        dismissViewControllerAnimated(true);
    }
    // Runs as soon as dismissal has been requested, without waiting for an animation to end.
    if (completion) completion();
}

}  // namespace kestrin
