#pragma once

#include <memory>
#include <optional>

#include "ZMExtensions/ZMAdjustableCellManagerProtocol.h"

namespace zm {

// Turns a scroll position into the constants of the top and height
// constraints of a cell's image container: the container's top moves down
// by the position and it gets shorter, its bottom edge staying put, until
// the minimum height of 200 points; a negative position makes it grow
// upwards. Main thread only.
class ZMAdjustableCellManager {
public:
    // The smallest height the container is given.
    static constexpr double kMinimumHeight = 200;

    // The two constants as first seen ("topImageConstraint" and "heightImageConstraint").
    struct InitialConstraintValues {
        double topImageConstraint = 0;
        double heightImageConstraint = 0;
        bool operator==(const InitialConstraintValues&) const = default;
    };

    ZMAdjustableCellManager() = default;
    // The delegate is held weakly: the cell that owns the manager is its delegate.
    explicit ZMAdjustableCellManager(const std::shared_ptr<ZMAdjustableCellManagerProtocol>& delegate)
        : delegate_(delegate) {}
    ZMAdjustableCellManager(const ZMAdjustableCellManager&) = delete;
    ZMAdjustableCellManager& operator=(const ZMAdjustableCellManager&) = delete;
    virtual ~ZMAdjustableCellManager() = default;

    // Records the position and, while adjustment is on, applies it: the first
    // applied position captures the two constants, later ones reuse them.
    // Nothing beyond the recording happens without a live delegate, a
    // container, or either constraint.
    virtual void didScrollToPosition(double position);
    // Switches adjustment on (applying the recorded position at once) or off
    // (leaving the constraints as they are).
    virtual void enableConstraintAdjustement(bool enabled);

    const std::optional<InitialConstraintValues>& initialConstraintValues() const { return initial_; }
    // Setting none makes the next applied position capture the constants afresh.
    void setInitialConstraintValues(std::optional<InitialConstraintValues> values) { initial_ = values; }
    double currentPosition() const { return currentPosition_; }
    void setCurrentPosition(double position) { currentPosition_ = position; }
    bool constraintAdjustment() const { return constraintAdjustment_; }
    void setConstraintAdjustment(bool on) { constraintAdjustment_ = on; }
    std::shared_ptr<ZMAdjustableCellManagerProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ZMAdjustableCellManagerProtocol>& delegate) { delegate_ = delegate; }

private:
    std::optional<InitialConstraintValues> initial_;
    double currentPosition_ = 0;
    bool constraintAdjustment_ = true;
    std::weak_ptr<ZMAdjustableCellManagerProtocol> delegate_;
};

}  // namespace zm
