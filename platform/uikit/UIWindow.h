#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

namespace platform {

class UIViewController;
class UIGestureRecognizer;

inline constexpr const char* UIWindowDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";
inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// User-info keys of the keyboard notifications; frames are NSStringFromCGRect texts.
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

// A window: the root of a view tree on the screen, with its root view
// controller, the first responder (and with it the keyboard) and the delivery
// of touch events to views and gesture recognizers. A window starts hidden;
// makeKeyAndVisible shows it. Main thread only.
class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;

    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
    // Puts the controller's view in the window (filling it) in place of the old root's.
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;
    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level) { windowLevel_ = level; }

    // Delivers an event: touches go to the recognizers of the touched view and
    // its ancestors, then to the view unless a recognizer claimed them.
    virtual void sendEvent(const UIEvent& event);

    std::shared_ptr<UIResponder> nextResponder() const override;

    // The first responder of this window, or null.
    std::shared_ptr<UIResponder> firstResponder() const { return firstResponder_.lock(); }
    // Makes the responder first: the old one must agree to resign. Posts the
    // keyboard notifications when a text input gains or loses the keyboard.
    bool makeFirstResponder(const std::shared_ptr<UIResponder>& responder);
    // Ends the first responder without asking it.
    void forceResignFirstResponder();
    // Whether the keyboard is up (a text input is first responder).
    bool isKeyboardVisible() const { return keyboardVisible_; }
    // The keyboard's frame in window coordinates when up.
    CGRect keyboardFrame() const;
    // The input accessory view of the focused text input, shown on the
    // keyboard's top edge while that input has the keyboard; null otherwise.
    std::shared_ptr<UIView> shownInputAccessoryView() const { return shownAccessory_.lock(); }

    // The index of the last subview that hides everything under it (a view
    // filling the window that is the root's, a lone view put on the window, a
    // screen presented full screen, or an opaque one); 0 when none does. What
    // lies under it is neither drawn nor shown.
    size_t firstUncoveredSubviewIndex() const;

    // Asks for a layout pass of the window on the main queue (coalesced).
    void scheduleLayoutPass();

private:
    void updateKeyboard();
    void updateInputAccessory();
    void beginTouchSequence(const UIEvent& event);
    void deliverToRecognizers(const UIEvent& event);
    void endTouchSequenceIfDone(const UIEvent& event);

    std::shared_ptr<UIViewController> rootViewController_;
    std::weak_ptr<UIResponder> firstResponder_;
    std::weak_ptr<UIView> shownAccessory_;
    double windowLevel_ = 0;
    bool keyboardVisible_ = false;
    bool layoutScheduled_ = false;
    bool keyboardSwitch_ = false;
    bool layingOut_ = false;
    friend class UIView;
    // The recognizers taking part in the current touch sequence (and those
    // still waiting for another tap from the last one).
    std::vector<std::weak_ptr<UIGestureRecognizer>> participants_;
    // Touches whose view already received touchesCancelled.
    std::vector<std::weak_ptr<UITouch>> cancelledForView_;
};

}  // namespace platform
