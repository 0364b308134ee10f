/*
 * Answers what a section shows and holds, picking the case by comparing its key with the fixed
 * section keys. The list built by categorieICs is the base for counting, totals, deleting, moving
 * and finding a neighbour, and it is built afresh on each call, so no cached list has to be kept
 * up to date. For stored categories, building it also sorts them and may change their orders in
 * memory, so even asking for a count can have that effect. Positions given to a move refer to this
 * sorted list.
 */
#include "items/SectionCategoryInteractionController.h"

#include <algorithm>

#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"

namespace kestrin {

namespace {
bool isPadDevice() { return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad; }
}  // namespace

std::shared_ptr<SectionCategoryInteractionController>
SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
    const std::string& sectionKey, const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    return sectionKey.empty() ? nullptr : std::make_shared<SectionCategoryInteractionController>(vault, sectionKey);
}

std::string SectionCategoryInteractionController::title() const {
    platform::assertMainQueue();
    if (sectionKey_ == kLocalSectionKey) {
        std::string text = platform::NSLocalizedString("categories");
        // Only a first letter from a to z is raised, so "categories" shows as "Categories"; a
        // translation that starts with any other byte is left as it is.
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }
    if (sectionKey_ == kFakeSectionKey) return platform::NSLocalizedString("") + "..";
    if (sectionKey_ == kSearchViewsSectionKey) return platform::NSLocalizedString("Smart View");
    if (sectionKey_ == kConfigSectionKey) return "Config DB";
    if (sectionKey_ == kTestSectionKey) return "Test section";
    return "";
}

std::string SectionCategoryInteractionController::icon() const {
    platform::assertMainQueue();
    if (sectionKey_ == kLocalSectionKey) return isPadDevice() ? "IconSectionCategory_iPad.png" : "IconSectionCategory_iPhone.png";
    if (sectionKey_ == kFakeSectionKey) return "IconCategory_Box.png";
    if (sectionKey_ == kSearchViewsSectionKey) return "IconSectionCategory_SmartView.png";
    if (sectionKey_ == kConfigSectionKey) return "IconType_Generic.png";
    // The test section ends here as well: it has a title but no picture.
    return "";
}

std::shared_ptr<ContextObject> SectionCategoryInteractionController::fileContext() const {
    platform::assertMainQueue();
    const auto& registry = vault_->stores();
    // One store answers for the local section here, while categorieICs collects its categories
    // from the whole userAvailableFileContext list.
    if (sectionKey_ == kLocalSectionKey) return registry->availableDefaultContext();
    if (sectionKey_ == kFakeSectionKey) return registry->availableFakeContext();
    if (sectionKey_ == kConfigSectionKey) return registry->availableConfigContext();
    return nullptr;
}

std::optional<SectionCategoryInteractionController::CategoryICs> SectionCategoryInteractionController::categorieICs()
    const {
    platform::assertMainQueue();
    if (sectionKey_ == kSearchViewsSectionKey) {
        using CIC = CategoryInteractionController;
        // Devices other than a Pad list the all-cards view alone, so the section counts 1 there
        // and 3 on a Pad.
        if (!isPadDevice()) return CategoryICs{CIC::CategoryInteractionControllerSmartView(CIC::kAllCards, vault_)};
        return CategoryICs{CIC::CategoryInteractionControllerSmartView(CIC::kFavoriteCat, vault_),
                           CIC::CategoryInteractionControllerSmartView(CIC::kAllCards, vault_),
                           CIC::CategoryInteractionControllerSmartView(CIC::kAllCat, vault_)};
    }
    std::vector<std::shared_ptr<ContextObject>> stores;
    const auto& registry = vault_->stores();
    if (sectionKey_ == kLocalSectionKey) {
        stores = registry->userAvailableFileContext();
    } else if (sectionKey_ == kFakeSectionKey) {
        if (auto fake = registry->availableFakeContext()) stores.push_back(fake);
    } else {
        // No list is not the same as an empty one: the config key ends here, while an unavailable
        // decoy store gives an empty list. Callers that only count treat both as 0.
        return std::nullopt;
    }
    CategoryICs categories;
    // A record without an is_smartview value counts as an ordinary category; only an explicit true
    // leaves it out.
    for (const auto& store : stores)
        for (const auto& record : store->catICs())
            if (!record->is_smartview().value_or(false))
                categories.push_back(
                    CategoryInteractionController::CategoryInteractionControllerWithCat(record, vault_));
    return sortAndUpdateOrderOfCategoryArray(std::move(categories));
}

size_t SectionCategoryInteractionController::categoryICCount() const {
    platform::assertMainQueue();
    auto categories = categorieICs();
    return categories ? categories->size() : 0;
}

int64_t SectionCategoryInteractionController::totalNumberOfCard() const {
    platform::assertMainQueue();
    int64_t total = 0;
    // A negative item count is taken as 0 so that it cannot lower the sum: counts of 5, -1 and 7
    // give 12.
    if (auto categories = categorieICs())
        for (const auto& category : *categories) total += std::max<int64_t>(0, category->itemCount());
    return total;
}

std::shared_ptr<CategoryInteractionController> SectionCategoryInteractionController::createNewCategoryInContext(
    const std::shared_ptr<ContextObject>& store) const {
    platform::assertMainQueue();
    if (!store || !store->moc()) return nullptr;
    // The order comes from this section's count, not from the store's: with three categories
    // listed the new one gets 4.0, and with no list it gets 1.0.
    return CategoryInteractionController::CatICNewinMoc(store->moc(), static_cast<double>(categoryICCount() + 1),
                                                        vault_);
}

bool SectionCategoryInteractionController::deleteCategoryIC(
    const std::shared_ptr<CategoryInteractionController>& categoryIC) const {
    platform::assertMainQueue();
    if (!categoryIC) return false;
    auto categories = categorieICs();
    if (!categories) return false;
    bool deleted = false;
    // The list only proves membership; the delete runs on the object passed in. The flag stops a
    // second delete once one has succeeded, while a failed one leaves it false.
    for (const auto& listed : *categories)
        if (listed->catID() == categoryIC->catID() && !deleted)
            deleted = categoryIC->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true);
    return deleted;
}

bool SectionCategoryInteractionController::moveCategoryICFromIndexToIndex(size_t from, size_t to,
                                                                          platform::Error* error) const {
    platform::assertMainQueue();
    auto categories = categorieICs();
    if (!categories || from >= categories->size() || to >= categories->size()) return false;
    const auto& list = *categories;
    std::shared_ptr<CategoryInteractionController> previous, next;
    // Both positions refer to the list before the move, so the neighbours depend on the direction.
    // In A B C D, moving 0 to 2 puts A between C and D, giving B C A D; moving 3 to 1 puts D
    // between A and B, giving A D B C. A null neighbour stands for an end of the list.
    if (from <= to) {
        previous = list[to];
        next = to + 1 < list.size() ? list[to + 1] : nullptr;
    } else {
        previous = to > 0 ? list[to - 1] : nullptr;
        next = list[to];
    }
    const auto& moved = list[from];
    moved->reorderWithPreviousItemICNextItem(previous, next);
    return moved->commitChangesWithChangeNotification(false, error);
}

std::shared_ptr<CategoryInteractionController> SectionCategoryInteractionController::closestCategoryFromCategoryIC(
    const CategoryInteractionController& categoryIC) const {
    platform::assertMainQueue();
    auto categories = categorieICs();
    if (!categories) return nullptr;
    for (size_t index = 0; index < categories->size(); ++index) {
        // In A B C the answer for A is B and for C is B. A category alone in its section has no
        // neighbour and gives null, just as one that is not listed.
        if (!(*categories)[index]->isEqual(categoryIC)) continue;
        if (index + 1 < categories->size()) return (*categories)[index + 1];
        if (index > 0) return (*categories)[index - 1];
        return nullptr;
    }
    return nullptr;
}

SectionCategoryInteractionController::CategoryICs SectionCategoryInteractionController::sortAndUpdateOrderOfCategoryArray(
    CategoryICs categories) {
    platform::assertMainQueue();
    // The sort is stable, so categories with equal orders keep the sequence in which the stores
    // gave them until the ties are separated below.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const auto& a, const auto& b) { return a->catOrder() < b->catOrder(); });
    // This has to run before the ties are separated, because it can create new ones: if no
    // category has an order, each gets 0.5.
    removeZeroOrder(categories);
    // Tied orders are separated; the orders read are the current ones, so a
    // change at i is seen when i + 1 is compared.
    for (size_t i = 0; i + 1 < categories.size(); ++i) {
        if (categories[i]->catOrder() != categories[i + 1]->catOrder()) continue;
        // With three categories at 0.5, the first is placed ahead of the second, then the second
        // between the first and the third; the last keeps 0.5.
        categories[i]->reorderWithPreviousItemICNextItem(i > 0 ? categories[i - 1] : nullptr, categories[i + 1]);
    }
    return categories;
}

void SectionCategoryInteractionController::removeZeroOrder(const CategoryICs& sorted) {
    platform::assertMainQueue();
    // The reference category is found before any order is changed, so each zero is placed against
    // the same one and not against a category that was itself just given an order.
    std::shared_ptr<CategoryInteractionController> firstOrdered;
    for (const auto& category : sorted)
        if (category->catOrder() != 0.0) {
            firstOrdered = category;
            break;
        }
    for (const auto& category : sorted) {
        if (category->catOrder() != 0.0) continue;
        if (firstOrdered)
            category->reorderWithPreviousItemICNextItem(nullptr, firstOrdered);
        else
            category->setCatOrder(0.5);
    }
}

}  // namespace kestrin
