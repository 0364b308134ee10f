#pragma once

#include <memory>

#include "platform/graphics/UIColor.h"

namespace platform {
class UIImageView;
}

// Pictograms shown in one colour. Main thread only.
namespace Colors {

// The view's picture becomes a template (always drawn in the tint) and the
// view's tint becomes the colour; a view without a picture only takes the tint.
void colorWith(const std::shared_ptr<platform::UIImageView>& view, const platform::UIColor& color);

}  // namespace Colors
