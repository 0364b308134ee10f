/*
 * Derives the displayable values of a keypad cell from its part names: the number is parsed here,
 * while colour and picture are looked up through TriPinParts and TriPinShapeImages. An absent part
 * gives an empty result without a lookup.
 */
#include "ui/auth/tripin/TripinButtonComponent.h"

#include <cctype>

#include "ui/auth/tripin/TriPinParts.h"
#include "ui/auth/tripin/TriPinShapeImages.h"

namespace kestrin {

long TripinButtonComponent::digitValue() const {
    std::string text = digit;
    // The search restarts at the front after each removal, so a "D-" formed by the removal goes
    // too: "DD--4" becomes "D-4", then "4".
    for (auto at = text.find("D-"); at != std::string::npos; at = text.find("D-")) text.erase(at, 2);
    // A leading integer, as the platform's string reads one: blanks, a sign, digits.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    // Stopping once the value reaches 100000000 limits it to nine digits, which fits even a 32-bit
    // long.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000000; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

std::optional<platform::UIColor> TripinButtonComponent::colorValue() const {
    if (!color) return std::nullopt;
    return TriPinParts::colorForName(*color);
}

std::shared_ptr<platform::UIImage> TripinButtonComponent::shapeImage() const {
    if (!shape) return nullptr;
    return TriPinShapeImages::imageForShapeName(*shape);
}

std::string TripinButtonComponent::description() const {
    return color.value_or("(null)") + "\n" + digit + "\n" + shape.value_or("(null)");
}

}  // namespace kestrin
