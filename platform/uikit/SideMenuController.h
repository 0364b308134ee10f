#pragma once

#include <memory>

#include "platform/uikit/SideMenuControllerDelegate.h"
#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

class UIPanGestureRecognizer;
class UITapGestureRecognizer;

// A side-menu (reveal) container: a rear (menu) controller behind a front
// controller. A pan on the front moves it right to reveal the rear and back;
// a tap on the revealed front closes it. The delegate may refuse both
// gestures. Starts with the front shown. Main thread.
class SideMenuController : public UIViewController, public UIGestureRecognizerDelegate {
public:
    // How far the front moves to show the rear.
    static constexpr double kRearRevealWidth = 260;
    static constexpr double kAnimationDuration = 0.25;

    SideMenuController(std::shared_ptr<UIViewController> rear, std::shared_ptr<UIViewController> front);

    std::shared_ptr<UIViewController> rearViewController() const { return rear_; }
    std::shared_ptr<UIViewController> frontViewController() const { return front_; }
    std::shared_ptr<SideMenuControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SideMenuControllerDelegate>& delegate) { delegate_ = delegate; }

    bool isRearRevealed() const { return revealed_; }
    void setRearRevealed(bool revealed, bool animated);
    // Opens the rear when closed, closes it when open.
    void revealToggle(bool animated);

    std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer() const { return pan_; }
    std::shared_ptr<UITapGestureRecognizer> tapGestureRecognizer() const { return tap_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

private:
    void placeFront();
    void panned(UIPanGestureRecognizer& pan);

    std::shared_ptr<UIViewController> rear_;
    std::shared_ptr<UIViewController> front_;
    std::weak_ptr<SideMenuControllerDelegate> delegate_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::shared_ptr<UITapGestureRecognizer> tap_;
    bool revealed_ = false;
};

}  // namespace platform
