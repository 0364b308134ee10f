#include "ui/common/CustomToolbar.h"

#include "platform/graphics/UIImage.h"

CustomToolbar::CustomToolbar() { applyTranslucentBackground(); }

CustomToolbar::CustomToolbar(const platform::CGRect& frame) : platform::UIToolbar(frame) {
    applyTranslucentBackground();
}

void CustomToolbar::applyTranslucentBackground() {
    setBackgroundColor(platform::UIColor::clearColor());
    setOpaque(false);
    setTranslucent(true);
}

void CustomToolbar::changeBackground(const std::optional<std::string>& name) {
    clearImage_ = name && *name == kClearImageName;
    backgroundImage_ = name && !clearImage_ ? platform::UIImage::imageNamed(*name) : nullptr;
    bounceFrame();
}

void CustomToolbar::changeBackgroundWithImage(std::shared_ptr<platform::UIImage> image) {
    backgroundImage_ = std::move(image);
    clearImage_ = false;
    bounceFrame();
}

void CustomToolbar::bounceFrame() {
    // A change of size makes the bar lay out and draw itself again.
    const auto frame = this->frame();
    setFrame({{0, 0}, {10, 10}});
    setFrame(frame);
    setNeedsLayout();
}

void CustomToolbar::drawRect(const platform::CGRect& rect) {
    // Filling with the clear colour leaves what lies under the bar showing.
    if (clearImage_) return;
    if (backgroundImage_) {
        backgroundImage_->drawInRect(rect);
        return;
    }
    platform::UIToolbar::drawRect(rect);
}
