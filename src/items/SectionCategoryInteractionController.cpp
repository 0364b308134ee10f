#include "items/SectionCategoryInteractionController.h"

#include <algorithm>

#include "items/CategoryInteractionController.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"

namespace kestrin {

std::shared_ptr<SectionCategoryInteractionController>
SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
    const std::string& sectionKey) {
    return sectionKey.empty() ? nullptr : std::make_shared<SectionCategoryInteractionController>(sectionKey);
}

std::optional<std::vector<std::shared_ptr<CategoryInteractionController>>>
SectionCategoryInteractionController::categorieICs() const {
    std::vector<std::shared_ptr<ContextObject>> stores;
    auto registry = ContextManagement::sharedInstance();
    if (sectionKey_ == kLocalSectionKey) {
        stores = registry->userAvailableFileContext();
    } else if (sectionKey_ == kFakeSectionKey) {
        if (auto fake = registry->availableFakeContext()) stores.push_back(fake);
    } else {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<CategoryInteractionController>> categories;
    for (const auto& store : stores)
        for (const auto& record : store->catICs())
            if (!record->is_smartview().value_or(false))
                categories.push_back(CategoryInteractionController::CategoryInteractionControllerWithCat(record));
    std::stable_sort(categories.begin(), categories.end(),
                     [](const auto& a, const auto& b) { return a->catOrder() < b->catOrder(); });
    return categories;
}

}  // namespace kestrin
