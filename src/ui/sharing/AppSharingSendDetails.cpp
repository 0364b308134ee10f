/*
 * Answers a send's two questions by delegation: the period comes from the manager given at
 * construction, the picture from the image generator.
 */
#include "ui/sharing/AppSharingSendDetails.h"

#include <utility>

#include "sharing/SharingAvailableTimeManager.h"
#include "ui/sharing/ItemStackImageGeneratorIOS.h"

namespace kestrin {

AppSharingSendDetails::AppSharingSendDetails(std::shared_ptr<SharingAvailableTimeManager> periods)
    : periods_(std::move(periods)) {}

std::optional<SharingSendDetails::Period> AppSharingSendDetails::currentPeriod() {
    // A missing manager is treated like one without a current period.
    const auto current = periods_ ? periods_->currentSharingAvailableTimeManagerObject() : std::nullopt;
    if (!current) return std::nullopt;
    return Period{current->availablePeriod, current->title};
}

std::string AppSharingSendDetails::base64StackImageForItemICs(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    // A missing picture becomes empty text, so callers test for emptiness.
    return ItemStackImageGeneratorIOS::base64StackImageForItemICs(items).value_or(std::string());
}

}  // namespace kestrin
