/*
 * Builds two-stop gradient layers that differ only in their second colour; each call returns a new
 * layer, so a caller can size it without affecting others.
 */
#include "ui/common/CAGradientLayer+Utils.h"

#include "platform/uikit/CAGradientLayer.h"

namespace Utils {
namespace {

std::shared_ptr<platform::CAGradientLayer> gradient(const platform::UIColor& from, const platform::UIColor& to) {
    auto layer = std::make_shared<platform::CAGradientLayer>();
    // Colours and locations pair up by index, so the two lists must keep the same length.
    layer->colors = {from, to};
    layer->locations = {0, 1};
    return layer;
}

}  // namespace

std::shared_ptr<platform::CAGradientLayer> gradientFromColorToBlack(const platform::UIColor& color) {
    return gradient(color, platform::UIColor::colorWithWhite(0.0, 0.3));
}

std::shared_ptr<platform::CAGradientLayer> gradientFromColorToWhite(const platform::UIColor& color) {
    return gradient(color, platform::UIColor::colorWithWhite(1.0, 0.7));
}

}  // namespace Utils
