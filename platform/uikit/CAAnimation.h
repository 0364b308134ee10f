#pragma once

#include <memory>
#include <string>

namespace platform {

// A layer animation as recorded on a layer. Nothing is drawn: the animation is
// kept under its key so that screens and tests can see what was asked.
class CAAnimation {
public:
    virtual ~CAAnimation() = default;

    double duration = 0.25;
    double beginTime = 0;
    float repeatCount = 0;
    bool autoreverses = false;
    bool removedOnCompletion = true;
    std::string fillMode = "removed";
    std::string timingFunction;  // "linear", "easeIn", "easeOut", "easeInEaseOut" or empty (default)
};

}  // namespace platform

// The derived kind, declared in its own header, comes with its base.
#include "platform/uikit/CAPropertyAnimation.h"
