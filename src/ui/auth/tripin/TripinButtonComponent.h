#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// One cell of the TriPin keypad: a key with its digit, colour and shape part
// names ("D-4", "C-Red", "S-Star"), the Touch ID cell (digit "TouchID") or a
// blank cell (digit ""), which have neither colour nor shape. A plain value;
// the derived values are computed on every call.
class TripinButtonComponent {
public:
    static constexpr const char* kTouchIDDigit = "TouchID";

    TripinButtonComponent() = default;
    TripinButtonComponent(std::string digit, std::optional<std::string> color, std::optional<std::string> shape)
        : digit(std::move(digit)), color(std::move(color)), shape(std::move(shape)) {}

    std::string digit;
    std::optional<std::string> color;
    std::optional<std::string> shape;

    // The digit read as a leading decimal integer once "D-" is removed; 0
    // when there is none (the Touch ID and blank cells, and "D-0").
    long digitValue() const;
    // The opaque colour of `color`; nothing for a name outside the colour table.
    std::optional<platform::UIColor> colorValue() const;
    // The picture of `shape`; null for a name outside the shape table.
    std::shared_ptr<platform::UIImage> shapeImage() const;
    // "colour\ndigit\nshape" (an absent part reads "(null)").
    std::string description() const;
    bool isKey() const { return color.has_value() && shape.has_value() && !digit.empty(); }

    bool operator==(const TripinButtonComponent&) const = default;
};

}  // namespace kestrin
