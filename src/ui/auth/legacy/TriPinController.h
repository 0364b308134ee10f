#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ui/auth/tripin/TripinKeypad.h"

namespace kestrin {

class TriPinButton;

// The keypad maker of the earlier TriPin classes: ten keys "D-0" to "D-9" in
// order, each with a colour and a shape drawn at random from the tables,
// every colour and shape used once. Stateless; main thread (keys draw their
// pictures).
class TriPinController {
public:
    static constexpr std::array<const char*, 10> kColorImageNames = {
        "TriPin-WhiteColor-3X.png", "TriPin-BrownColor-3X.png", "TriPin-GrayColor-3X.png", "TriPin-BlueColor-3X.png",
        "TriPin-GreenColor-3X.png", "TriPin-OrangeColor-3X.png", "TriPin-PinkColor-3X.png", "TriPin-PurpleColor-3X.png",
        "TriPin-RedColor-3X.png",   "TriPin-YellowColor-3X.png"};
    static constexpr std::array<const char*, 10> kLogoImageNames = {
        "TriPin-Logo0-3X.png", "TriPin-Logo1-3X.png", "TriPin-Logo2-3X.png", "TriPin-Logo3-3X.png", "TriPin-Logo4-3X.png",
        "TriPin-Logo5-3X.png", "TriPin-Logo6-3X.png", "TriPin-Logo7-3X.png", "TriPin-Logo8-3X.png", "TriPin-Logo9-3X.png"};

    // New lists on each call, in table order.
    static std::vector<std::string> colorImageNameArray();
    static std::vector<std::string> colorNameArray();
    static std::vector<std::string> logoArray();

    static std::vector<std::shared_ptr<TriPinButton>> RandomKeypad(
        const TripinKeypad::RandomSource& random = TripinKeypad::systemRandomSource());
    static uint32_t generateRandonIntegerLessThan(uint32_t n, const TripinKeypad::RandomSource& random) {
        return TripinKeypad::generateRandonIntegerLessThan(n, random);
    }
};

}  // namespace kestrin
