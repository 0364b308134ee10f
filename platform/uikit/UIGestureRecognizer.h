#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/TargetActionList.h"
#include "platform/uikit/UIResponder.h"

namespace platform {

class UIView;
class UIGestureRecognizerDelegate;

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Turns touches into a gesture. A discrete gesture (tap, swipe) goes from
// Possible to Recognized; a continuous one (pan, pinch, long press) through
// Began, Changed and Ended. Each state change from Began on sends the action
// to every live target. When one recognizer claims the touches, the others of
// the sequence fail unless the delegates let them recognize together; a
// recognizer that requires another to fail waits for that one's outcome.
class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    using Action = std::function<void(UIGestureRecognizer& recognizer)>;

    UIGestureRecognizer() = default;
    virtual ~UIGestureRecognizer() = default;
    UIGestureRecognizer(const UIGestureRecognizer&) = delete;
    UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;

    // The action runs while the target lives; a null target runs it always.
    void addTarget(const std::weak_ptr<void>& target, Action action);
    void addTarget(std::nullptr_t, Action action) { addTarget(std::weak_ptr<void>(), std::move(action)); }
    // Removes every action of the target (all actions when the target is null).
    void removeTarget(const std::shared_ptr<void>& target);

    UIGestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    // Disabling a recognizer in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& delegate) { delegate_ = delegate; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    // This recognizer recognizes only once `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);

    // The centroid of the tracked touches in a view's coordinates (the window's when null).
    CGPoint locationInView(const UIView* view) const;
    long numberOfTouches() const { return static_cast<long>(touches_.size()); }
    CGPoint locationOfTouch(long index, const UIView* view) const;

    // Touch handling of the kinds; the base tracks the touches.
    virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);
    // Back to Possible after a gesture ended, failed or was cancelled.
    virtual void reset();

    // For the window: the view this recognizer is attached to, and the other
    // recognizers of the current touch sequence.
    void attachToView(const std::shared_ptr<UIView>& view) { view_ = view; }
    void setParticipants(std::vector<std::weak_ptr<UIGestureRecognizer>> participants) {
        participants_ = std::move(participants);
    }
    // Whether the recognizer has claimed the current touches (Began or later).
    bool hasClaimedTouches() const;
    // After a sequence: a recognizer in a final state returns to Possible.
    void resetIfFinished();
    // A recognizer still waiting (for more taps, or for another to fail).
    bool isWaiting() const { return state_ == UIGestureRecognizerState::Possible && (waiting_ || pending_); }

protected:
    // Moves the state machine; subclasses call it from their touch handlers.
    void setState(UIGestureRecognizerState state);
    // Marks that the recognizer stays Possible beyond the touch sequence.
    void setWaiting(bool waiting) { waiting_ = waiting; }
    const UITouchSet& trackedTouches() const { return touches_; }

private:
    void sendActions();
    bool requiresFailureOf(UIGestureRecognizer& other);
    bool canRecognizeWith(UIGestureRecognizer& other);
    void claim(UIGestureRecognizerState state);
    // Another recognizer of the sequence failed or recognized.
    void otherFinished(UIGestureRecognizer& other);
    std::vector<std::shared_ptr<UIGestureRecognizer>> liveParticipants() const;

    TargetActionList<UIGestureRecognizer> targets_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool waiting_ = false;
    std::optional<UIGestureRecognizerState> pending_;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> requiredToFail_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> participants_;
    UITouchSet touches_;
    CGPoint lastWindowLocation_;
};

}  // namespace platform
