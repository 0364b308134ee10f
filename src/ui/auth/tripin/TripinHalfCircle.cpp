/*
 * Fills a dome in the view's colour and leaves the first letter of the text unpainted within it.
 * Dome and letter go into one path that is filled once.
 */
#include "ui/auth/tripin/TripinHalfCircle.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"

namespace kestrin {

void TripinHalfCircle::drawRect(const platform::CGRect& rect) {
    platform::UIView::drawRect(rect);
    if (!text_ || text_->empty()) return;
    auto context = platform::UIGraphicsGetCurrentContext();
    if (!context) return;
    context->saveGState();
    context->beginPath();
    context->moveToPoint(0, 38.44);
    context->addCurveToPoint(0, 38.44, 0, 22.28, 12.83, 10.16);
    context->addCurveToPoint(25.67, -1.96, 38.5, 0.06, 38.5, 0.06);
    context->addCurveToPoint(38.5, 0.06, 51.33, -1.96, 64.17, 10.16);
    context->addCurveToPoint(77, 22.28, 77, 38.44, 77, 38.44);
    context->addLineToPoint(0, 38.44);
    context->closePath();
    // Only the first letter is cut out, however long the text.
    platform::TextLayout::addFirstGlyphOutlineToPath(*context, *text_,
                                                     platform::UIFont::fontWithName("HelveticaNeue-Bold", 24),
                                                     {31.5, 29});
    context->setFillColor(color_);
    // Under the even-odd rule a point inside both the dome and the letter counts as outside and
    // stays unpainted; a winding fill could paint the letter over.
    context->eoFillPath();
    context->restoreGState();
}

}  // namespace kestrin
