#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/SectionCategoryDataSource.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NSIndexPath.h"
#include "ui/browse/DetailViewSection.h"
#include "ui/browse/DisplayMode.h"

namespace kestrin {

class CategoryInteractionController;
class ItemICList;
class ItemSorter;

// The items of one screen cut into named sections: built from a flat list, a
// grouping key and a sort, then asked by index path (section, row) or by flat
// index (position across all sections). A model is made for one refresh and
// changed afterwards only by removal, insertion and reordering. Index paths
// and flat indexes given to it must address existing items (they come from
// the model itself); an index outside answers null instead of failing.
// Main thread only.
class DetailViewSectionModel : public DetailSectionModel {
public:
    using ItemIC = std::shared_ptr<ItemInterationController>;
    using IndexPath = platform::NSIndexPath;

    // Sorted by the sort when given (else in the given order; equal values
    // by title, then identifier), grouped by the key: sections in the order
    // of their first item, "No Login" last.
    static std::shared_ptr<DetailViewSectionModel> modelSectionContentFrom(
        const std::vector<ItemIC>& items, const std::optional<std::string>& groupingKey,
        const std::optional<DisplayModeSort>& sort);
    // The same from a list, whose controllers are made only where a value
    // needs one (see ItemSorter): sections keep the list's entries, and
    // make a row's controller when it is asked for.
    static std::shared_ptr<DetailViewSectionModel> modelSectionContentFromList(
        const ItemICList& items, const std::optional<std::string>& groupingKey,
        const std::optional<DisplayModeSort>& sort);
    // "#" for a title without letter or starting with a digit, else its
    // upper-cased first character; the key's text; "" without key;
    // noLoginString when the key has no value.
    static std::string groupInformationForItemIC(ItemInterationController& item,
                                                 const std::optional<std::string>& groupingKey);
    static std::string noLoginString();
    // The alphabetical section of a title: "#" or its upper-cased first letter.
    static std::string sectionNameForTitle(const std::string& title);
    // The items whose title or fields contain the text; all for an empty text.
    static std::vector<ItemIC> filterWithCurrentSearchingCriteria(const std::vector<ItemIC>& items,
                                                                  const std::optional<std::string>& text);
    static std::shared_ptr<DisplayMode> currentDisplayMode();
    // The category's items filtered by the text, grouped and sorted by the
    // current mode (its Favorites sort in the Favorites view).
    static std::shared_ptr<DetailViewSectionModel> modelSectionForCatICWithSearch(
        const std::shared_ptr<CategoryInteractionController>& category, const std::string& text);

    const std::vector<std::shared_ptr<DetailViewSection>>& sectionList() const { return sectionList_; }
    std::shared_ptr<CategoryInteractionController> associatedCatIc() const override { return associatedCatIc_; }
    void setAssociatedCatIc(std::shared_ptr<CategoryInteractionController> category) {
        associatedCatIc_ = std::move(category);
    }

    size_t sectionCount() const { return sectionList_.size(); }
    size_t itemCount() const;
    std::shared_ptr<DetailViewSection> sectionAtIndex(size_t index) const;
    std::vector<ItemIC> allItemICs() const override;
    ItemIC itemICatIndexPath(const IndexPath& path) const;
    ItemIC itemICatIndex(size_t flatIndex) const;
    std::optional<IndexPath> indexPathForItemIC(const ItemIC& item) const;
    std::optional<IndexPath> indexPathForItemId(const std::string& itemID) const;
    // The flat index of the item at the path.
    size_t tagForIndexPath(const IndexPath& path) const;
    // Nothing when the item is not in the model.
    void removeItemIC(const ItemIC& item);
    void insertItemICAtIndexPath(const ItemIC& item, const IndexPath& path);
    // Moves the item after a drag; with commit, the item takes an order
    // between its new neighbours in the category and is committed quietly.
    // False (with the error) when that commit failed.
    bool reorderFromIndexPathToInCategoryWithCommit(const IndexPath& from, const IndexPath& to,
                                                    const CategoryInteractionController& category, bool commit,
                                                    platform::Error* error = nullptr);

    // Installs this model as the category data source's way to group items.
    static void registerAsDetailSectionBuilder();

private:
    static std::shared_ptr<DetailViewSectionModel> modelFromSorter(ItemSorter& sorter,
                                                                   const std::optional<std::string>& groupingKey,
                                                                   const std::optional<DisplayModeSort>& sort);

    std::vector<std::shared_ptr<DetailViewSection>> sectionList_;
    std::shared_ptr<CategoryInteractionController> associatedCatIc_;
};

}  // namespace kestrin
