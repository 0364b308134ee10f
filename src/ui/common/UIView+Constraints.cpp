/*
 * Finds an existing constraint of a view so that a caller can read or change it. Edges are
 * searched for among the superview's constraints and sizes among the view's own, and the named
 * getters just pass their attribute to the common search. Nothing is created when no constraint
 * matches.
 */
#include "ui/common/UIView+Constraints.h"

using platform::NSLayoutAttribute;
using platform::NSLayoutConstraint;
using platform::UIView;

namespace Constraints {

std::shared_ptr<NSLayoutConstraint> getConstraintForLayoutAttribute(const std::shared_ptr<UIView>& view,
                                                                    NSLayoutAttribute attribute) {
    if (!view) return nullptr;
    // The item order matters: superview.bottom = view.bottom + 8 is found as the view's bottom,
    // while view.bottom = superview.bottom - 8 is passed over.
    const bool viewFirst = attribute == NSLayoutAttribute::Top || attribute == NSLayoutAttribute::Leading;
    const bool viewSecond = attribute == NSLayoutAttribute::Bottom || attribute == NSLayoutAttribute::Trailing;
    if (viewFirst || viewSecond) {
        auto parent = view->superview();
        if (!parent) return nullptr;
        for (const auto& constraint : parent->constraints()) {
            if (constraint->firstAttribute() != attribute) continue;
            // The other item isn't checked, so a top edge tied to a sibling, as in view.top =
            // sibling.bottom + 8, matches as well.
            if (viewFirst ? constraint->firstItemIs(view.get()) : constraint->secondItemIs(view.get()))
                return constraint;
        }
        return nullptr;
    }
    for (const auto& constraint : view->constraints()) {
        // Accepts fixed sizes such as width = 100; a width tied to another attribute, such as a
        // ratio to the height, is skipped.
        if (constraint->firstAttribute() == attribute &&
            constraint->secondAttribute() == NSLayoutAttribute::NotAnAttribute)
            return constraint;
    }
    return nullptr;
}

std::shared_ptr<NSLayoutConstraint> getTopConstraint(const std::shared_ptr<UIView>& view) {
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Top);
}
std::shared_ptr<NSLayoutConstraint> getBottomConstraint(const std::shared_ptr<UIView>& view) {
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Bottom);
}
std::shared_ptr<NSLayoutConstraint> getLeadingConstraint(const std::shared_ptr<UIView>& view) {
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Leading);
}
std::shared_ptr<NSLayoutConstraint> getTrailingConstraint(const std::shared_ptr<UIView>& view) {
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Trailing);
}
// Width and height need no superview, unlike the four edges above.
std::shared_ptr<NSLayoutConstraint> getWidthConstraint(const std::shared_ptr<UIView>& view) {
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Width);
}
std::shared_ptr<NSLayoutConstraint> getHeightConstraint(const std::shared_ptr<UIView>& view) {
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Height);
}

}  // namespace Constraints
