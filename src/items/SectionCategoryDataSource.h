#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "store/Vault.h"

namespace kestrin {

class CategoryInteractionController;
class CurrentCategoryManager;
class ItemInterationController;
class SectionCategoryInteractionController;

// The item sections of one category as the browsing screens group them: the
// category they were made for and its items, section after section.
class DetailSectionModel {
public:
    virtual ~DetailSectionModel() = default;
    virtual std::shared_ptr<CategoryInteractionController> associatedCatIc() const = 0;
    virtual std::vector<std::shared_ptr<ItemInterationController>> allItemICs() const = 0;
};

// The visible sections of the category list with a snapshot of their
// categories: index-path access for table and collection screens, moves of a
// category within its section or into another section's store, navigation
// to the next or previous category, and the item sections of every shown
// category. The snapshot stays as it is until the owner reloads it (the data
// source reloads itself after its own deletions and moves). The sections are
// those of the vault of the current category manager it was made with, which
// it reads and sets the current category and section through. Main thread.
class SectionCategoryDataSource : public std::enable_shared_from_this<SectionCategoryDataSource> {
public:
    using IndexPath = platform::NSIndexPath;
    using SectionICs = std::vector<std::shared_ptr<SectionCategoryInteractionController>>;
    using CategoryICs = std::vector<std::shared_ptr<CategoryInteractionController>>;
    using Completion = std::function<void()>;
    // Builds the item sections of one category for the given search text.
    using DetailSectionBuilder = std::function<std::shared_ptr<DetailSectionModel>(
        const std::shared_ptr<CategoryInteractionController>& categoryIC, const std::string& search)>;

    // The position answered for a section or category that is not there.
    static constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();
    // The user's order of the sections.
    static constexpr const char* kSectionCatOrderKey = "SectionCatOrder";
    // The developer setting that would show the configuration store.
    static constexpr const char* kDesignModeActivatedKey = "DesignModeActivated";

    // A loaded data source with, respectively without, the smart-view section.
    static std::shared_ptr<SectionCategoryDataSource> SectionCategoryDataSourceWithSmartViews(
        std::shared_ptr<CurrentCategoryManager> current);
    static std::shared_ptr<SectionCategoryDataSource> SectionCategoryDataSourceWithNoSmartViews(
        std::shared_ptr<CurrentCategoryManager> current);
    // The sections of a new data source with, respectively without, smart views.
    static SectionICs DEPRECATED_visbleSections(const std::shared_ptr<Vault>& vault = Vault::app());
    static SectionICs DEPRECATED_visibleSectionsWithNoSearchView(const std::shared_ptr<Vault>& vault = Vault::app());

    // The browsing screens install how a category's items are grouped; by
    // default a category is one section of its items in list order.
    static void setDetailSectionBuilder(DetailSectionBuilder builder);

    // `current` is never null.
    SectionCategoryDataSource(bool smartViews, std::shared_ptr<CurrentCategoryManager> current);

    // ---- Properties ----
    bool smartViews() const { return smartViews_; }
    void setSmartViews(bool value) { smartViews_ = value; }
    // Kept for the owner; never read here.
    const std::shared_ptr<CategoryInteractionController>& currentCategory() const { return currentCategory_; }
    void setCurrentCategory(std::shared_ptr<CategoryInteractionController> category) {
        currentCategory_ = std::move(category);
    }
    const SectionICs& sectionList() const { return sectionList_; }
    void setSectionList(SectionICs list) { sectionList_ = std::move(list); }
    // Section key -> snapshot of the section's categories (no entry for a section that lists none).
    const std::map<std::string, CategoryICs>& categoryListBySection() const { return categoryListBySection_; }
    void setCategoryListBySection(std::map<std::string, CategoryICs> list) {
        categoryListBySection_ = std::move(list);
    }

    // ---- Loading ----
    void reloadModelData();
    // Rebuilds the sections and the snapshot; drops the item sections.
    void reloadModelDataWithSmartViews(bool smartViews);

    // ---- Sections ----
    const SectionICs& sectionICs() const { return sectionList_; }
    // "CatSectionConfigDB", "CatSectionLocalName", "CatSectionFakeName", "CatSectionSearchViews".
    static std::vector<std::string> defaultSection();
    static std::vector<std::string> fullSectionList() { return defaultSection(); }
    // The keys shown in the current vault state, in the given order: the
    // local section outside the decoy state, the decoy section in it, the
    // smart-view section always.
    static std::vector<std::string> filterVisibleSection(const std::vector<std::string>& keys,
                                                         const Vault& vault = *Vault::app());
    static SectionICs visibleSections(const std::shared_ptr<Vault>& vault);
    static SectionICs visibleSectionsWithNoSearchView(const std::shared_ptr<Vault>& vault);
    // Null for an index outside the list.
    std::shared_ptr<SectionCategoryInteractionController> sectionCategoryIcForSection(int64_t index) const;
    std::shared_ptr<SectionCategoryInteractionController> sectionICAtIndexPath(const IndexPath& path) const;
    // The snapshot of the section at the index; an index past the last section means section 0.
    CategoryICs categoryICsForSectionIndex(int64_t index) const;
    // Null for a row outside the snapshot.
    std::shared_ptr<CategoryInteractionController> categoryICAtIndexPath(const IndexPath& path) const;
    // The position of the first equal key; -1 when absent.
    static int64_t indexOfSectionNameInArray(const std::string& key, const std::vector<std::string>& keys);
    // The position of the section with the same key; kNotFound when absent.
    int64_t indexForSection(const SectionCategoryInteractionController& section) const;

    // ---- Current category and navigation ----
    // Makes the category at the path current in its section.
    void setCurrentItemAtIndexPath(const IndexPath& path) const;
    // Where the current category (else the last opened one) is in the snapshot.
    std::optional<IndexPath> currentIndexPath() const;
    // The category after (forward) or before the current one, across sections.
    std::optional<IndexPath> nextAvailableIndex(bool forward) const;
    // The category to show once the one at the path goes away.
    std::shared_ptr<CategoryInteractionController> closestCategoryICFromIndex(const IndexPath& path) const;

    // ---- Changes ----
    // Deletes the category at the path (items, files, search views) and reloads.
    bool deleteCategoryICAtIndexPath(const IndexPath& path);
    // After 0.01 s on the main queue (at once for a data source that no
    // shared pointer holds): within a section, places the category
    // between its new neighbours; across sections, moves it with its items
    // into the destination section's store, placed at the destination row.
    // Reloads, then calls the completion when given.
    void moveCategoryAtIndexPathToIndexPath(const IndexPath& from, const IndexPath& to, Completion completion);
    // Moves the category at `from` with its items into the store of the
    // section at `to` and places it at the destination row; the completion
    // (required) is called once, also when nothing could be moved.
    void moveCategoryFromSectionToSection(const IndexPath& from, const IndexPath& to, const Completion& completion);
    // Stores the full section list with `moved` put at the place of `target`
    // under "SectionCatOrder"; NO and nothing stored when a key is not in the list.
    static bool changeOrderFromSectionToSection(const std::string& moved, const std::string& target);
    // The stored section order; the default order is stored when there is none.
    static std::vector<std::string> getSectionListOrder();
    // The keys with the missing default keys appended and unknown keys removed.
    static std::vector<std::string> upgradeCurrentSectionListFromArray(const std::vector<std::string>& keys);

    // ---- Item sections of every shown category ----
    // Built on first use after a reload, then reused.
    const std::vector<std::shared_ptr<DetailSectionModel>>& detailSections();
    std::shared_ptr<DetailSectionModel> detailViewSectionIcAtSection(int64_t index);
    std::shared_ptr<ItemInterationController> itemIcAtIndex(const IndexPath& path);
    // The next (ascending) or previous item across the item sections; none past the ends.
    std::optional<IndexPath> nextIndexAfterAscending(const IndexPath& path, bool ascending);
    // Position of the current category's / the identifier's item section; kNotFound when absent.
    int64_t currentCategorySection();
    int64_t sectionForCatId(const std::string& identifier);
    // The category of that identifier among the item sections; else, with
    // the flag, the first item section's category.
    std::shared_ptr<CategoryInteractionController> catWithIDWithDefaultCategory(const std::string& identifier,
                                                                              bool withDefault);
    // Every (row, section) whose item has the identifier, in section and row order.
    std::vector<IndexPath> indexPathsForItemID(const std::string& identifier);

private:
    std::shared_ptr<CurrentCategoryManager> current_;
    std::shared_ptr<Vault> vault_;
    bool smartViews_;
    std::shared_ptr<CategoryInteractionController> currentCategory_;
    SectionICs sectionList_;
    std::map<std::string, CategoryICs> categoryListBySection_;
    std::optional<std::vector<std::shared_ptr<DetailSectionModel>>> cacheFullList_;
};

}  // namespace kestrin
