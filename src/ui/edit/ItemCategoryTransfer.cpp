/*
 * Imports one item into a category behind a progress HUD, then takes the HUD down, reports a
 * failure and tells the lists to reload. All the work sits in the block given to the HUD helper,
 * which holds the item and the destination by shared pointer until it has run.
 */
#include "ui/edit/ItemCategoryTransfer.h"

#include <optional>

#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIProgressHUD.h"
#include "store/ErrorManagement.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/ItemDetailTableViewController.h"

namespace kestrin {

namespace {

constexpr const char* kErrorDomain = "ItemDetailActions";
constexpr long kImportFailed = 1;
constexpr const char* kSaveContext = "save DB";

}  // namespace

void ItemCategoryTransfer::importItem(const std::shared_ptr<ItemInterationController>& item,
                                      const std::shared_ptr<CategoryInteractionController>& destination, bool copy) {
    util::displayHUDIndicatorWithText(std::nullopt, [item, destination, copy](
                                                        const std::shared_ptr<platform::UIProgressHUD>& hud) {
        // A missing item, record or destination counts as a failed import: the category is not
        // called, and the user sees the same message as for an import that was refused.
        auto record = item ? item->dbItem() : nullptr;
        const bool imported = record && destination && destination->importItemsCopyOption({record}, copy);
        // Without a HUD the view is null. The HUD is taken down before the error is shown and
        // before the lists reload.
        auto view = hud ? hud->superview() : nullptr;
        if (copy) util::hideHUDIndicatorOnView(view);
        else util::clearAllHUDInView(view);
        if (!imported) {
            ErrorManagement::displayCriticalError(
                platform::Error::withDescription(kErrorDomain, kImportFailed,
                                                 platform::NSLocalizedString(copy ? "The item could not be copied."
                                                                                  : "The item could not be moved.")),
                kSaveContext);
        }
        platform::NSNotificationCenter::defaultCenter().postNotificationName(
            kRefreshDBNotification);
    });
}

}  // namespace kestrin
