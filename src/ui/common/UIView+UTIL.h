#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

// The small jobs every screen does on its views: animating or not with one
// call, shadows, centring, localising a view tree from its English source
// texts and tilt parallax. Main thread only; no state of their own.
namespace UTIL {

// With `animated`, the platform's animation of that duration; without it
// the changes run at once (nothing when empty).
void animate(bool animated, double duration, const std::function<void()>& animations);
// The same; without `animated` the changes run at once and then the
// completion is called with YES, before this returns.
void animate(bool animated, double duration, const std::function<void()>& animations,
             const std::function<void(bool)>& completion);
// The platform's spring animation with those values; without `animated` as above.
void animate(bool animated, double duration, double delay, double damping, double initialVelocity,
             platform::UIViewAnimationOptions options, const std::function<void()>& animations,
             const std::function<void(bool)>& completion);

// On: a black shadow of radius 3 and opacity 0.8 around the view; off: none.
void setShadowLayer(const std::shared_ptr<platform::UIView>& view, bool on);
// On: the view stops clipping and gets a shadow of that colour, offset
// (0, 0), radius and opacity; off: it clips again and its shadow is black,
// offset (0, 0), radius 0 and opacity 0.
void setShadowLayer(const std::shared_ptr<platform::UIView>& view, bool on, const platform::UIColor& color,
                    double radius, double opacity);

// The view's centre moved to the middle of its superview's frame size (x,
// y or both); nothing without a superview.
void centerHorizontalyInSuperview(const std::shared_ptr<platform::UIView>& view);
void centerVerticallyInSuperview(const std::shared_ptr<platform::UIView>& view);
void centerInSuperview(const std::shared_ptr<platform::UIView>& view);

// The translation of a source text: from the named table of the main bundle
// (nullopt: the default table) and, when that table lacks it or the name is
// empty, from the default table; the text itself when neither has it.
std::string translateString(const std::string& text, const std::optional<std::string>& table);
// Localises the view and its subviews, depth first: a label's text, else a
// text field's placeholder, and a button's title for the normal state. A
// label or field without text ends with an empty text.
void translateViewWithTable(const std::shared_ptr<platform::UIView>& view, const std::optional<std::string>& table);
// translateViewWithTable with the empty table name (the default table).
void translateView(const std::shared_ptr<platform::UIView>& view);

// One motion-effect group: the centre's x follows horizontal tilt from +h to
// -h, its y vertical tilt from +v to -v.
void addParallaxEffectWithHorizontalOffset(const std::shared_ptr<platform::UIView>& view, double horizontal,
                                           double vertical);

}  // namespace UTIL
