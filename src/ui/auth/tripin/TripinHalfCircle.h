#pragma once

#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

// A filled dome 77 points wide and about 38.4 high, flat side down, with the
// first letter of `text` cut out of it (bold 24-point type, its baseline at
// (31.5, 29)). Draws nothing while the text is empty. Main thread.
class TripinHalfCircle : public platform::UIView {
public:
    using platform::UIView::UIView;

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const platform::UIColor& color() const { return color_; }
    void setColor(const platform::UIColor& color) { color_ = color; }

    void drawRect(const platform::CGRect& rect) override;

private:
    std::optional<std::string> text_;
    platform::UIColor color_ = platform::UIColor::whiteColor();
};

}  // namespace kestrin
