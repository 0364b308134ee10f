/*
 * Runs a share-sheet activity through its blocks. The sheet first asks whether the activity can
 * perform, then prepares it, which resolves the items that the later blocks receive. It then asks
 * for a screen, and performs the activity directly if there is none. The notifications and the
 * mail composer all end in terminateActivity.
 */
#include "ui/sharing/CustomUIActivity.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIActivityViewController.h"
#include "ui/cards/ItemActivityItemSource.h"
#include "ui/common/ItemShareSheet.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin {

CustomUIActivity::~CustomUIActivity() = default;

bool CustomUIActivity::canPerformWithActivityItems(const std::vector<std::any>& activityItems) {
    return canPerformActivityBlock ? canPerformActivityBlock(activityItems) : true;
}

void CustomUIActivity::prepareWithActivityItems(const std::vector<std::any>& handedItems) {
    // Cleared so that preparing again does not append to the earlier results.
    items.clear();
    activityItems = handedItems;
    auto sheet = sheet_.lock();
    for (const auto& item : handedItems) {
        // The pointer form of any_cast gives null on another type instead of throwing. Plain
        // items, and sources whose sheet is gone, pass through unchanged.
        const auto* source = std::any_cast<std::shared_ptr<ItemActivityItemSource>>(&item);
        if (source && *source && sheet) {
            items.push_back((*source)->activityViewControllerItemForActivityType(*sheet, myActivityType));
        } else {
            items.push_back(item);
        }
    }
    // Registered before the block runs, so a termination posted during it is already heard.
    observe(ItemShareSheet::kActivityTerminatedNotification);
    if (prepareActivityBlock) prepareActivityBlock(items);
}

std::shared_ptr<platform::UIViewController> CustomUIActivity::activityViewController() {
    // Null tells the sheet there is no screen, and it calls performActivity instead.
    if (!viewControllerActivityBlock) return nullptr;
    observe(SharingSendSteps::kCloseActivityView);
    return viewControllerActivityBlock(items, itemICs);
}

void CustomUIActivity::performActivity() {
    activityDidFinish(true);
    if (performActivityBlock) performActivityBlock(items, itemICs);
}

void CustomUIActivity::terminateActivity() {
    // Dropped first, so a second closing notification does not report the finish again.
    observers_.clear();
    activityDidFinish(true);
}

void CustomUIActivity::observe(const char* name) {
    // Weak because the activity owns its observers, and a strong capture could keep it alive.
    // shared_from_this needs a shared_ptr owner.
    std::weak_ptr<CustomUIActivity> weak = std::static_pointer_cast<CustomUIActivity>(shared_from_this());
    observers_.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
        name, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->terminateActivity();
        }));
}

void CustomUIActivity::mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& controller,
                                                                     platform::MFMailComposeResult,
                                                                     const std::optional<platform::Error>&) {
    std::weak_ptr<CustomUIActivity> weak = std::static_pointer_cast<CustomUIActivity>(shared_from_this());
    // Sent, cancelled and failed mails end alike, once the composer has been dismissed.
    controller.dismissViewControllerAnimated(true, [weak] {
        if (auto self = weak.lock()) self->terminateActivity();
    });
}

}  // namespace kestrin
