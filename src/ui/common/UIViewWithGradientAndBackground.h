#pragma once

#include <memory>
#include <optional>

#include "platform/uikit/UIView.h"

namespace kestrin {

// A background view that paints a radial gradient from `startColor` at the
// centre of the gradient area to `endColor` at its rim (and beyond). The area
// is `gradientSize` in unit coordinates of the drawn rectangle. Main thread.
class UIViewWithGradientAndBackground : public platform::UIView {
public:
    // No gradient area.
    UIViewWithGradientAndBackground() = default;
    // The gradient area is the whole view.
    explicit UIViewWithGradientAndBackground(const platform::CGRect& frame);

    // The iPad category screen's background: 1024 x 768, the gradient from
    // black at 0.1 to black at 0.9 over the whole view.
    static std::shared_ptr<UIViewWithGradientAndBackground> iPadDefaultScreenBackgroundView();

    const std::optional<platform::UIColor>& startColor() const { return startColor_; }
    const std::optional<platform::UIColor>& endColor() const { return endColor_; }
    // Kept for the owner; not drawn.
    const std::optional<platform::UIColor>& backgroundTexture() const { return backgroundTexture_; }
    void setBackgroundTexture(std::optional<platform::UIColor> texture) { backgroundTexture_ = std::move(texture); }
    const platform::CGRect& gradientSize() const { return gradientSize_; }

    // Both colours, over the whole view.
    void setGradientWithStartColorEndColor(const platform::UIColor& start, const platform::UIColor& end);
    // Both colours, over the given area of the view in unit coordinates.
    void setGradientWithStartColorEndColorAndRect(const platform::UIColor& start, const platform::UIColor& end,
                                                  const platform::CGRect& unitRect);

    void setFrame(const platform::CGRect& frame) override;
    void drawRect(const platform::CGRect& rect) override;

    // The light and dark ends of the app's background gradient.
    static platform::UIColor lightGradientColor() { return {0, 0, 0, 0.1}; }
    static platform::UIColor darkGradientColor() { return {0, 0, 0, 0.9}; }

private:
    std::optional<platform::UIColor> startColor_;
    std::optional<platform::UIColor> endColor_;
    std::optional<platform::UIColor> backgroundTexture_;
    platform::CGRect gradientSize_;
};

}  // namespace kestrin
