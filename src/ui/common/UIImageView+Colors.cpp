/*
 * Tints a pictogram by first swapping the view's image for a template version, because a template
 * takes its colour from the tint.
 */
#include "ui/common/UIImageView+Colors.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

namespace Colors {

void colorWith(const std::shared_ptr<platform::UIImageView>& view, const platform::UIColor& color) {
    if (!view) return;
    if (const auto& image = view->image())
        view->setImage(image->imageWithRenderingMode(platform::UIImageRenderingMode::AlwaysTemplate));
    view->setTintColor(color);
}

}  // namespace Colors
