/*
 * Keeps a window's root view in place, derives the keyboard and accessory bar from whichever
 * responder has the focus, and routes touch events. sendEvent is the way in for touches: a touch
 * that begins first sets up the list of recognizers taking part, these see the event before the
 * views do, and what they claim is withheld from the views. Focus changes run through
 * makeFirstResponder and forceResignFirstResponder, which share keyboardSwitch_ so that one switch
 * gives one keyboard update. Several methods call shared_from_this, so a shared_ptr must own the
 * window before they run.
 */
#include "platform/uikit/UIWindow.h"

#include <algorithm>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UIViewAnimationFrames.h"
#include "platform/uikit/UIPopoverDimmingView.h"
#include "platform/uikit/UIPresentationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextInputTraits.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

namespace {

// Walks depth first and adds a view's controller before those found in its subviews, so the
// appearance batch lists outer controllers ahead of nested ones.
void collectWindowControllers(UIView& view, std::vector<std::shared_ptr<UIViewController>>& out) {
    if (auto vc = view.viewControllerOfView()) out.push_back(vc);
    for (const auto& sub : view.subviews()) collectWindowControllers(*sub, out);
}

bool isFinished(UITouchPhase phase) { return phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled; }

}  // namespace

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen()->bounds()) {}

UIWindow::UIWindow(const CGRect& frame) : UIView(frame) {
    // The base version is named on purpose: the window's own setHidden calls shared_from_this,
    // which throws while the constructor runs because no shared_ptr owns the object yet.
    UIView::setHidden(true);  // a window shows once made visible
}

UIWindow::~UIWindow() = default;

// Setting the same controller again does nothing. Null takes the old root's view out and leaves
// the window without a root.
void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    assertMainQueue();
    if (rootViewController_ == controller) return;
    auto old = std::move(rootViewController_);
    // The new root is stored before the old view is removed, so code reached from that removal
    // already finds the new controller.
    rootViewController_ = controller;
    // Asking isViewLoaded first avoids loading a view just to remove it. The superview test leaves
    // alone a view that has since moved to another parent.
    if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (!controller) return;
    auto view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Index 0 puts the root's view under whatever else sits on the window, such as the accessory
    // bar.
    insertSubviewAtIndex(view, 0);
    layoutIfNeeded();
}

void UIWindow::makeKeyAndVisible() {
    assertMainQueue();
    // Shown first, so observers of the key notification find the window visible.
    setHidden(false);
    makeKeyWindow();
}

void UIWindow::makeKeyWindow() {
    assertMainQueue();
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    // The application learns of the new key window before the notification goes out, so an
    // observer that calls isKeyWindow gets true. The notification is posted on each call, also
    // when the window was key already.
    UIApplication::sharedApplication()->setKeyWindow(self);
    NSNotificationCenter::defaultCenter().postNotificationName(UIWindowDidBecomeKeyNotification, this);
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }

void UIWindow::setHidden(bool hidden) {
    // Without this return, a repeated call would send the controllers a second appearance batch
    // for the same state.
    if (hidden == isHidden()) return;
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    UIView::setHidden(hidden);
    UIApplication::sharedApplication()->windowVisibilityChanged(self, !hidden);
    // The controllers are held by shared_ptr, so one that is released during the batch stays valid
    // until the batch ends. The hidden state has changed by then, so their callbacks see the new
    // value.
    std::vector<std::shared_ptr<UIViewController>> controllers;
    for (const auto& sub : subviews()) collectWindowControllers(*sub, controllers);
    UIViewController::runAppearanceBatch(controllers, !hidden);
    if (!hidden) layoutIfNeeded();
}

std::shared_ptr<UIResponder> UIWindow::nextResponder() const { return UIApplication::sharedApplication(); }

// MARK: first responder and keyboard

bool UIWindow::makeFirstResponder(const std::shared_ptr<UIResponder>& responder) {
    // Naming the responder that is already first succeeds with no callbacks; so does passing null
    // when there is none.
    auto current = firstResponder();
    if (current == responder) return true;
    if (current) {
        // While this flag is up, a forceResignFirstResponder reached from the resign call clears
        // the focus but leaves keyboard and bar alone. Moving from one text field to the next
        // therefore keeps the keyboard up, with no hide and show notifications in between.
        keyboardSwitch_ = true;
        const bool resigned = current->resignFirstResponder();
        keyboardSwitch_ = false;
        if (!resigned) {
            // The new responder is not installed after a refusal. The keyboard is still matched to
            // the focus, because updates were held back during the call.
            updateKeyboard();
            return false;
        }
    }
    // Stored before the callback, so the responder finds itself first when told. The reference is
    // weak: a destroyed responder reads as no focus.
    firstResponder_ = responder;
    if (responder) responder->didBecomeFirstResponderInWindow();
    updateKeyboard();
    // Needed besides updateKeyboard, which returns early between two text inputs although their
    // accessory bars may differ.
    updateInputAccessory();
    return true;
}

void UIWindow::forceResignFirstResponder() {
    auto current = firstResponder();
    if (!current) return;
    // Cleared before the callback, so the responder no longer finds itself first when told. The
    // local shared_ptr keeps it alive through the call.
    firstResponder_.reset();
    current->didResignFirstResponderInWindow();
    if (!keyboardSwitch_) {
        updateKeyboard();
        updateInputAccessory();
    }
}

// Computed from the bounds whether or not the keyboard is up. A 320 by 480 window on a phone gives
// y = 480 - 216 = 264.
CGRect UIWindow::keyboardFrame() const {
    const CGRect b = bounds();
    const double height = UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiom::Pad ? 264 : 216;
    return {{0, b.size.height - height}, {b.size.width, height}};
}

void UIWindow::updateKeyboard() {
    // Any responder that implements UIKeyInput brings the keyboard up; no responder, or another
    // kind, takes it down.
    const bool wanted = dynamic_cast<UIKeyInput*>(firstResponder().get()) != nullptr;
    if (wanted == keyboardVisible_) return;
    const CGRect shown = keyboardFrame();
    // One keyboard height lower, just past the bottom edge: with the frame at y 264 and height
    // 216, this one starts at 480. Showing goes from away to shown, hiding the other way.
    const CGRect away = CGRectOffset(shown, 0, shown.size.height);
    Value info;
    info.set(UIKeyboardFrameBeginUserInfoKey, NSStringFromCGRect(wanted ? away : shown));
    info.set(UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(wanted ? shown : away));
    info.set(UIKeyboardAnimationDurationUserInfoKey, 0.25);
    auto& center = NSNotificationCenter::defaultCenter();
    center.postNotificationName(wanted ? UIKeyboardWillShowNotification : UIKeyboardWillHideNotification, nullptr, info);
    // The flag flips between the two posts, so observers of the "will" notification still read the
    // old state and those of the "did" notification the new one.
    keyboardVisible_ = wanted;
    center.postNotificationName(wanted ? UIKeyboardDidShowNotification : UIKeyboardDidHideNotification, nullptr, info);
}

void UIWindow::updateInputAccessory() {
    // The system shows a text input's accessory bar on top of the keyboard:
    // the bar is a view of the window at the keyboard's top edge.
    std::shared_ptr<UIView> wanted;
    auto responder = firstResponder();
    if (auto* field = dynamic_cast<UITextField*>(responder.get())) wanted = field->inputAccessoryView();
    else if (auto* text = dynamic_cast<UITextView*>(responder.get())) wanted = text->inputAccessoryView();
    auto shown = shownAccessory_.lock();
    // The old bar is removed only if it is still in this window; one that was moved elsewhere
    // stays where it is.
    if (shown && shown != wanted && shown->superview().get() == this) shown->removeFromSuperview();
    shownAccessory_ = wanted;
    if (!wanted) return;
    const CGRect keyboard = keyboardFrame();
    // A bar without a height of its own gets 44. With the keyboard's top at 264 it then sits at y
    // = 220 and spans the window's width.
    const double height = wanted->frame().size.height > 0 ? wanted->frame().size.height : 44;
    wanted->setFrame({{0, keyboard.origin.y - height}, {bounds().size.width, height}});
    // A bar already in the window is raised again, since views added later could cover it.
    if (wanted->superview().get() != this) addSubview(wanted);
    else bringSubviewToFront(wanted);
}

void UIWindow::scheduleLayoutPass() {
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    // Held weakly, so a queued pass doesn't keep a released window alive.
    std::weak_ptr<UIWindow> weak = std::static_pointer_cast<UIWindow>(shared_from_this());
    MainRunLoop::enqueue([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the layout, so a request made while it runs queues a further pass instead
        // of being swallowed by the early return.
        self->layoutScheduled_ = false;
        self->layoutIfNeeded();
    });
}

// MARK: events

void UIWindow::beginTouchSequence(const UIEvent& event) {
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    // Recognizers still waiting from the last sequence (a second tap) stay in.
    std::vector<std::weak_ptr<UIGestureRecognizer>> kept;
    for (const auto& weak : participants_) {
        auto r = weak.lock();
        if (r && r->isWaiting()) kept.push_back(r);
    }
    participants_ = kept;
    for (const auto& touch : event.allTouches()) {
        if (touch->phase() != UITouchPhase::Began) continue;
        touch->setWindow(self);
        // A touch that already has a view keeps it. One that hits nothing stays without a view,
        // and sendEvent then delivers it to no view.
        if (!touch->view()) {
            auto hit = hitTest(touch->locationInWindow(), &event);
            if (!hit) continue;
            touch->setView(hit);
        }
        std::vector<std::weak_ptr<UIGestureRecognizer>> forTouch;
        // Climbs from the touched view through its ancestors, so a recognizer on a container also
        // gets touches that land on a button inside it. Inner recognizers come first. A disabled
        // recognizer, or one whose delegate refuses the touch, is left out for that touch.
        for (auto v = touch->view(); v; v = v->superview()) {
            for (const auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *touch)) continue;
                forTouch.push_back(r);
                // Two fingers on one view find the same recognizer twice: each touch lists it, but
                // it takes part once.
                const bool known = std::any_of(participants_.begin(), participants_.end(),
                                               [&](const auto& w) { return w.lock() == r; });
                if (!known) participants_.push_back(r);
            }
        }
        touch->setGestureRecognizers(forTouch);
    }
    // Handed out after all touches are processed, so each recognizer gets the complete list,
    // including those kept from the last sequence.
    for (const auto& weak : participants_) {
        if (auto r = weak.lock()) r->setParticipants(participants_);
    }
}

void UIWindow::deliverToRecognizers(const UIEvent& event) {
    // Works on a strong copy, because a handler may change participants_ or release a recognizer
    // during the loop.
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
    for (const auto& weak : participants_) {
        if (auto r = weak.lock()) recognizers.push_back(r);
    }
    for (const auto& r : recognizers) {
        // A recognizer that has finished gets no more touches until endTouchSequenceIfDone has it
        // reset.
        const auto state = r->state();
        if (state == UIGestureRecognizerState::Failed || state == UIGestureRecognizerState::Cancelled ||
            (state == UIGestureRecognizerState::Ended)) {
            continue;
        }
        UITouchSet began, moved, ended, cancelled;
        for (const auto& t : event.touchesForGestureRecognizer(r.get())) {
            switch (t->phase()) {
                case UITouchPhase::Began: began.push_back(t); break;
                case UITouchPhase::Moved: moved.push_back(t); break;
                case UITouchPhase::Ended: ended.push_back(t); break;
                case UITouchPhase::Cancelled: cancelled.push_back(t); break;
                case UITouchPhase::Stationary: break;
            }
        }
        // Each phase gives at most one call per event, in this fixed order. Stationary touches
        // cause no call.
        if (!began.empty()) r->touchesBegan(began, event);
        if (!moved.empty()) r->touchesMoved(moved, event);
        if (!ended.empty()) r->touchesEnded(ended, event);
        if (!cancelled.empty()) r->touchesCancelled(cancelled, event);
    }
}

void UIWindow::sendEvent(const UIEvent& event) {
    if (event.type() != UIEventType::Touches) return;
    // Keeps the window alive if a handler drops the last other reference to it.
    auto self = shared_from_this();
    const bool startsSequence = std::any_of(event.allTouches().begin(), event.allTouches().end(),
                                            [](const auto& t) { return t->phase() == UITouchPhase::Began; });
    if (startsSequence) beginTouchSequence(event);
    // Recognizers must run before the views, because the claims read below can arise from this
    // same event.
    deliverToRecognizers(event);

    // Views, grouped by view in the order their touches come.
    std::vector<std::shared_ptr<UIView>> views;
    for (const auto& t : event.allTouches()) {
        auto v = t->view();
        if (v && std::find(views.begin(), views.end(), v) == views.end()) views.push_back(v);
    }
    for (const auto& v : views) {
        UITouchSet began, moved, ended, cancelled, claimed;
        for (const auto& t : event.touchesForView(v.get())) {
            // Once a touch was cancelled for its view, its later moves and its end are withheld,
            // so the view doesn't hear of it again.
            const bool alreadyCancelled = std::any_of(cancelledForView_.begin(), cancelledForView_.end(),
                                                      [&](const auto& w) { return w.lock() == t; });
            if (alreadyCancelled) continue;
            bool taken = false;
            for (const auto& r : t->gestureRecognizers()) {
                // Both conditions count: a recognizer with cancelsTouchesInView off can claim a
                // touch while the view goes on receiving it.
                if (r->hasClaimedTouches() && r->cancelsTouchesInView()) taken = true;
            }
            if (taken) {
                claimed.push_back(t);
                continue;
            }
            switch (t->phase()) {
                case UITouchPhase::Began: began.push_back(t); break;
                case UITouchPhase::Moved: moved.push_back(t); break;
                case UITouchPhase::Ended: ended.push_back(t); break;
                case UITouchPhase::Cancelled: cancelled.push_back(t); break;
                case UITouchPhase::Stationary: break;
            }
        }
        if (!claimed.empty()) {
            // A touch a recognizer took goes no further for the view: it is cancelled once.
            UITouchSet known;
            for (const auto& t : claimed) {
                // A touch claimed as it begins was not yet reported to the view, so there is
                // nothing to cancel; it is just recorded. If a pan claims a touch on a later move,
                // the button that saw it begin gets touchesCancelled.
                if (t->phase() != UITouchPhase::Began) known.push_back(t);
                cancelledForView_.push_back(t);
            }
            if (!known.empty()) v->touchesCancelled(known, event);
        }
        if (!began.empty()) v->touchesBegan(began, event);
        if (!moved.empty()) v->touchesMoved(moved, event);
        if (!ended.empty()) v->touchesEnded(ended, event);
        if (!cancelled.empty()) v->touchesCancelled(cancelled, event);
    }

    // With two fingers down, lifting one doesn't end the sequence; every touch in the event must
    // be finished.
    const bool allDone = std::all_of(event.allTouches().begin(), event.allTouches().end(),
                                     [](const auto& t) { return isFinished(t->phase()); });
    if (allDone) endTouchSequenceIfDone(event);
}

void UIWindow::endTouchSequenceIfDone(const UIEvent&) {
    std::vector<std::weak_ptr<UIGestureRecognizer>> waiting;
    for (const auto& weak : participants_) {
        auto r = weak.lock();
        if (!r) continue;
        // The reset comes before isWaiting is asked, so the answer reflects the state after it.
        // Recognizers that still wait, as for a second tap, stay in the list for the next
        // beginTouchSequence.
        r->resetIfFinished();
        if (r->isWaiting()) waiting.push_back(r);
    }
    participants_ = waiting;
    cancelledForView_.clear();
}

namespace {

// Whether a subview of the window hides everything under it.
bool coversWindow(const UIView& view, const UIWindow& window) {
    // The alpha tested is the one on screen during an animation, so a view that is fading in
    // doesn't yet hide what lies below.
    if (view.isHidden() || UIViewAnimationFrames::presentationAlpha(view) < 0.99) return false;
    if (dynamic_cast<const UIPopoverDimmingView*>(&view)) return false;  // clear: the screen shows through
    if (!CGRectContainsRect(view.frame(), window.bounds())) return false;
    auto controller = view.viewControllerOfView();
    if (!controller) return true;  // a view put on the window itself, as a lock screen is
    if (controller == window.rootViewController()) return true;
    if (auto pc = controller->presentationController()) {
        // While it comes or goes, a presented screen lets the one below show.
        if (pc->coversPresenter() && !controller->isBeingPresented() && !controller->isBeingDismissed()) return true;
    }
    // Other controllers' views count as covering only with a nearly opaque background; no colour
    // at all means they don't.
    const auto& color = view.backgroundColor();
    return color && color->alpha >= 0.99;
}

}  // namespace

size_t UIWindow::firstUncoveredSubviewIndex() const {
    const auto layers = subviews();
    size_t start = 0;
    // The loop runs on after a match, so the topmost covering view wins. If views 0 and 2 of four
    // cover the window, the result is 2 and drawing starts there.
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] && coversWindow(*layers[i], *this)) start = i;
    return start;
}

}  // namespace platform
