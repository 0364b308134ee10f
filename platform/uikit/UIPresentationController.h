#pragma once

#include <memory>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIModalPresentationStyle.h"

namespace platform {

class UIView;
class UIViewController;

// Manages one presentation: where the presented view lies in the container and
// whether the presenter's view leaves the screen. Subclasses (custom
// presentations) override the frame and the hooks.
class UIPresentationController : public std::enable_shared_from_this<UIPresentationController> {
public:
    UIPresentationController(const std::shared_ptr<UIViewController>& presented,
                             const std::shared_ptr<UIViewController>& presenting);
    virtual ~UIPresentationController() = default;

    std::shared_ptr<UIViewController> presentedViewController() const { return presented_.lock(); }
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
    std::shared_ptr<UIView> containerView() const { return container_.lock(); }
    std::shared_ptr<UIView> presentedView() const;
    // The style in force after adaptation to the device.
    UIModalPresentationStyle presentationStyle() const { return style_; }

    virtual CGRect frameOfPresentedViewInContainerView();
    // Whether the presenter's screen disappears under the presented one.
    virtual bool shouldRemovePresentersView() { return false; }
    virtual void presentationTransitionWillBegin() {}
    virtual void presentationTransitionDidEnd(bool) {}
    virtual void dismissalTransitionWillBegin() {}
    virtual void dismissalTransitionDidEnd(bool) {}
    virtual void containerViewWillLayoutSubviews() {}

    // Set up by the presentation.
    void setContainerView(const std::shared_ptr<UIView>& container) { container_ = container; }
    void setPresentationStyle(UIModalPresentationStyle style) { style_ = style; }
    void setPresentingViewController(const std::shared_ptr<UIViewController>& presenting) {
        presenting_ = presenting;
    }
    // Whether the presenter disappears: decided when the presentation starts.
    bool coversPresenter() const { return covers_; }
    void setCoversPresenter(bool covers) { covers_ = covers; }

private:
    std::weak_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::weak_ptr<UIView> container_;
    UIModalPresentationStyle style_ = UIModalPresentationStyle::Custom;
    bool covers_ = false;
};

}  // namespace platform
