#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

namespace platform {

enum class UIBlurEffectStyle { ExtraLight = 0, Light = 1, Dark = 2 };

// A visual effect: what a visual-effect view does to what lies behind it.
class UIVisualEffect {
public:
    virtual ~UIVisualEffect() = default;
};

// The frosted-glass effect of one style.
class UIBlurEffect : public UIVisualEffect {
public:
    explicit UIBlurEffect(UIBlurEffectStyle style) : style_(style) {}
    static std::shared_ptr<UIBlurEffect> effectWithStyle(UIBlurEffectStyle style) {
        return std::make_shared<UIBlurEffect>(style);
    }
    UIBlurEffectStyle style() const { return style_; }

private:
    UIBlurEffectStyle style_;
};

// A view that shows an effect over what lies behind it, with its content in
// contentView (which fills it). Headless, a blur effect draws as a
// translucent veil of its style's tone. Main thread only.
class UIVisualEffectView : public UIView {
public:
    // Made with make(): the content view needs the view's shared pointer.
    static std::shared_ptr<UIVisualEffectView> make(std::shared_ptr<UIVisualEffect> effect, const CGRect& frame = {});
    explicit UIVisualEffectView(std::shared_ptr<UIVisualEffect> effect, const CGRect& frame);

    const std::shared_ptr<UIVisualEffect>& effect() const { return effect_; }
    const std::shared_ptr<UIView>& contentView() const { return contentView_; }

private:
    std::shared_ptr<UIVisualEffect> effect_;
    std::shared_ptr<UIView> contentView_;
};

}  // namespace platform
