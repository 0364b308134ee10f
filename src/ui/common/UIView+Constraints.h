#pragma once

#include <memory>

#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIView.h"

// The constraint that sets one edge or the size of a view, the first match in
// the order the platform lists them, or null:
// - top, leading: the superview's constraints whose first item is the view;
// - bottom, trailing: the superview's constraints whose second item is the
//   view (the superview's edge set against the view's);
// - any other attribute: the view's own constraints with no second attribute.
// The first attribute must be the one asked. Main thread only.
namespace Constraints {

std::shared_ptr<platform::NSLayoutConstraint> getConstraintForLayoutAttribute(
    const std::shared_ptr<platform::UIView>& view, platform::NSLayoutAttribute attribute);
std::shared_ptr<platform::NSLayoutConstraint> getTopConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getBottomConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getLeadingConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getTrailingConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getWidthConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getHeightConstraint(const std::shared_ptr<platform::UIView>& view);

}  // namespace Constraints
