#pragma once

#include <memory>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIPopoverControllerDelegate.h"
#include "platform/uikit/UIPopoverPresentationController.h"

namespace platform {

class UIPopoverController;
class UIViewController;
class UIView;
class UIBarButtonItem;

// The older popover object of tablets: it presents its content controller as
// a popover from the key window's top controller, anchored at a bar button
// item or a rectangle of a view.
class UIPopoverController : public std::enable_shared_from_this<UIPopoverController> {
public:
    explicit UIPopoverController(std::shared_ptr<UIViewController> content) : content_(std::move(content)) {}

    const std::shared_ptr<UIViewController>& contentViewController() const { return content_; }
    std::shared_ptr<UIPopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPopoverControllerDelegate>& d) { delegate_ = d; }
    bool isPopoverVisible() const;
    CGSize popoverContentSize;

    void presentPopoverFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item,
                                         UIPopoverArrowDirection arrows, bool animated);
    void presentPopoverFromRect(const CGRect& rect, const std::shared_ptr<UIView>& view,
                                UIPopoverArrowDirection arrows, bool animated);
    void dismissPopoverAnimated(bool animated);
    // A tap outside the popover: asks the delegate, dismisses, tells it.
    void simulateUserTapOutside();

private:
    void present(bool animated);

    std::shared_ptr<UIViewController> content_;
    std::weak_ptr<UIPopoverControllerDelegate> delegate_;
};

}  // namespace platform
