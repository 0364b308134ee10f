#pragma once

#include <memory>

#include "sharing/SharingSendDetails.h"

namespace kestrin {

class SharingAvailableTimeManager;

// What a send records beside its package in the running app: the current
// availability period of the manager and the stacked picture of the items
// (empty text without items). Main thread (the picture is drawn from views).
class AppSharingSendDetails : public SharingSendDetails {
public:
    explicit AppSharingSendDetails(std::shared_ptr<SharingAvailableTimeManager> periods);

    std::optional<Period> currentPeriod() override;
    std::string base64StackImageForItemICs(const std::vector<std::shared_ptr<ItemInterationController>>& items) override;

private:
    std::shared_ptr<SharingAvailableTimeManager> periods_;
};

}  // namespace kestrin
