#pragma once

#include "platform/graphics/UIGeometry.h"

namespace platform {

class UIView;

// What a picture of the screen shows while view animations run on the clock
// (UIViewAnimationTiming::Mode::Clock): the alpha and transform that an
// animations block changed go from their old values to the new ones, evenly
// over the animation's duration after its delay, on platform::Clock. The
// views hold their end values at once in every mode; only drawing asks for
// the values in flight. A value set outside an animations block shows at once.
// Main thread only, like the views.
class UIViewAnimationFrames {
public:
    // Brackets an animations block that runs on the clock; blocks nest, the
    // innermost one's timing counts.
    static void begin(double delay, double duration);
    static void end();
    // Called by a view before its alpha or transform changes.
    static void alphaWillChange(const UIView& view, double from, double to);
    static void transformWillChange(const UIView& view, const CGAffineTransform& from, const CGAffineTransform& to);
    // The value drawn now: the one in flight, else the view's own.
    static double presentationAlpha(const UIView& view);
    static CGAffineTransform presentationTransform(const UIView& view);
    // How many views have a value in flight now.
    static size_t inFlightCount();
    // Forgets every value in flight.
    static void reset();
};

}  // namespace platform
