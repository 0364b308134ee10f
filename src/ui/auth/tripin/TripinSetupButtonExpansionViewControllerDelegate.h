#pragma once

#include <optional>
#include <string>

namespace kestrin {

// Told by the TriPin part-choice overlay what the user chose.
class TripinSetupButtonExpansionViewControllerDelegate {
public:
    virtual ~TripinSetupButtonExpansionViewControllerDelegate() = default;
    // The chosen part name (the key's colour, digit or shape), or nothing when the user cancelled.
    virtual void didChooseTripinPart(const std::optional<std::string>& part) = 0;
};

}  // namespace kestrin
