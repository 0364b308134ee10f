#include "ZMExtensions/ZMAdjustableCellManager.h"

#include "ZMExtensions/UIView+Extensions.h"
#include "platform/dispatch/MainQueueCheck.h"

namespace zm {

void ZMAdjustableCellManager::didScrollToPosition(double position) {
    platform::assertMainQueue();
    currentPosition_ = position;
    if (!constraintAdjustment_) return;
    // A released delegate means the cell is gone: there is nothing to move.
    const auto delegate = delegate_.lock();
    if (!delegate) return;
    const auto container = delegate->adjustableImageView();
    if (!container) return;
    const auto top = getTopConstraint(container);
    if (!top) return;
    const auto height = getHeightConstraint(container);
    if (!height) return;
    if (!initial_) initial_ = InitialConstraintValues{top->constant(), height->constant()};

    const double t = initial_->topImageConstraint;
    const double h = initial_->heightImageConstraint;
    const double d = h - position;
    // The bottom edge (t + h) stays where it was laid out; the top is set first.
    if (d >= kMinimumHeight) {
        top->setConstant(t + position);
        height->setConstant(d);
    } else {
        top->setConstant(t + h - kMinimumHeight);
        height->setConstant(kMinimumHeight);
    }
}

void ZMAdjustableCellManager::enableConstraintAdjustement(bool enabled) {
    platform::assertMainQueue();
    constraintAdjustment_ = enabled;
    if (enabled) didScrollToPosition(currentPosition_);
}

}  // namespace zm
