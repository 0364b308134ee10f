/*
 * Turns pressed keys into passcode texts and takes such texts apart again.
 * allTripinPasswordsToCheckWithTripinButtons runs through the part kinds of four keys and has
 * passwordForButtonParts build each reading through buttonValueOnPart. Removing and counting parts
 * work on the text alone and rely on each part name holding exactly one hyphen.
 */
#include "ui/auth/tripin/TripinPassword.h"

#include <algorithm>

namespace kestrin {

std::string TripinPassword::buttonValueOnPart(int part, const TripinButtonComponent& button) {
    switch (part) {
        case 0: return button.digit;
        case 1: return button.color.value_or("");
        case 2: return button.shape.value_or("");
        default: return {};
    }
}

std::string TripinPassword::passwordForButtonParts(int part1, int part2, int part3, int part4,
                                                   const std::vector<TripinButtonComponent>& buttons) {
    // Fewer than four keys would be read past the end; keys after the fourth are ignored.
    if (buttons.size() < kKeyCount) return {};
    return buttonValueOnPart(part1, buttons[0]) + buttonValueOnPart(part2, buttons[1]) +
           buttonValueOnPart(part3, buttons[2]) + buttonValueOnPart(part4, buttons[3]);
}

std::optional<std::vector<std::string>> TripinPassword::allTripinPasswordsToCheckWithTripinButtons(
    const std::vector<TripinButtonComponent>& buttons) {
    if (buttons.size() != kKeyCount) return std::nullopt;
    std::vector<std::string> candidates;
    candidates.reserve(kCandidateCount);
    // The last key's kind changes fastest, which gives the documented order: kinds (1, 0, 2, 0)
    // land at 27 + 6 = 33.
    for (int k1 = 0; k1 < 3; ++k1)
        for (int k2 = 0; k2 < 3; ++k2)
            for (int k3 = 0; k3 < 3; ++k3)
                for (int k4 = 0; k4 < 3; ++k4) candidates.push_back(passwordForButtonParts(k1, k2, k3, k4, buttons));
    return candidates;
}

std::string TripinPassword::joinedCandidates(const std::vector<std::string>& candidates) {
    std::string joined;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i) joined += kCandidateSeparator;
        joined += candidates[i];
    }
    return joined;
}

std::string TripinPassword::removeLastTripinStringComponentOnPassword(const std::string& password) {
    // For "D-1D-2" the last hyphen is at 4, and the cut at 3 leaves "D-1". With a hyphen at 0,
    // hyphen - 1 would wrap round and return the whole text.
    const auto hyphen = password.rfind('-');
    // The last part starts with the kind letter just before its hyphen.
    if (hyphen == std::string::npos || hyphen == 0) return {};
    return password.substr(0, hyphen - 1);
}

std::size_t TripinPassword::partCount(const std::string& password) {
    return static_cast<std::size_t>(std::count(password.begin(), password.end(), '-'));
}

}  // namespace kestrin
