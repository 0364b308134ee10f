#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/auth/tripin/TripinButtonComponent.h"

namespace kestrin {

// The TriPin passcode text: four part names joined without separator, in
// entry order. Four pressed keys have 81 readings (one part of each key); the
// reading with part kinds (k1, k2, k3, k4) (0 digit, 1 colour, 2 shape) is
// candidate 27*k1 + 9*k2 + 3*k3 + k4, so the four digits come first and the
// four shapes last. Key files, backups and the extension depend on these
// texts and this order. Stateless.
class TripinPassword {
public:
    static constexpr std::size_t kKeyCount = 4;
    static constexpr std::size_t kCandidateCount = 81;
    static constexpr const char* kCandidateSeparator = ",";

    // The key's digit, colour or shape name for part kind 0, 1 or 2 (empty
    // for another kind or a part the cell lacks).
    static std::string buttonValueOnPart(int part, const TripinButtonComponent& button);
    // One reading: the chosen part of each of the four keys, joined. Needs four keys.
    static std::string passwordForButtonParts(int part1, int part2, int part3, int part4,
                                              const std::vector<TripinButtonComponent>& buttons);
    // The 81 readings of exactly four keys in the order above; nothing for
    // any other number of keys (the caller then checks its code unchanged).
    static std::optional<std::vector<std::string>> allTripinPasswordsToCheckWithTripinButtons(
        const std::vector<TripinButtonComponent>& buttons);
    // The readings joined by "," (80 commas for 81 readings), the form a
    // backup restore splits again.
    static std::string joinedCandidates(const std::vector<std::string>& candidates);
    // The passcode text without its last part ("" for one part or none).
    static std::string removeLastTripinStringComponentOnPassword(const std::string& password);
    // The number of parts in a passcode text (its hyphens).
    static std::size_t partCount(const std::string& password);
};

}  // namespace kestrin
