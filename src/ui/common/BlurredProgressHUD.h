#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIProgressHUD.h"

// The app's progress HUD: the toolkit's HUD with the app's look (a dark
// rounded box, white labels in the body and caption-2 fonts, the spinner and
// round progress in `mainTintColor`) and a blurred background under its box.
// Main thread only.
class BlurredProgressHUD : public platform::UIProgressHUD {
public:
    // Makes the view that lies under the box: `parent` is the view whose
    // picture it shows blurred, `frame` the box, `dark` the effect. It keeps
    // the first effect and picture it was given.
    using BlurViewFactory = std::function<std::shared_ptr<platform::UIView>(
        const std::shared_ptr<platform::UIView>& parent, const platform::CGRect& frame, bool dark)>;

    // A HUD the size of the view's bounds with the app's look; not added.
    explicit BlurredProgressHUD(const std::shared_ptr<platform::UIView>& view);

    // Draw a blur view under the box (on by default).
    bool blur = true;
    // The dark effect instead of the light one; read when the blur view is made.
    bool darkBlur = false;
    // The view under the box, made at the first layout with blur on.
    const std::shared_ptr<platform::UIView>& blurView() const { return blurView_; }
    // The colour of the spinner and of the round progress.
    const platform::UIColor& mainTintColor() const { return mainTintColor_; }
    void setMainTintColor(const platform::UIColor& color);

    // Replaces the maker of blur views (none restores the default: a blurred
    // picture of the box's region of the HUD's superview); HUDs made
    // afterwards use it.
    static void setBlurViewFactory(BlurViewFactory factory);

    void layoutSubviews() override;

protected:
    void drawBox(platform::CGContext& context, const platform::CGRect& box) override;

private:
    std::shared_ptr<platform::UIView> blurView_;
    platform::UIColor mainTintColor_ = platform::UIColor::blackColor();
};
