/*
 * Keeps a stack of drawing contexts for each thread, whose top is the current one. Begin and Push
 * add an entry and mark its kind; End and Pop remove the top only when it is of their own kind, so
 * a call of the wrong kind changes nothing. Begins and ends, pushes and pops have to nest.
 */
#include "platform/graphics/UIGraphics.h"

#include <vector>

#include "platform/foundation/DeviceProfile.h"
#include "platform/graphics/UIImage.h"

namespace platform {

namespace {

struct ContextEntry {
    std::shared_ptr<CGContext> context;
    bool imageContext = false;
};

std::vector<ContextEntry>& stack() {
    thread_local std::vector<ContextEntry> entries;
    return entries;
}

}  // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
    // The main screen's scale is the device's (UIScreen answers the same).
    if (scale <= 0) scale = DeviceProfile::current().scale;
    // The entry is added even when no context could be made, so that the matching End removes this
    // entry and not one below it.
    stack().push_back({CGContext::createImageContext(size, opaque, scale), true});
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

std::shared_ptr<CGContext> UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().context; }

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    if (stack().empty() || !stack().back().imageContext || !stack().back().context) return nullptr;
    const auto& context = stack().back().context;
    return UIImage::imageWithCGImage(context->makeImage(), context->scale());
}

void UIGraphicsEndImageContext() {
    if (!stack().empty() && stack().back().imageContext) stack().pop_back();
}

void UIGraphicsPushContext(std::shared_ptr<CGContext> context) { stack().push_back({std::move(context), false}); }

void UIGraphicsPopContext() {
    if (!stack().empty() && !stack().back().imageContext) stack().pop_back();
}

}  // namespace platform
