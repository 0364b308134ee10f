#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"

namespace kestrin {

// The part names of TriPin: ten digits in keypad order ("D-1" .. "D-9",
// "D-0"), ten colours and ten shapes in the order of their pools. Every name
// is a kind letter, a hyphen and a name without hyphen or comma, so a
// passcode of joined names splits back without ambiguity. Key files depend
// on these exact texts.
class TriPinParts {
public:
    static constexpr std::array<const char*, 10> kDigits = {"D-1", "D-2", "D-3", "D-4", "D-5",
                                                            "D-6", "D-7", "D-8", "D-9", "D-0"};
    static constexpr std::array<const char*, 10> kColors = {"C-White", "C-Brown",  "C-Gray",   "C-Blue", "C-Green",
                                                            "C-Orange", "C-Pink", "C-Purple", "C-Red",  "C-Yellow"};
    static constexpr std::array<const char*, 10> kShapes = {"S-+",     "S-Flag",     "S-Star",  "S-Flower",
                                                            "S-Heart", "S-YnY",      "S-Triangle", "S-Round",
                                                            "S-Clover", "S-Square"};
    // The picture names of the shapes, in the order of kShapes.
    static constexpr std::array<const char*, 10> kShapeImageNames = {
        "TriPin-Logo0-3X", "TriPin-Logo1-3X", "TriPin-Logo2-3X", "TriPin-Logo3-3X", "TriPin-Logo4-3X",
        "TriPin-Logo5-3X", "TriPin-Logo6-3X", "TriPin-Logo7-3X", "TriPin-Logo8-3X", "TriPin-Logo9-3X"};

    // The opaque colour of a colour name; nothing for any other text.
    static std::optional<platform::UIColor> colorForName(const std::string& name);
    // The position of a shape name in kShapes; nothing for any other text.
    static std::optional<std::size_t> shapeIndex(const std::string& name);
};

}  // namespace kestrin
