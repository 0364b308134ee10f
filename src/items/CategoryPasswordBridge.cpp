/*
 * Connects the password slot to the current category by registering a provider that wraps the
 * category's controller in a bridge, which forwards the slot's calls to it.
 */
#include "items/CategoryPasswordBridge.h"

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"

namespace kestrin {

void CategoryPasswordBridge::install(std::weak_ptr<const CurrentCategoryManager> current) {
    PasswordClassCategory::setCurrentCategoryProvider(
        [current = std::move(current)]() -> std::shared_ptr<PasswordClassCategory::Category> {
            // Looked up on each call, so the slot follows category switches; the weak pointer does
            // not keep the manager alive.
            const auto manager = current.lock();
            const auto category = manager ? manager->category() : nullptr;
            if (!category || !category->cat() || category->isSmartView()) return nullptr;
            return std::make_shared<CategoryPasswordBridge>(category);
        });
}

std::shared_ptr<CATEGORY> CategoryPasswordBridge::categoryRecord() const {
    // Checked on every call, since the record may become unavailable after the bridge was made.
    return category_->informationIsNotAvailable() ? nullptr : category_->cat();
}

void CategoryPasswordBridge::changesOccuredImpactingCatContent(bool impactingContent) {
    category_->changesOccuredImpactingCatContent(impactingContent);
}

bool CategoryPasswordBridge::authenticatePassword(const std::string& password) {
    return category_->authenticatePassword(password);
}

bool CategoryPasswordBridge::commitChangesWithChangeNotification(bool notify) {
    return category_->commitChangesWithChangeNotification(notify);
}

}  // namespace kestrin
