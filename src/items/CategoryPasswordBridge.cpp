#include "items/CategoryPasswordBridge.h"

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"

namespace kestrin {

void CategoryPasswordBridge::install() {
    PasswordClassCategory::setCurrentCategoryProvider([]() -> std::shared_ptr<PasswordClassCategory::Category> {
        auto current = CurrentCategoryManager::currentCategoryIC();
        if (!current || !current->cat() || current->isSmartView()) return nullptr;
        return std::make_shared<CategoryPasswordBridge>(current);
    });
}

std::shared_ptr<CATEGORY> CategoryPasswordBridge::categoryRecord() const {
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
