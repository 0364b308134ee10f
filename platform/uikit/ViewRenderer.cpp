/*
 * Paints a tree of views or layers into a CGContext by recursion, with cairo doing the masking.
 * renderView and renderLayer follow one scheme: save the state, open a group when partly
 * transparent, draw under the mask, cut the content to its bounds if asked, lift the cut, stroke
 * the border and restore. imageOfView prepares a bitmap and hands it to renderView. Saves, groups
 * and pushes must stay paired, because each caller goes on drawing in the same context.
 */
#include "platform/uikit/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <source_location>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/ControlRenderer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimationFrames.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

namespace {

// Uses the alpha on screen during an animation, so a view fading out is drawn until it drops to
// 0.01.
bool isShown(const UIView& v) { return !v.isHidden() && UIViewAnimationFrames::presentationAlpha(v) > 0.01; }

// Views a window holds (and windows) are drawn on the main queue only; a tree
// of views no window holds (a thumbnail composed on a worker) belongs to the
// thread that made it and is not checked.
void assertMainQueueWhenShown(const UIView& view,
                              const std::source_location& where = std::source_location::current()) {
#ifdef NDEBUG
    (void)view;
    (void)where;
#else
    // Ownership is tested first, so window() isn't asked of a view that no shared_ptr owns.
    if (!view.weak_from_this().expired() && view.window()) assertMainQueue(where);
#endif
}

void fillRounded(CGContext& context, const CGRect& rect, double radius, const UIColor& color) {
    context.saveGState();
    context.setFillColor(color);
    context.beginPath();
    context.addRoundedRect(rect, radius);
    context.fillPath();
    context.restoreGState();
}

void strokeBorder(CGContext& context, const CGRect& rect, double radius, double width, const UIColor& color) {
    // A stroke straddles its path, so the path is moved in by half the width. Width 4 and radius
    // 10 give an inset of 2 and a radius of 8, which puts the outer edge on the bounds. A thick
    // border on a small radius would go negative, hence the floor of 0.
    if (width <= 0) return;
    context.saveGState();
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.beginPath();
    // The border lies inside the bounds, as the platform draws it.
    context.addRoundedRect(CGRectInset(rect, width / 2, width / 2), std::max(0.0, radius - width / 2));
    context.strokePath();
    context.restoreGState();
}

// Saves no state itself: the clip lasts until the caller's restoreGState.
void clipRounded(CGContext& context, const CGRect& rect, double radius) {
    context.beginPath();
    context.addRoundedRect(rect, radius);
    context.clip();
}

// Moves the context from a parent's bounds coordinates to the child's frame
// corner; renderView then moves it by the child's bounds origin (once).
void enterChild(CGContext& context, const CGPoint& center, const CGAffineTransform& transform, const CGRect& bounds) {
    // Applied to points, these steps run from last to first: the child's middle moves to the
    // origin, is transformed there, then goes to its centre, so rotation and scale act about the
    // centre. A 40 by 20 child centred at (100, 50) without a transform starts at (80, 40).
    context.translateCTM(center.x, center.y);
    context.concatCTM(transform);
    context.translateCTM(-bounds.size.width / 2, -bounds.size.height / 2);
}

// Runs `draw` and then keeps only what the mask layer covers (its alpha).
void withLayerMask(CGContext& context, const std::shared_ptr<CALayer>& mask, const std::function<void()>& draw) {
    if (!mask) {
        draw();
        return;
    }
    // The content and the mask are drawn into separate groups, then the content is painted through
    // the mask's alpha. A hidden mask layer draws nothing, so nothing of the content shows.
    cairo_t* cr = context.native();
    cairo_push_group(cr);
    draw();
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_push_group(cr);
    context.saveGState();
    // The mask's frame is in the coordinates of the layer it masks.
    context.translateCTM(mask->frame.origin.x, mask->frame.origin.y);
    ViewRenderer::renderLayer(*mask, context);
    context.restoreGState();
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    context.paintNative([&](cairo_t* native) {
        cairo_set_source(native, content);
        cairo_mask(native, coverage);
    });
    // Popping a group hands its pattern to the caller, so both must be released here, after the
    // painting has used them.
    cairo_pattern_destroy(coverage);
    cairo_pattern_destroy(content);
}

void drawSublayers(const CALayer& layer, CGContext& context) {
    for (const auto& sub : layer.sublayers()) {
        // Layers that belong to a view are left to renderView's subview loop; drawing them here as
        // well would paint them twice.
        if (!sub || sub->owningView()) continue;
        context.saveGState();
        context.translateCTM(sub->frame.origin.x, sub->frame.origin.y);
        ViewRenderer::renderLayer(*sub, context);
        context.restoreGState();
    }
}

}  // namespace

void ViewRenderer::renderLayer(const CALayer& layer, CGContext& context) {
    if (layer.hidden || layer.opacity <= 0.01) return;
    const CGRect bounds{{0, 0}, layer.frame.size};
    context.saveGState();
    // The opacity is applied once to the finished group. Applied to each part, two overlapping
    // black fills at 0.5 would come out 0.75 dark where they overlap.
    const bool group = layer.opacity < 1;
    if (group) {
        context.setAlpha(layer.opacity);
        context.beginTransparencyLayer();
    }
    withLayerMask(context, layer.mask, [&] {
        if (layer.backgroundColor) fillRounded(context, bounds, layer.cornerRadius, *layer.backgroundColor);
        // An inner save, so the clip ends before strokeBorder and doesn't cut the border.
        context.saveGState();
        if (layer.masksToBounds) clipRounded(context, bounds, layer.cornerRadius);
        if (layer.contents) layer.contents->drawInContext(context, bounds, CGBlendMode::Normal, 1);
        layer.drawInContext(context);
        drawSublayers(layer, context);
        context.restoreGState();
        strokeBorder(context, bounds, layer.cornerRadius, layer.borderWidth,
                     layer.borderColor.value_or(UIColor::blackColor()));
    });
    if (group) context.endTransparencyLayer();
    context.restoreGState();
}

void ViewRenderer::renderView(UIView& view, CGContext& context) {
    assertMainQueueWhenShown(view);
    if (!isShown(view)) return;
    const CGRect bounds = view.bounds();
    const CALayer& layer = *view.layer();
    context.saveGState();
    // Shifts by the scroll position: with a bounds origin of (0, 100), content at y 100 lands on
    // the view's top edge. What follows is in bounds coordinates.
    context.translateCTM(-bounds.origin.x, -bounds.origin.y);
    const double alpha = UIViewAnimationFrames::presentationAlpha(view);
    const bool group = alpha < 1;
    if (group) {
        context.setAlpha(alpha);
        context.beginTransparencyLayer();
    }
    withLayerMask(context, layer.mask, [&] {
        const double radius = layer.cornerRadius;
        if (const auto& color = view.backgroundColor()) fillRounded(context, bounds, radius, *color);
        context.saveGState();
        if (layer.masksToBounds) clipRounded(context, bounds, radius);
        if (layer.contents) layer.contents->drawInContext(context, bounds, CGBlendMode::Normal, 1);
        ControlRenderer::drawContent(view, context);
        {
            // The view's own drawing finds this context as the current one.
            UIGraphicsPushContext(std::shared_ptr<CGContext>(std::shared_ptr<CGContext>(), &context));
            // Keeps clips, colours and transforms set in drawRect from leaking into the sublayers
            // and subviews.
            context.saveGState();
            view.drawRect(bounds);
            context.restoreGState();
            // The pushed pointer shares no ownership, so popping it doesn't destroy the caller's
            // context.
            UIGraphicsPopContext();
        }
        drawSublayers(layer, context);
        // In a window, what a full-screen layer hides is not drawn.
        const auto* window = dynamic_cast<const UIWindow*>(&view);
        const auto subviews = view.subviews();
        for (size_t i = window ? window->firstUncoveredSubviewIndex() : 0; i < subviews.size(); ++i) {
            const auto& sub = subviews[i];
            // Subviews that ControlRenderer reports as drawn by itself are skipped, or they would
            // appear twice.
            if (!sub || !isShown(*sub) || ControlRenderer::drawsSubview(view, *sub)) continue;
            context.saveGState();
            enterChild(context, sub->center(), UIViewAnimationFrames::presentationTransform(*sub), sub->bounds());
            renderView(*sub, context);
            context.restoreGState();
        }
        context.restoreGState();
        // Stroked after the subviews and outside the clip, so the border lies on top of them.
        strokeBorder(context, bounds, radius, layer.borderWidth, layer.borderColor.value_or(UIColor::blackColor()));
    });
    if (group) context.endTransparencyLayer();
    context.restoreGState();
}

std::shared_ptr<UIImage> ViewRenderer::imageOfView(UIView& view, double scale, bool opaque) {
    assertMainQueueWhenShown(view);
    if (scale <= 0) scale = UIScreen::mainScreen()->scale();
    const CGRect bounds = view.bounds();
    auto context = CGContext::createImageContext(bounds.size, opaque, scale);
    if (!context) return nullptr;
    if (opaque) {
        context->setFillColor(UIColor::whiteColor());
        // Filled from (0, 0) and not from the bounds origin, because renderView has not yet
        // applied its shift.
        context->fillRect({{0, 0}, bounds.size});
    }
    renderView(view, *context);
    // The scale goes along with the pixels, so the image keeps its size in points: 100 by 50
    // points at scale 2 are 200 by 100 pixels.
    return UIImage::imageWithCGImage(context->takeImage(), scale);
}

}  // namespace platform
