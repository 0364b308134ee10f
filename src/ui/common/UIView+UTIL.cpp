/*
 * General helpers for views: optional animation, shadows, centring, translation of visible texts
 * and a tilt effect. The animate overloads let callers use one path whether or not they want
 * motion, and the shorter shadow and translation functions forward to the fuller ones with
 * defaults. Translation walks down the whole view tree, and translateString does each lookup.
 */
#include "ui/common/UIView+UTIL.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIInterpolatingMotionEffect.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIMotionEffectGroup.h"
#include "platform/uikit/UITextField.h"

using platform::UIView;

namespace UTIL {

void animate(bool animated, double duration, const std::function<void()>& animations) {
    if (animated) {
        // An empty function is replaced by one that does nothing, because calling an empty
        // std::function throws.
        UIView::animateWithDuration(duration, animations ? animations : [] {});
    } else if (animations) {
        animations();
    }
}

void animate(bool animated, double duration, const std::function<void()>& animations,
             const std::function<void(bool)>& completion) {
    if (animated) {
        UIView::animateWithDuration(duration, animations ? animations : [] {}, completion);
        return;
    }
    if (animations) animations();
    // Without animation the completion runs before animate returns, and is told that the changes
    // finished. Callers can't count on it running later.
    if (completion) completion(true);
}

void animate(bool animated, double duration, double delay, double damping, double initialVelocity,
             platform::UIViewAnimationOptions options, const std::function<void()>& animations,
             const std::function<void(bool)>& completion) {
    if (animated) {
        UIView::animateWithDurationUsingSpring(duration, delay, damping, initialVelocity, options,
                                               animations ? animations : [] {}, completion);
        return;
    }
    // The delay, spring values and options have no effect here; the changes apply at once.
    if (animations) animations();
    if (completion) completion(true);
}

void setShadowLayer(const std::shared_ptr<UIView>& view, bool on) {
    setShadowLayer(view, on, platform::UIColor::blackColor(), 3.0, 0.8);
}

void setShadowLayer(const std::shared_ptr<UIView>& view, bool on, const platform::UIColor& color, double radius,
                    double opacity) {
    if (!view) return;
    auto& layer = *view->layer();
    // No offset, so the shadow spreads evenly on all sides.
    layer.shadowOffset = {0, 0};
    if (on) {
        // A shadow lies outside the layer's bounds, so clipping would cut it away.
        view->setClipsToBounds(false);
        layer.masksToBounds = false;
        layer.shadowColor = color;
        layer.shadowRadius = radius;
        layer.shadowOpacity = float(opacity);
    } else {
        // Switching off turns clipping on; it doesn't bring back the setting from before the
        // shadow.
        layer.masksToBounds = true;
        layer.shadowColor = platform::UIColor::blackColor();
        layer.shadowRadius = 0;
        layer.shadowOpacity = 0;
    }
}

void centerHorizontalyInSuperview(const std::shared_ptr<UIView>& view) {
    // A view's centre is measured in its superview, so a parent 320 wide puts it at x 160. The
    // vertical position stays, and without a superview nothing moves.
    if (auto parent = view ? view->superview() : nullptr)
        view->setCenter({parent->frame().size.width / 2, view->center().y});
}

void centerVerticallyInSuperview(const std::shared_ptr<UIView>& view) {
    if (auto parent = view ? view->superview() : nullptr)
        view->setCenter({view->center().x, parent->frame().size.height / 2});
}

void centerInSuperview(const std::shared_ptr<UIView>& view) {
    // Each call keeps the other coordinate, so the two can run in either order.
    centerHorizontalyInSuperview(view);
    centerVerticallyInSuperview(view);
}

std::string translateString(const std::string& text, const std::optional<std::string>& table) {
    const auto& bundle = platform::NSBundle::mainBundle();
    // A missing table name stands for the default table, looked up as a named one.
    if (!table || !table->empty()) {
        const auto translated = bundle.localizedStringForKey(text, "", table.value_or(""));
        // With an empty fallback value, the bundle answers a missing key with the key itself, so
        // an unchanged text means not found. An entry that translates to its own key also goes on
        // to the default table.
        if (translated != text) return translated;
    }
    return bundle.localizedStringForKey(text, "", "");
}

// The text now shown serves as the lookup key, so this belongs before the texts are changed: a
// second run would look up the translations instead.
void translateViewWithTable(const std::shared_ptr<UIView>& view, const std::optional<std::string>& table) {
    if (!view) return;
    if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view)) {
        label->setText(translateString(label->text().value_or(""), table));
    } else if (auto field = std::dynamic_pointer_cast<platform::UITextField>(view)) {
        // The placeholder is translated, and what the user has typed is left alone.
        field->setPlaceholder(translateString(field->placeholder().value_or(""), table));
    }
    if (auto button = std::dynamic_pointer_cast<platform::UIButton>(view)) {
        button->setTitle(translateString(button->currentTitle().value_or(""), table), platform::UIControlStateNormal);
    }
    // A copy: a subview may be replaced while it is localised.
    const auto subviews = view->subviews();
    for (const auto& subview : subviews) translateViewWithTable(subview, table);
}

// An empty table name skips the first lookup in translateString and goes directly to the default
// table.
void translateView(const std::shared_ptr<UIView>& view) { translateViewWithTable(view, std::string()); }

void addParallaxEffectWithHorizontalOffset(const std::shared_ptr<UIView>& view, double horizontal, double vertical) {
    if (!view) return;
    auto x = std::make_shared<platform::UIInterpolatingMotionEffect>(
        "center.x", platform::UIInterpolatingMotionEffectType::TiltAlongHorizontalAxis);
    // The range runs from plus to minus: a horizontal offset of 10 moves the centre between +10
    // and -10 as the device tilts, and a negative offset reverses the direction.
    x->minimumRelativeValue = horizontal;
    x->maximumRelativeValue = -horizontal;
    auto y = std::make_shared<platform::UIInterpolatingMotionEffect>(
        "center.y", platform::UIInterpolatingMotionEffectType::TiltAlongVerticalAxis);
    y->minimumRelativeValue = vertical;
    y->maximumRelativeValue = -vertical;
    auto group = std::make_shared<platform::UIMotionEffectGroup>();
    // Grouping lets both axes act as one effect. A repeated call adds another group and doesn't
    // replace the earlier one.
    group->motionEffects = {x, y};
    view->addMotionEffect(group);
}

}  // namespace UTIL
