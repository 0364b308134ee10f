#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "store/Vault.h"

namespace kestrin {

class CategoryInteractionController;
class ContextObject;

// One section of the category list, known only by its key: "CatSectionLocalName"
// (the categories of every user store), "CatSectionFakeName" (those of the
// decoy store), "CatSectionSearchViews" (the pseudo views) and
// "CatSectionConfigDB" (the configuration store, no categories). Every answer
// is computed from the stores of its vault at the time of the call; callers
// above the item model that give no vault get the app's. Main thread.
class SectionCategoryInteractionController {
public:
    using CategoryICs = std::vector<std::shared_ptr<CategoryInteractionController>>;

    static constexpr const char* kLocalSectionKey = "CatSectionLocalName";
    static constexpr const char* kFakeSectionKey = "CatSectionFakeName";
    static constexpr const char* kSearchViewsSectionKey = "CatSectionSearchViews";
    static constexpr const char* kConfigSectionKey = "CatSectionConfigDB";
    static constexpr const char* kTestSectionKey = "CatSectionTest";
    static constexpr const char* kNotFoundSectionKey = "CatSectionNotFound";

    // A section of the key; null for an empty key.
    static std::shared_ptr<SectionCategoryInteractionController> SectionCategoryInteractionControllerWithSectionKey(
        const std::string& sectionKey, const std::shared_ptr<Vault>& vault = Vault::app());

    // `vault` is never null.
    SectionCategoryInteractionController(std::shared_ptr<Vault> vault, std::string sectionKey)
        : vault_(std::move(vault)), sectionKey_(std::move(sectionKey)) {}

    const std::shared_ptr<Vault>& vault() const { return vault_; }

    const std::string& sectionKey() const { return sectionKey_; }
    void setSectionKey(std::string key) { sectionKey_ = std::move(key); }
    bool isEqual(const SectionCategoryInteractionController& other) const { return sectionKey_ == other.sectionKey_; }

    std::string title() const;
    std::string icon() const;
    bool isSmartView() const { return sectionKey_ == kSearchViewsSectionKey; }

    // The section's categories (smart-view records left out) ordered by
    // sortAndUpdateOrderOfCategoryArray; the pseudo views for the smart-view
    // section; nothing for a key that lists none.
    std::optional<CategoryICs> categorieICs() const;
    size_t categoryICCount() const;
    // The sum of the categories' item counts.
    int64_t totalNumberOfCard() const;
    // The store the section stands for, or null.
    std::shared_ptr<ContextObject> fileContext() const;

    // A new category at the end of the section in the store; null when the
    // store has no database. Not committed.
    std::shared_ptr<CategoryInteractionController> createNewCategoryInContext(
        const std::shared_ptr<ContextObject>& store) const;
    // Deletes the category (with its items, files and search views) when it
    // is in this section; answers whether it was deleted.
    bool deleteCategoryIC(const std::shared_ptr<CategoryInteractionController>& categoryIC) const;
    // Places the category at `from` between its new neighbours at `to` and
    // commits it; NO with the error when the commit failed, NO for a position
    // outside the list.
    bool moveCategoryICFromIndexToIndex(size_t from, size_t to, platform::Error* error = nullptr) const;
    // The category after the given one, else the one before it, else none.
    std::shared_ptr<CategoryInteractionController> closestCategoryFromCategoryIC(
        const CategoryInteractionController& categoryIC) const;

    // ---- Presentation ----
    // "<n> categories,<m> cards" (localised) with categoryICCount and totalNumberOfCard.
    std::string nbCategoryNbItem() const;
    // "<title> (<nbCategoryNbItem>)".
    std::string description() const;
    // "<iconForIcoMoon>  <title>" (two blanks).
    std::string titleWithIcon() const;
    // icon with every ".png" read as "-dark.png".
    std::string darkIcon() const;
    // The local section's picture for the device idiom.
    std::string iconLocal() const;
    // The icon-font text of the section ("icon-desktop", "icon-cog"), else "".
    std::string iconForIcoMoon() const;
    // The byte size of the documents of the section's categories, and its text.
    int64_t fileSize() const;
    std::string localizedTotalSize() const;

    // ---- Place among the visible sections ----
    // This section is the first visible one of its vault (NO when none is visible).
    bool isFirstSection() const;
    // Over the visible sections of the category's vault:
    // the first visible section holding a neighbour of the category; else the smart-view section.
    static std::shared_ptr<SectionCategoryInteractionController> closestSectionContainingCategoryICorFavorite(
        const CategoryInteractionController& categoryIC);
    // The first neighbour of the category over the visible sections; else the favourites view.
    static std::shared_ptr<CategoryInteractionController> closestCategoryFromCategoryICorFavorite(
        const CategoryInteractionController& categoryIC);

    // ---- Collapsed state, remembered per section in the standard defaults ----
    static constexpr const char* kCollapsedKeyFormat = "isSectionCollasped-%@";
    // "isSectionCollasped-<key>".
    std::string collapsedPersistentKey() const;
    // Absent means expanded.
    bool isCollapsed() const;
    void setCollapsed(bool collapsed) const;

    // Sorted by order ascending; zero orders are given an order before the
    // first non-zero one, ties are separated by midpoints (not saved here).
    static CategoryICs sortAndUpdateOrderOfCategoryArray(CategoryICs categories);
    static void removeZeroOrder(const CategoryICs& sorted);

private:
    std::shared_ptr<Vault> vault_;
    std::string sectionKey_;
};

}  // namespace kestrin
