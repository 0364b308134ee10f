/*
 * Deals a random keypad by drawing from copies of the name tables that shrink with each key, so no
 * entry can come up twice.
 */
#include "ui/auth/legacy/TriPinController.h"

#include <string>

#include "ui/auth/legacy/TriPinButton.h"
#include "ui/auth/tripin/TriPinParts.h"

namespace kestrin {

std::vector<std::string> TriPinController::colorImageNameArray() {
    return {kColorImageNames.begin(), kColorImageNames.end()};
}

std::vector<std::string> TriPinController::colorNameArray() {
    return {TriPinParts::kColors.begin(), TriPinParts::kColors.end()};
}

std::vector<std::string> TriPinController::logoArray() { return {TriPinParts::kShapes.begin(), TriPinParts::kShapes.end()}; }

std::vector<std::shared_ptr<TriPinButton>> TriPinController::RandomKeypad(const TripinKeypad::RandomSource& random) {
    auto colorImages = colorImageNameArray();
    auto colors = colorNameArray();
    auto logos = logoArray();
    std::vector<std::shared_ptr<TriPinButton>> keys;
    for (long k = 0; k < 10; ++k) {
        // The colour and shape tables need at least ten entries each, or a later draw would get a
        // bound of 0.
        const uint32_t c = generateRandonIntegerLessThan(static_cast<uint32_t>(colors.size()), random);
        const uint32_t s = generateRandonIntegerLessThan(static_cast<uint32_t>(logos.size()), random);
        keys.push_back(TriPinButton::TriPinButtonWithKeyNumber(k, "D-" + std::to_string(k), logos[s], colors[c],
                                                               colorImages[c]));
        // c indexes both colour lists, so both lose the same entry to stay paired. Erasing waits
        // until the key is made, because the names are passed by reference.
        colorImages.erase(colorImages.begin() + c);
        colors.erase(colors.begin() + c);
        logos.erase(logos.begin() + s);
    }
    return keys;
}

}  // namespace kestrin
