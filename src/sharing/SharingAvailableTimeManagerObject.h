#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrin {

// One availability period of a share: its title ("24 hours"), its summary
// ("For 24 hours"), an optional description and its length in minutes.
struct SharingAvailableTimeManagerObject {
    std::string sumary;
    std::string title;
    std::optional<std::string> myDescription;
    int64_t availablePeriod = 0;

    static SharingAvailableTimeManagerObject itemWithTileDescSumaryAvailablePeriod(
        std::string title, std::optional<std::string> description, std::string sumary, int64_t availablePeriod) {
        return {std::move(sumary), std::move(title), std::move(description), availablePeriod};
    }
    bool operator==(const SharingAvailableTimeManagerObject&) const = default;
};

}  // namespace kestrin
