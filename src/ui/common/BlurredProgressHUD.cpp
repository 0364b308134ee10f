#include "ui/common/BlurredProgressHUD.h"

#include "platform/dispatch/MainRunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "ui/common/MMBlurComponents.h"
#include "ui/common/MMBlurView.h"

namespace {

// Without a parent to blur, a translucent plain view stands under the box:
// light grey for the light effect, near black for the dark one, so that the
// white labels stay readable on both.
platform::UIColor plainBlurColor(bool dark) {
    return dark ? platform::UIColor::colorWithWhite(0.08, 0.96) : platform::UIColor::colorWithWhite(0.4, 0.96);
}

std::shared_ptr<platform::UIView> plainBlurView(const std::shared_ptr<platform::UIView>&,
                                                const platform::CGRect& frame, bool dark) {
    auto view = std::make_shared<platform::UIView>(frame);
    view->setBackgroundColor(plainBlurColor(dark));
    view->setOpaque(false);
    view->setUserInteractionEnabled(false);
    return view;
}

// A blur view of the box's region of the parent, with the light or dark
// effect. The parent is drawn once the layout pass that made the view is over,
// never from inside it; until then the plain colour fills the box.
std::shared_ptr<platform::UIView> parentBlurView(const std::shared_ptr<platform::UIView>& parent,
                                                 const platform::CGRect& frame, bool dark) {
    if (!parent) return plainBlurView(parent, frame, dark);
    auto view = MMBlurView::loadWithLocation(frame.origin, parent, frame);
    view->setBackgroundColor(plainBlurColor(dark));
    auto components = dark ? MMBlurComponents::darkEffect() : MMBlurComponents::lightEffect();
    std::weak_ptr<MMBlurView> weak = view;
    platform::MainRunLoop::enqueue([weak, components] {
        auto blurView = weak.lock();
        if (!blurView) return;
        blurView->blurWithColor(components);
        if (blurView->backgroundImageView()->image()) blurView->setBackgroundColor(platform::UIColor::clearColor());
    });
    return view;
}

BlurredProgressHUD::BlurViewFactory& blurViewFactory() {
    static BlurredProgressHUD::BlurViewFactory factory = parentBlurView;
    return factory;
}

}  // namespace

BlurredProgressHUD::BlurredProgressHUD(const std::shared_ptr<platform::UIView>& view)
    : platform::UIProgressHUD(view) {
    opacity = 0.8;
    color.reset();
    cornerRadius = 10;
    margin = 20;
    dimBackground = false;
    xOffset = 0;
    yOffset = 0;
    minSize = {0, 0};
    square = false;
    graceTime = 0;
    minShowTime = 0;
    removeFromSuperViewOnHide = true;
    setLabelFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleBody));
    setDetailsLabelFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleCaption2));
    setLabelColor(platform::UIColor::whiteColor());
    setDetailsLabelColor(platform::UIColor::whiteColor());
    setIndicatorColor(mainTintColor_);
}

void BlurredProgressHUD::setMainTintColor(const platform::UIColor& color) {
    mainTintColor_ = color;
    setIndicatorColor(color);
}

void BlurredProgressHUD::setBlurViewFactory(BlurViewFactory factory) {
    blurViewFactory() = factory ? std::move(factory) : BlurViewFactory(parentBlurView);
}

void BlurredProgressHUD::layoutSubviews() {
    platform::UIProgressHUD::layoutSubviews();
    const platform::CGRect box = boxFrame();
    if (!blur) {
        if (blurView_) blurView_->removeFromSuperview();
        blurView_.reset();
        return;
    }
    if (!blurView_) {
        blurView_ = blurViewFactory()(superview(), box, darkBlur);
        if (!blurView_) return;
        blurView_->layer()->cornerRadius = cornerRadius;
        blurView_->setClipsToBounds(true);
        insertSubviewAtIndex(blurView_, 0);
    }
    // The blur view follows the box; its size stays the one it was made with.
    auto frame = blurView_->frame();
    frame.origin = box.origin;
    blurView_->setFrame(frame);
}

void BlurredProgressHUD::drawBox(platform::CGContext& context, const platform::CGRect& box) {
    // With blur the box itself stays clear: the blur view under it shows.
    if (blur) return;
    platform::UIProgressHUD::drawBox(context, box);
}
