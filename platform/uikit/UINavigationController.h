#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {

class UINavigationBar;
class UIToolbar;
class UINavigationControllerDelegate;

// A stack of screens with a navigation bar (and an optional toolbar). Pushing
// and popping make the old top disappear and the new one appear, and keep the
// bar's items in step with the stack; the bar's back button pops.
class UINavigationController : public UIViewController {
public:
    UINavigationController();
    explicit UINavigationController(std::shared_ptr<UIViewController> rootViewController);

    std::vector<std::shared_ptr<UIViewController>> viewControllers();
    virtual void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated);
    virtual void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Answers the popped controller, or null at the root.
    virtual std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    // Answers the popped controllers; nothing when the controller is not in the stack.
    std::vector<std::shared_ptr<UIViewController>> popToViewController(const std::shared_ptr<UIViewController>& c,
                                                                       bool animated);
    std::shared_ptr<UIViewController> topViewController();
    // The top controller, or what it presents.
    std::shared_ptr<UIViewController> visibleViewController();

    std::shared_ptr<UINavigationBar> navigationBar();
    std::shared_ptr<UIToolbar> toolbar();
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);
    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& d) { delegate_ = d; }

    // Rotation answers of the app's own for every navigation controller (an
    // extension of the class); an empty part keeps the base answer. Installed
    // at start-up on the main thread; UIKitSingletons::resetForTesting drops them.
    struct RotationRules {
        std::function<bool(UINavigationController&)> shouldAutorotate;
        std::function<UIInterfaceOrientationMask(UINavigationController&)> supportedInterfaceOrientations;
    };
    static void setRotationRules(RotationRules rules);
    bool shouldAutorotate() override;
    UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    void loadView() override;
    void viewWillLayoutSubviews() override;
    void showViewController(const std::shared_ptr<UIViewController>& controller, const UISender& sender) override;

private:
    void installPendingRoot();
    // Replaces the shown screen by the new top, with the appearance calls when on screen.
    void showTop(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                 bool animated);
    void syncBar();
    void layoutChildren();
    bool isOnScreen() const;

    std::shared_ptr<UIViewController> pendingRoot_;
    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::shared_ptr<UINavigationBar> navigationBar_;
    std::shared_ptr<UIToolbar> toolbar_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
};

}  // namespace platform
