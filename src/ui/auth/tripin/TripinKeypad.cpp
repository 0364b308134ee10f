/*
 * Deals the twelve cells in one pass: each digit takes a colour and a shape from shrinking copies
 * of the pools, then the two cells that are not keys are placed. The random numbers come from a
 * function passed in, so a fixed source repeats the same deal.
 */
#include "ui/auth/tripin/TripinKeypad.h"

#include <array>
#include <random>
#include <string>

#include "crypto/OpenSSLCipher.h"
#include "ui/auth/tripin/TriPinParts.h"

namespace kestrin {

uint32_t TripinKeypad::generateRandonIntegerLessThan(uint32_t n, const RandomSource& random) {
    // A remainder by zero is undefined, so an empty range is answered first. With n 10, a draw of
    // 37 gives 7.
    if (n == 0) return 0;
    return random() % n;
}

TripinKeypad::RandomSource TripinKeypad::systemRandomSource() {
    return [] {
        std::array<uint8_t, 4> bytes{};
        if (!openssl::randomBytes(bytes)) {
            // An unseeded library still deals a keypad; the deal is not a secret.
            return static_cast<uint32_t>(std::random_device{}());
        }
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    };
}

std::vector<TripinButtonComponent> TripinKeypad::randomKeypad(bool touchIDAvailable, const RandomSource& random) {
    std::vector<std::string> colors(TriPinParts::kColors.begin(), TriPinParts::kColors.end());
    std::vector<std::string> shapes(TriPinParts::kShapes.begin(), TriPinParts::kShapes.end());
    std::vector<TripinButtonComponent> cells;
    cells.reserve(kCellCount);
    for (std::size_t i = 0; i < TriPinParts::kDigits.size(); ++i) {
        // One size serves both draws because each round removes one entry from each pool; the
        // pools must start equally long, with at least one entry per digit.
        const auto n = static_cast<uint32_t>(colors.size());
        const uint32_t c = generateRandonIntegerLessThan(n, random);
        const uint32_t s = generateRandonIntegerLessThan(n, random);
        cells.emplace_back(TriPinParts::kDigits[i], colors[c], shapes[s]);
        colors.erase(colors.begin() + c);
        shapes.erase(shapes.begin() + s);
    }
    // The ten keys are dealt in a row, so this insert moves the tenth, "D-0", from cell 9 to cell
    // 10.
    cells.insert(cells.begin() + kTouchIDCell,
                 TripinButtonComponent(touchIDAvailable ? TripinButtonComponent::kTouchIDDigit : "", std::nullopt,
                                       std::nullopt));
    cells.emplace_back("", std::nullopt, std::nullopt);
    return cells;
}

}  // namespace kestrin
