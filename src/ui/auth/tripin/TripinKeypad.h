#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/auth/tripin/TripinButtonComponent.h"

namespace kestrin {

// Deals a TriPin keypad: twelve cells in a grid of three columns, keys
// "D-1" to "D-9" in cells 0 to 8 and "D-0" in cell 10, the Touch ID cell
// (or a blank one) in cell 9 and a blank cell 11. Colours and shapes are
// drawn at random from their pools, each used exactly once, the two drawn
// independently. Stateless.
class TripinKeypad {
public:
    // A 32-bit random number; the default reads the cryptographic source.
    using RandomSource = std::function<uint32_t()>;
    static constexpr std::size_t kCellCount = 12;
    static constexpr std::size_t kTouchIDCell = 9;

    static std::vector<TripinButtonComponent> randomKeypad(bool touchIDAvailable, const RandomSource& random);
    // A number from 0 to n - 1 (a 32-bit random number modulo n); 0 for n 0.
    static uint32_t generateRandonIntegerLessThan(uint32_t n, const RandomSource& random);
    static RandomSource systemRandomSource();
};

}  // namespace kestrin
