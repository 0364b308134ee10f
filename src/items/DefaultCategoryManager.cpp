/*
 * Stores one category identifier for each of the real and decoy vaults and turns it back into a
 * category of the matching section. The defaults key and the section key are both chosen from
 * fakeSafeState() at each call, so a default written in one state is not seen in the other.
 * Nothing is cached here.
 */
#include "items/DefaultCategoryManager.h"

#include "items/CategoryInteractionController.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/Vault.h"

namespace kestrin {

std::string DefaultCategoryManager::categoryKeyId() const {
    platform::assertMainQueue();
    return vault_->stores()->fakeSafeState() ? kDefaultFakeCategoryKey : kDefaultCategoryKey;
}

std::string DefaultCategoryManager::sectionKeyId() const {
    platform::assertMainQueue();
    return vault_->stores()->fakeSafeState()
               ? SectionCategoryInteractionController::kFakeSectionKey
               : SectionCategoryInteractionController::kLocalSectionKey;
}

void DefaultCategoryManager::setDefaultCategoryIC(
    const std::shared_ptr<CategoryInteractionController>& categoryIC) const {
    platform::assertMainQueue();
    if (!categoryIC) return;
    if (categoryIC->isSmartView()) {
        DDLogWarn("This is not a valide default category");
        return;
    }
    // A category without an identifier leaves the earlier default in place, as a refused smart
    // view does.
    const auto id = categoryIC->catID();
    if (!id) return;
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(*id), categoryKeyId());
    defaults->synchronize();
}

std::optional<std::string> DefaultCategoryManager::getLastCategoryIDOpen() const {
    platform::assertMainQueue();
    return platform::NSUserDefaults::standardUserDefaults()->stringForKey(categoryKeyId());
}

std::shared_ptr<CategoryInteractionController> DefaultCategoryManager::getDefaultCategoryIc() const {
    platform::assertMainQueue();
    auto section = SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
        sectionKeyId(), vault_);
    // A missing section and a section without a list both end up as nullopt, so the one test below
    // covers them and an empty list.
    auto categories = section ? section->categorieICs() : std::nullopt;
    if (!categories || categories->empty()) return nullptr;
    // With categories A and B, a stored "B" gives B; a stored "C" matches neither and gives A, the
    // first. The stored identifier is not rewritten then.
    if (const auto stored = getLastCategoryIDOpen())
        for (const auto& category : *categories)
            if (category->catID() == stored) return category;
    return categories->front();
}

}  // namespace kestrin
