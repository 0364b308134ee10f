#pragma once

namespace platform {

class UIView;

// Lays out the subviews of a view that do not translate autoresizing masks,
// from the constraints that mention them. It covers the forms screens use:
// edges pinned to the superview, a sibling or a layout guide with constants,
// fixed and proportional sizes, centring, and inequalities that only bound a
// position or size. It is no general solver: it propagates equalities (required
// ones first), fills what remains from the intrinsic size or the current frame,
// and then clamps by the inequalities.
class ConstraintResolver {
public:
    static void layoutSubviews(UIView& container);
};

}  // namespace platform
