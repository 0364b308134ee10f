#pragma once

#include <memory>

#include "platform/graphics/UIColor.h"

namespace platform {
class CAGradientLayer;
}

// The app's two standard gradients: new layers, top to bottom, locations 0 and 1.
namespace Utils {

// The colour, then black at alpha 0.3.
std::shared_ptr<platform::CAGradientLayer> gradientFromColorToBlack(const platform::UIColor& color);
// The colour, then white at alpha 0.7.
std::shared_ptr<platform::CAGradientLayer> gradientFromColorToWhite(const platform::UIColor& color);

}  // namespace Utils
