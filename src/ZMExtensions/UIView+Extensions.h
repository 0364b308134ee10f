#pragma once

#include <memory>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIView.h"

// Layout and animation shortcuts of the library on any view. The app has
// constraint getters of its own under the same names, with other matching
// rules; these live in namespace zm. Main thread only; no state of their own.
namespace zm {

// The tag that marks a view's loading overlay (a view has at most one).
inline constexpr long kLoadingViewTag = 1000;

// Covers `view` with a loading overlay, fading it in (0.7 s spring), and
// answers it. When the view or one of its descendants already carries the
// overlay's tag, that view is answered unchanged and the colour is ignored.
// The overlay takes the view's bounds once; it does not follow later resizes.
std::shared_ptr<platform::UIView> ZMshowLoading(const std::shared_ptr<platform::UIView>& view,
                                                const platform::UIColor& backgroundColor =
                                                    platform::UIColor::clearColor());

// The first view of the nib "LoadingView", or null when no such nib is
// registered or its first object is no view.
std::shared_ptr<platform::UIView> nibLoadingView();

// The constraint that fixes one edge or the size of `view`, or null:
// - top, leading: in the superview's constraints, first item the view;
// - bottom, trailing: in the superview's constraints, second item the view;
// - width, height: in the view's own constraints, a constant size (no second attribute);
// - any other attribute: in the superview's constraints, no second attribute.
// The last match wins. A view without superview has none, whatever the attribute.
std::shared_ptr<platform::NSLayoutConstraint> getConstraintForLayoutAttribute(
    const std::shared_ptr<platform::UIView>& view, platform::NSLayoutAttribute attribute);
std::shared_ptr<platform::NSLayoutConstraint> getTopConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getBottomConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getLeadingConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getTrailingConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getWidthConstraint(const std::shared_ptr<platform::UIView>& view);
std::shared_ptr<platform::NSLayoutConstraint> getHeightConstraint(const std::shared_ptr<platform::UIView>& view);

// A number as the visual formats below write it: the shortest text that
// reads back to the same value, always with a fractional part (8 gives "8.0").
std::string visualFormatNumber(double value);
// "V:|-<top>-[subview]-<bottom>-|" and "H:|-<left>-[subview]-<right>-|".
std::string fullScreenVerticalFormat(const platform::UIEdgeInsets& inset);
std::string fullScreenHorizontalFormat(const platform::UIEdgeInsets& inset);
// "V:|-(>=<top>)-[subview]" and "H:|-(>=<left>)-[subview]".
std::string centerVerticalFormat(double topMargin);
std::string centerHorizontalFormat(double leftMargin);

// Adds `subview` as the last subview of `view`, filling it less the insets
// (constraints of the two full-screen formats, vertical first).
void addFullScreenView(const std::shared_ptr<platform::UIView>& view, const std::shared_ptr<platform::UIView>& subview,
                       const platform::UIEdgeInsets& inset = {});
// Adds `subview` centred in `view`, at least the margins from its top and
// leading edges; its size comes from its own constraints or intrinsic size.
void addViewCenter(const std::shared_ptr<platform::UIView>& view, const std::shared_ptr<platform::UIView>& subview,
                   double leftMargin = 0, double topMargin = 0);
// Centres `view` in its superview (two constraints added to the superview).
// Does nothing for a view without superview.
void addCenterConstraint(const std::shared_ptr<platform::UIView>& view);
// Removes the superview's constraints that name `view` as first or second
// item, then all of the view's own constraints. Constraints on more distant
// ancestors stay. Does nothing for a view without superview.
void removeConstraintsAllMySuperviewConstraint(const std::shared_ptr<platform::UIView>& view);

// Adds two tilt effects: "center.y" from -vertical to +vertical and
// "center.x" from -horizontal to +horizontal. Each call adds two more.
void addParallaxEffect(const std::shared_ptr<platform::UIView>& view, double vertical, double horizontal);

// Appear animations to alpha 1 and the identity transform: from half size
// and transparent (zoom), or from a tenth of the size with a spring that
// leaves the view interactive.
void animateZoomIn(const std::shared_ptr<platform::UIView>& view, double duration, double delay);
void animateSpring(const std::shared_ptr<platform::UIView>& view, double duration, double delay);

}  // namespace zm
