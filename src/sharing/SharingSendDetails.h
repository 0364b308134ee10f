#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class ItemInterationController;

// What a send records beside the package, from the availability periods and
// the stacked picture of the items.
class SharingSendDetails {
public:
    struct Period {
        std::int64_t minutes = 0;
        std::string title;
    };
    virtual ~SharingSendDetails() = default;
    // The current availability period; nullopt when the stored one is none of the list.
    virtual std::optional<Period> currentPeriod() = 0;
    // Base64 text (no line breaks) of the JPEG of the items' stacked picture.
    virtual std::string base64StackImageForItemICs(const std::vector<std::shared_ptr<ItemInterationController>>& items) = 0;
};

}  // namespace kestrin
