#pragma once

#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/graphics/UIColor.h"

namespace kestrin {

// The gauge picture of a strength level: a rounded track filled from the
// left by the level's fill, in the level's colour. Safe on any thread.
class PasswordGaugeImage {
public:
    static constexpr double kWidth = 60;
    static constexpr double kHeight = 12;
    static constexpr double kScale = 2;

    // PNG bytes of kWidth x kHeight points at kScale, `fill` (0 to 1,
    // clamped) of the track in `color`; none when it cannot be drawn.
    static std::optional<platform::Bytes> png(double fill, const platform::UIColor& color);
};

}  // namespace kestrin
