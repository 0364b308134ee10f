#pragma once

#include <memory>

#include "platform/uikit/CAShapeLayer.h"

namespace kestrin {

// A pill-shaped background for grouped cells: a shape layer whose path is its
// frame with corners of half its height rounded on the left (position 0), on
// both sides (1) or on the right (2); any other position draws nothing. It
// sits behind its siblings and draws at the main screen's scale.
class StyleLayer : public platform::CAShapeLayer {
public:
    enum Position : int { Left = 0, Both = 1, Right = 2 };

    static std::shared_ptr<StyleLayer> styleLayerInFrame(const platform::CGRect& frame, int position);
    static std::shared_ptr<StyleLayer> styleLayerInFrame(const platform::CGRect& frame) {
        return styleLayerInFrame(frame, Both);
    }

    // Fills the shape with the colour, without stroke.
    void setStyleColor(const platform::UIColor& color);

    static constexpr double kZPosition = -1000;
};

}  // namespace kestrin
