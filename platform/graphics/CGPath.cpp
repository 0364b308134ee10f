/*
 * Replays the stored elements into a drawing context in the order they were added, since a line or
 * arc continues from the point the elements before it left; the path is unchanged and can be
 * replayed again.
 */
#include "platform/graphics/CGPath.h"

#include "platform/graphics/CGContext.h"

namespace platform {

void CGPath::addToContext(CGContext& context) const {
    for (const auto& element : elements_) {
        switch (element.kind) {
            case Kind::Move:
                context.moveToPoint(element.x, element.y);
                break;
            case Kind::Line:
                context.addLineToPoint(element.x, element.y);
                break;
            case Kind::Arc:
                context.addArc(element.x, element.y, element.radius, element.start, element.end, element.clockwise);
                break;
            case Kind::Close:
                context.closePath();
                break;
        }
    }
}

}  // namespace platform
