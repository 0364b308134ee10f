/*
 * Runs the state machine that gesture kinds share and settles which recognizers of a touch
 * sequence win. The touch handlers keep touches_ and the last location; subclasses report progress
 * through setState, which sends a first Began or Ended to claim. claim asks the delegate, checks
 * the other participants, and then recognizes, fails or parks the wish in pending_. The other
 * participants learn of a claim's outcome through otherFinished, which may revive a parked wish.
 * The participants have to be set before a claim, and resetIfFinished clears up after the
 * sequence.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include <algorithm>

#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"

namespace platform {

void UIGestureRecognizer::addTarget(const std::weak_ptr<void>& target, Action action) {
    targets_.add(target, "", std::move(action), 1);
}

void UIGestureRecognizer::removeTarget(const std::shared_ptr<void>& target) { targets_.remove(target, "", 1); }

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Cancelled goes out while the touches are still tracked, so a target can ask for the
    // location. Ended is left out, its action having been sent already.
    if (!enabled && hasClaimedTouches() && state_ != UIGestureRecognizerState::Ended) {
        state_ = UIGestureRecognizerState::Cancelled;
        sendActions();
    }
    enabled_ = enabled;
    if (!enabled) {
        touches_.clear();
        pending_.reset();
        waiting_ = false;
        state_ = UIGestureRecognizerState::Possible;
        reset();
    }
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) {
    if (other && other.get() != this) requiredToFail_.push_back(other);
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    // With no touches left, the last known location answers. Touches at (10, 20) and (30, 40) give
    // (20, 30).
    CGPoint sum = lastWindowLocation_;
    if (!touches_.empty()) {
        sum = {0, 0};
        for (const auto& t : touches_) {
            sum.x += t->locationInWindow().x;
            sum.y += t->locationInWindow().y;
        }
        sum.x /= double(touches_.size());
        sum.y /= double(touches_.size());
    }
    return view ? view->convertPointFromWindow(sum) : sum;
}

CGPoint UIGestureRecognizer::locationOfTouch(long index, const UIView* view) const {
    if (index < 0 || index >= numberOfTouches()) return locationInView(view);
    return touches_[static_cast<size_t>(index)]->locationInView(view);
}

void UIGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent&) {
    for (const auto& t : touches) {
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
        lastWindowLocation_ = t->locationInWindow();
    }
}

void UIGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent&) {
    if (!touches.empty()) lastWindowLocation_ = locationInView(nullptr);
}

void UIGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent&) {
    // Taken before the touches are erased, so an action sent after the last finger lifts still
    // gets the place where it was.
    lastWindowLocation_ = locationInView(nullptr);
    for (const auto& t : touches) touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
}

void UIGestureRecognizer::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    touchesEnded(touches, event);
    // A claimed gesture becomes Cancelled and tells its targets; an undecided one becomes Failed
    // without an action.
    if (hasClaimedTouches()) {
        setState(UIGestureRecognizerState::Cancelled);
    } else if (state_ == UIGestureRecognizerState::Possible) {
        setState(UIGestureRecognizerState::Failed);
    }
}

void UIGestureRecognizer::reset() {}

bool UIGestureRecognizer::hasClaimedTouches() const {
    return state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed ||
           state_ == UIGestureRecognizerState::Ended;
}

void UIGestureRecognizer::resetIfFinished() {
    // Possible is left alone, so a recognizer waiting for another tap or a failure keeps waiting_
    // and pending_ beyond the sequence.
    if (state_ == UIGestureRecognizerState::Ended || state_ == UIGestureRecognizerState::Failed ||
        state_ == UIGestureRecognizerState::Cancelled) {
        state_ = UIGestureRecognizerState::Possible;
        pending_.reset();
        waiting_ = false;
        touches_.clear();
        reset();
    }
}

std::vector<std::shared_ptr<UIGestureRecognizer>> UIGestureRecognizer::liveParticipants() const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> out;
    for (const auto& weak : participants_) {
        auto r = weak.lock();
        // The strong pointers keep the participants alive while callers run delegates and actions
        // over the list.
        if (r && r.get() != this) out.push_back(r);
    }
    return out;
}

bool UIGestureRecognizer::requiresFailureOf(UIGestureRecognizer& other) {
    for (const auto& weak : requiredToFail_) {
        if (weak.lock().get() == &other) return true;
    }
    auto d = delegate();
    return d && d->gestureRecognizerShouldRequireFailureOfGestureRecognizer(*this, other);
}

bool UIGestureRecognizer::canRecognizeWith(UIGestureRecognizer& other) {
    auto d1 = delegate();
    auto d2 = other.delegate();
    return (d1 && d1->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) ||
           (d2 && d2->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this));
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    if (!enabled_) return;
    // An action may release the last outside reference; this one lasts until setState returns.
    auto keep = shared_from_this();
    if (state_ == UIGestureRecognizerState::Possible) {
        if (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Ended) {
            claim(state);
            return;
        }
        if (state == UIGestureRecognizerState::Failed || state == UIGestureRecognizerState::Cancelled) {
            // Cancelled before a claim counts as Failed: no action has been sent for this gesture,
            // so none is sent now.
            state_ = UIGestureRecognizerState::Failed;
            pending_.reset();
            waiting_ = false;
            for (const auto& other : liveParticipants()) other->otherFinished(*this);
        }
        return;
    }
    // After a claim, only Changed, Ended and Cancelled get past this test.
    if (!hasClaimedTouches() || state == UIGestureRecognizerState::Began ||
        state == UIGestureRecognizerState::Possible || state == UIGestureRecognizerState::Failed) {
        return;
    }
    state_ = state;
    sendActions();
}

void UIGestureRecognizer::claim(UIGestureRecognizerState state) {
    auto d = delegate();
    if (d && !d->gestureRecognizerShouldBegin(*this)) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    for (const auto& other : liveParticipants()) {
        // A single tap that requires a double tap to fail stores Ended in pending_ here. When the
        // double tap fails, otherFinished calls claim(Ended) again, delegate question included;
        // when it recognizes, the single tap fails.
        if (other->state_ == UIGestureRecognizerState::Possible && requiresFailureOf(*other)) {
            pending_ = state;  // decided when the other one fails or recognizes
            return;
        }
        if (other->hasClaimedTouches() && !canRecognizeWith(*other)) {
            // Another recognizer already holds these touches.
            pending_.reset();
            state_ = UIGestureRecognizerState::Failed;
            for (const auto& o : liveParticipants()) o->otherFinished(*this);
            return;
        }
    }
    state_ = state;
    pending_.reset();
    waiting_ = false;
    for (const auto& other : liveParticipants()) {
        // Participants with a parked wish are passed over; otherFinished or their own next claim
        // decides them.
        if (other->state_ == UIGestureRecognizerState::Possible && !other->pending_ && !canRecognizeWith(*other)) {
            other->state_ = UIGestureRecognizerState::Failed;
            other->waiting_ = false;
            for (const auto& o : other->liveParticipants()) o->otherFinished(*other);
        }
    }
    // Rivals are failed first, so they no longer stand at Possible when the targets hear of the
    // gesture.
    sendActions();
    for (const auto& other : liveParticipants()) other->otherFinished(*this);
}

void UIGestureRecognizer::otherFinished(UIGestureRecognizer& other) {
    // Only a recognizer with a parked wish that depends on `other` goes on from here.
    if (!pending_ || state_ != UIGestureRecognizerState::Possible || !requiresFailureOf(other)) return;
    if (other.hasClaimedTouches()) {
        pending_.reset();
        state_ = UIGestureRecognizerState::Failed;
        return;
    }
    if (other.state_ != UIGestureRecognizerState::Failed) return;
    const auto wanted = *pending_;
    // Cleared first, since claim may park the wish again for a further recognizer that has to
    // fail.
    pending_.reset();
    claim(wanted);
}

void UIGestureRecognizer::sendActions() { targets_.send(*this, 1); }

}  // namespace platform
