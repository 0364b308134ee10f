// The viewer's side of the zoom between a list and the viewer: its current
// page as the card, and the closing that zooms back into the list.
#include "items/ItemInterationController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "ui/viewer/CustomQuickLookDetailViewController.h"

namespace kestrin {

namespace {

// One provider serves every viewer. It is built on first use and stays empty until
// setDismissalAnimatorProvider() fills it.
CustomQuickLookController::DismissalAnimatorProvider& dismissalAnimatorProvider() {
    static CustomQuickLookController::DismissalAnimatorProvider provider;
    return provider;
}

}  // namespace

void CustomQuickLookController::setDismissalAnimatorProvider(DismissalAnimatorProvider provider) {
    dismissalAnimatorProvider() = std::move(provider);
}

void CustomQuickLookController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    initInteractiveTransitionAnimator();
}

void CustomQuickLookController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    // The closing runs this screen's own transition (the zoom back into the list).
    if (auto navigation = navigationController()) {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::Custom);
    }
}

// Does its work once. The pinch and pan handlers call it too, so the animator exists before they
// dereference it, even if viewDidAppear() has not run yet.
void CustomQuickLookController::initInteractiveTransitionAnimator() {
    if (interactiveAnimator_) return;
    auto navigation = navigationController();
    if (navigation) navigation->setTransitioningDelegate(self());
    interactiveAnimator_ = std::make_shared<ZoomInOutPercentDriventInteractiveTransition>(navigation);
}

// The card is the view of the page's navigation controller, not the page's own view. There is none
// when no page is current, when its view has not loaded, or when the card or the scroll view has
// no superview.
std::optional<ZoomingViewInfo> CustomQuickLookController::zoomingViewInfo() const {
    auto page = currentDetailController();
    auto pageView = page && page->isViewLoaded() && page->navigationController()
                        ? page->navigationController()->view()
                        : nullptr;
    auto parent = pageView ? pageView->superview() : nullptr;
    auto root = scrollView_ ? scrollView_->superview() : nullptr;
    if (!parent || !root) return std::nullopt;
    // A view's frame and center are in its superview's coordinates, so the parent does the
    // conversion to the scroll view's superview.
    return ZoomingViewInfo{pageView, parent->convertRectToView(pageView->frame(), root.get()),
                           parent->convertPointToView(pageView->center(), root.get())};
}

// Empty when there is no page, the page has no item or the item has no ID.
std::optional<std::string> CustomQuickLookController::itemIDDisplayed() const {
    auto page = currentDetailController();
    return page && page->itemIC() ? page->itemIC()->itemID() : std::nullopt;
}

std::shared_ptr<platform::UIView> CustomQuickLookController::backgroundScrollView() const { return scrollView_; }

std::vector<std::shared_ptr<platform::UIView>> CustomQuickLookController::listOfViewsToHideDuringAnimation() const {
    if (!playButtonBig_) return {};
    return {playButtonBig_};
}

// Without a presenting list or a provider the answer is null, and UIKit then uses its standard
// dismissal.
std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>
CustomQuickLookController::animationControllerForDismissedController(const std::shared_ptr<platform::UIViewController>&) {
    auto list = customPresentingController();
    if (!list || !dismissalAnimatorProvider()) return nullptr;
    return dismissalAnimatorProvider()(self(), list);
}

// Null makes UIKit run the closing without interaction; the animator is handed over only while a
// gesture is driving the closing.
std::shared_ptr<platform::UIViewControllerInteractiveTransitioning>
CustomQuickLookController::interactionControllerForDismissal(
    const std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>&) {
    if (!isClosingInteractively()) return nullptr;
    return interactiveAnimator_;
}

}  // namespace kestrin
