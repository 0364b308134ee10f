/*
 * Paints one bundle picture into the rectangle being drawn; when the picture is not found, nothing
 * is drawn.
 */
#include "ui/common/CustomNavigationBar.h"

#include "platform/graphics/UIImage.h"

CustomNavigationBar::CustomNavigationBar() { setBackgroundColor(platform::UIColor::clearColor()); }

void CustomNavigationBar::drawRect(const platform::CGRect& rect) {
    if (auto picture = platform::UIImage::imageNamed(kBackgroundImageName)) picture->drawInRect(rect);
}
