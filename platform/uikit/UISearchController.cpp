/*
 * Turns the events of a search bar into the presentation and dismissal of a results screen. The
 * bar, made on first request, reports to handle(), which calls setActive() when editing begins or
 * is cancelled and the updater when the text changes. setActive() holds the one on/off state,
 * tells the delegate before and after, and presents the controller from the screen that contains
 * the bar. The controller must be owned by a shared_ptr, since it hands out pointers to itself.
 */
#include "platform/uikit/UISearchController.h"

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UIView.h"

namespace platform {

UISearchController::UISearchController(std::shared_ptr<UIViewController> searchResultsController)
    : results_(std::move(searchResultsController)) {
    setModalPresentationStyle(UIModalPresentationStyle::OverCurrentContext);
}

std::shared_ptr<UISearchBar> UISearchController::searchBar() {
    if (!bar_) {
        bar_ = std::make_shared<UISearchBar>();
        // The controller owns the bar and the bar keeps this observer, so a strong capture would
        // form a cycle and neither would be freed.
        std::weak_ptr<UISearchController> weak = std::static_pointer_cast<UISearchController>(shared_from_this());
        bar_->setEventObserver([weak](UISearchBar::Event event) {
            if (auto self = weak.lock()) self->handle(static_cast<int>(event));
        });
    }
    return bar_;
}

void UISearchController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Read once, when the view loads, so the flag has to be set before the first presentation.
    if (dimsBackgroundDuringPresentation) view->setBackgroundColor(UIColor::colorWithWhite(0, 0.2));
    setView(view);
    if (results_) {
        addChildViewController(results_);
        results_->view()->setFrame(view->bounds());
        view->addSubview(results_->view());
        results_->didMoveToParentViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
    }
    showResultsForText();
}

void UISearchController::showResultsForText() {
    // The results show only once the field holds text: an empty field leaves
    // what lies under the search in sight (its recent searches, say).
    if (results_ && results_->isViewLoaded()) results_->view()->setHidden(!bar_ || bar_->text().empty());
}

std::shared_ptr<UIViewController> UISearchController::contextController() const {
    // The screen whose view holds the bar, walked up to one that defines the context.
    std::shared_ptr<UIViewController> found;
    // Starts at the bar's superview and stops at the first view that has a controller. If no
    // parent up the chain defines a context, that nearest controller is used.
    for (auto v = bar_ ? bar_->superview() : nullptr; v && !found; v = v->superview()) found = v->viewControllerOfView();
    for (auto c = found; c; c = c->parentViewController()) {
        if (c->definesPresentationContext()) return c;
    }
    return found;
}

void UISearchController::handle(int raw) {
    const auto event = static_cast<UISearchBar::Event>(raw);
    switch (event) {
        case UISearchBar::Event::DidBeginEditing:
            setActive(true);
            break;
        case UISearchBar::Event::TextDidChange:
            showResultsForText();
            if (auto u = searchResultsUpdater()) u->updateSearchResultsForSearchController(*this);
            break;
        case UISearchBar::Event::CancelClicked:
            // The text is cleared before deactivating, so the updater called at the end of
            // setActive() sees an empty search.
            bar_->setText("");
            bar_->resignFirstResponder();
            setActive(false);
            break;
        case UISearchBar::Event::DidEndEditing:
            break;
    }
}

void UISearchController::setActive(bool active) {
    if (active == active_) {
        // Activating again after the text was set in code shows its results.
        showResultsForText();
        return;
    }
    auto self = std::static_pointer_cast<UISearchController>(shared_from_this());
    // Flipped before any callback, so a delegate that calls setActive() again with the same value
    // takes the early return instead of presenting twice.
    active_ = active;
    auto d = delegate();
    if (active) {
        if (d) d->willPresentSearchController(*this);
        if (bar_) bar_->setShowsCancelButton(true, true);
        if (auto context = contextController()) context->presentViewController(self, true);
        if (d) d->didPresentSearchController(*this);
    } else {
        if (d) d->willDismissSearchController(*this);
        if (bar_) bar_->setShowsCancelButton(false, true);
        // Nothing was presented if no context was found on activation, hence the check.
        if (presentingViewController()) dismissViewControllerAnimated(true);
        if (d) d->didDismissSearchController(*this);
    }
    showResultsForText();
    if (auto u = searchResultsUpdater()) u->updateSearchResultsForSearchController(*this);
}

}  // namespace platform
