/*
 * Shows one item at a time from a delegate that supplies the page count and the items. Navigation
 * and reloading change only the current index and then go through showCurrentPage, which fetches
 * the item afresh and fills the image and labels. Optional protection callbacks can replace the
 * preview with a placeholder and the title with another text. The delegate is held weakly, so each
 * use copes with its absence.
 */
#include "media/CustomQuickLookController.h"

#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"

namespace kestrin {

void CustomQuickLookController::registerStoryboard() {
    using platform::UIStoryboard;
    // Both factories build a new controller per call; this scene wraps it in a navigation
    // controller, the second supplies it bare.
    UIStoryboard::registerScene(
        kStoryboardName, "CustomQuickLookNavigation",
        [](UIStoryboard&) {
            return std::make_shared<platform::UINavigationController>(std::make_shared<CustomQuickLookController>());
        },
        true);
    UIStoryboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<CustomQuickLookController>(); });
}

void CustomQuickLookController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::UIColor::blackColor());
    const auto bounds = root->bounds();
    imageView_ = std::make_shared<platform::UIImageView>();
    // Leaves 64 points free above and below. In a view 667 high the image covers 64 to 603, the
    // title starts at 607 and the page label at 633.
    imageView_->setFrame(platform::CGRectMake(0, 64, bounds.size.width, bounds.size.height - 128));
    imageView_->setContentMode(openedFromPeekAndPop_ ? platform::UIViewContentMode::ScaleAspectFill
                                                     : platform::UIViewContentMode::ScaleAspectFit);
    root->addSubview(imageView_);
    titleLabel_ = std::make_shared<platform::UILabel>();
    titleLabel_->setFrame(platform::CGRectMake(10, bounds.size.height - 60, bounds.size.width - 20, 24));
    titleLabel_->setTextColor(platform::UIColor::whiteColor());
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(titleLabel_);
    pageLabel_ = std::make_shared<platform::UILabel>();
    pageLabel_->setFrame(platform::CGRectMake(10, bounds.size.height - 34, bounds.size.width - 20, 20));
    pageLabel_->setTextColor(platform::UIColor::lightGrayColor());
    pageLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(pageLabel_);

    // The buttons capture a weak reference, since a strong one would form a cycle through the
    // navigation item. shared_from_this() requires that a shared_ptr already owns the controller.
    std::weak_ptr<CustomQuickLookController> weak =
        std::static_pointer_cast<CustomQuickLookController>(shared_from_this());
    auto close = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Close"),
                                                             platform::UIBarButtonItemStyle::Done);
    close->setTargetAction(weak, "close", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->close();
    });
    auto next = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Next"),
                                                            platform::UIBarButtonItemStyle::Plain);
    next->setTargetAction(weak, "next", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->showNextPage();
    });
    auto previous = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Previous"),
                                                                platform::UIBarButtonItemStyle::Plain);
    previous->setTargetAction(weak, "previous", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->showPreviousPage();
    });
    navigationItem()->setLeftBarButtonItem(close);
    navigationItem()->setRightBarButtonItems({next, previous});
}

void CustomQuickLookController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    showCurrentPage();
}

size_t CustomQuickLookController::numberOfPages() {
    auto delegate = delegate_.lock();
    return delegate ? delegate->CustomQuickLookControllerTotalNumberOfPage(*this) : 0;
}

std::shared_ptr<ItemInterationController> CustomQuickLookController::currentItem() {
    auto delegate = delegate_.lock();
    // Null means no delegate, no pages, or an index past the end, so callers must check before
    // using the item.
    if (!delegate || currentPageIndex_ >= numberOfPages()) return nullptr;
    return delegate->CustomQuickLookControllerItemICAtIndex(*this, currentPageIndex_);
}

void CustomQuickLookController::reloadData() {
    const size_t count = numberOfPages();
    // Pulls the index back after a shrink: index 5 with 3 pages left becomes 2. With no pages the
    // index is kept and showCurrentPage blanks the view.
    if (count > 0 && currentPageIndex_ >= count) currentPageIndex_ = count - 1;
    showCurrentPage();
}

void CustomQuickLookController::showNextPage() {
    // Adding to the index instead of subtracting from the count matters with zero pages, where the
    // unsigned count minus one would wrap to a huge value.
    if (currentPageIndex_ + 1 >= numberOfPages()) return;
    ++currentPageIndex_;
    showCurrentPage();
}

void CustomQuickLookController::showPreviousPage() {
    if (currentPageIndex_ == 0) return;
    --currentPageIndex_;
    showCurrentPage();
}

void CustomQuickLookController::close() {
    // May be null, and is passed on as it is. A living delegate takes over the dismissal; without
    // one the controller dismisses itself.
    auto item = currentItem();
    if (auto delegate = delegate_.lock()) {
        delegate->CustomQuickLookControllerDismissOnItemIC(*this, item);
    } else {
        dismissViewControllerAnimated(true);
    }
}

void CustomQuickLookController::showCurrentPage() {
    // The image view and labels exist only after viewDidLoad. Earlier calls can still move the
    // index, and viewWillAppear then shows the chosen page.
    if (!isViewLoaded()) return;
    auto item = currentItem();
    const size_t count = numberOfPages();
    if (!item) {
        imageView_->setImage(nullptr);
        titleLabel_->setText(std::string());
        pageLabel_->setText(std::string());
        return;
    }
    // Without an isVisible callback every item counts as visible.
    const bool visible = !protection_.isVisible || protection_.isVisible(*item);
    imageView_->setImage(visible ? item->getVisibleDocumentPreview()
                                 : platform::UIImage::imageNamed(kProtectedPicture));
    // Set for protected items too, so hiding a title takes a title callback that returns a
    // substitute.
    titleLabel_->setText(protection_.title ? protection_.title(*item) : item->title());
    pageLabel_->setText(std::to_string(currentPageIndex_ + 1) + " / " + std::to_string(count));
    setTitle(titleLabel_->text());
    // Asked last, once the placeholder is in place. Showing the page again, for instance through
    // reloadData, evaluates isVisible anew and asks again while the item stays protected.
    if (!visible) {
        if (auto delegate = delegate_.lock()) delegate->CustomQuickLookControllerNeedAuthenticationForItemIC(*this, item);
    }
}

}  // namespace kestrin
