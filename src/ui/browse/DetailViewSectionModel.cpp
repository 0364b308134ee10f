/*
 * Sorts items, cuts them into named sections and answers lookups between items, index paths and
 * flat positions. A build runs from the category's items through the search filter and an
 * ItemSorter to modelFromSorter, which makes the sections; the display mode supplies the grouping
 * key and the sort. The lookups, and the edits used for reordering, then work on the finished
 * section list. Flat positions count rows across the sections in order, so they shift whenever an
 * item is added or removed.
 */
#include "ui/browse/DetailViewSectionModel.h"

#include <algorithm>
#include <map>

#include "items/CategoryInteractionController.h"
#include "items/ItemICList.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeLibrary.h"
#include "platform/foundation/UnicodeText.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/ItemKeyValue.h"
#include "ui/browse/ItemSorter.h"

namespace kestrin {

namespace {

// A digit of any script (ASCII ones known by themselves); beyond ASCII it
// needs the Unicode library and counts as no digit without it.
bool isDigit(char32_t c) {
    if (c < 0x80) return c >= U'0' && c <= U'9';
    const platform::UnicodeLibrary* icu = platform::UnicodeLibrary::shared();
    return icu && icu->u_isdigit(static_cast<UChar32>(c));
}

}  // namespace

std::string DetailViewSectionModel::noLoginString() { return platform::NSLocalizedString("No Login"); }

std::string DetailViewSectionModel::sectionNameForTitle(const std::string& title) {
    // A title starting with a digit shares "#" with the empty title: "24 hours" gives "#", while
    // "apple" and "Apple" both give "A". Punctuation keeps a section of its own.
    if (title.empty()) return "#";
    // The first UTF-16 unit: a character outside the basic plane has no
    // letter of its own there and counts as "#".
    char32_t first = platform::unicode::decodeUTF8(title).front();
    if (first > 0xFFFF) return "#";
    const std::u32string upper = platform::unicode::uppercase(first);
    // Uppercasing returns a string, as one letter may become several, so each character of it is
    // checked and the whole string is the name.
    for (char32_t c : upper) {
        if (isDigit(c)) return "#";
    }
    return platform::unicode::encodeUTF8(upper);
}

std::string DetailViewSectionModel::groupInformationForItemIC(ItemInterationController& item,
                                                              const std::optional<std::string>& groupingKey) {
    // Three cases stay apart: no key gives the unnamed section, a key without a text for this item
    // gives the "No Login" section, and an empty title falls under "#".
    if (!groupingKey) return "";
    if (*groupingKey == "title") return sectionNameForTitle(item.title().value_or(""));
    auto text = ItemKeyValue::textForKey(item, *groupingKey);
    if (!text) return noLoginString();
    return *text;
}

std::shared_ptr<DetailViewSectionModel> DetailViewSectionModel::modelSectionContentFrom(
    const std::vector<ItemIC>& items, const std::optional<std::string>& groupingKey,
    const std::optional<DisplayModeSort>& sort) {
    ItemSorter sorter(items);
    return modelFromSorter(sorter, groupingKey, sort);
}

std::shared_ptr<DetailViewSectionModel> DetailViewSectionModel::modelSectionContentFromList(
    const ItemICList& items, const std::optional<std::string>& groupingKey,
    const std::optional<DisplayModeSort>& sort) {
    ItemSorter sorter(items);
    return modelFromSorter(sorter, groupingKey, sort);
}

std::shared_ptr<DetailViewSectionModel> DetailViewSectionModel::modelFromSorter(
    ItemSorter& sorter, const std::optional<std::string>& groupingKey, const std::optional<DisplayModeSort>& sort) {
    // Sorting has to come before the cutting: sections appear in the order of their first item,
    // and the indexes gathered below refer to the sorted order.
    if (sort) sorter.sortBy(*sort);

    // Each section's items by their index in the sorted order; sections in
    // the order of their first item.
    struct Cut {
        std::string name;
        std::vector<uint32_t> indexes;
    };
    std::vector<Cut> cuts;
    std::map<std::string, size_t> byName;
    const bool byTitle = groupingKey && *groupingKey == "title";
    // Other keys read every item through its controller.
    if (groupingKey && !byTitle) sorter.makeControllers();
    for (size_t i = 0; i < sorter.count(); ++i) {
        // The alphabetical sections reuse the titles the sort has read;
        // without a key every item is of the one unnamed section.
        std::string name;
        if (byTitle) {
            name = sectionNameForTitle(sorter.titleAt(i));
        } else if (groupingKey) {
            name = groupInformationForItemIC(*sorter.itemAt(i), groupingKey);
        }
        // The map holds each name's place in cuts, and cuts.size() is the place a new name would
        // get. Sorted titles "Apple", "Bank", "avocado" give "A" at place 0 with indexes 0 and 2,
        // and "B" at place 1 with index 1. The name has been moved into the map, so it is read
        // back from there.
        auto [found, added] = byName.try_emplace(std::move(name), cuts.size());
        if (added) cuts.push_back({found->first, {}});
        cuts[found->second].indexes.push_back(static_cast<uint32_t>(i));
    }

    auto model = std::make_shared<DetailViewSectionModel>();
    const std::string noLogin = noLoginString();
    std::shared_ptr<DetailViewSection> noLoginSection;
    for (const auto& cut : cuts) {
        auto section = DetailViewSection::sectionWithNameAndItems(cut.name, sorter.pick(cut.indexes));
        // Held back and added after the loop, so that items without a login come last whatever the
        // sort. The name is compared in its localized form, the same one the grouping produced.
        if (cut.name == noLogin) {
            noLoginSection = std::move(section);
        } else {
            model->sectionList_.push_back(std::move(section));
        }
    }
    if (noLoginSection) model->sectionList_.push_back(noLoginSection);
    return model;
}

std::vector<DetailViewSectionModel::ItemIC> DetailViewSectionModel::filterWithCurrentSearchingCriteria(
    const std::vector<ItemIC>& items, const std::optional<std::string>& text) {
    // Without a search text the items pass through untouched; with one, empty entries are dropped
    // along with the items that don't match.
    if (!text || text->empty()) return items;
    std::vector<ItemIC> result;
    for (const auto& item : items) {
        if (item && item->contains(text)) result.push_back(item);
    }
    return result;
}

std::shared_ptr<DisplayMode> DetailViewSectionModel::currentDisplayMode() {
    return DisplayModeFactory::currentDisplayMode();
}

std::shared_ptr<DetailViewSectionModel> DetailViewSectionModel::modelSectionForCatICWithSearch(
    const std::shared_ptr<CategoryInteractionController>& category, const std::string& text) {
    std::vector<ItemIC> items;
    if (category) {
        auto list = category->itemICInCategory();
        items.assign(list.begin(), list.end());
    }
    auto mode = currentDisplayMode();
    // The smart view of type 3 takes the display mode's favorite sort instead of its normal one;
    // the grouping is the same for both. A null category gives a model without sections.
    const bool favorites = category && category->smartViewType() == 3;
    auto model = modelSectionContentFrom(filterWithCurrentSearchingCriteria(items, text), mode->groupingKey(),
                                         favorites ? mode->sortingFavoriteDescriptor() : mode->sortingDescriptor());
    model->setAssociatedCatIc(category);
    return model;
}

void DetailViewSectionModel::registerAsDetailSectionBuilder() {
    // SectionCategoryDataSource gets the builder as a function that returns the base type, so it
    // can ask for sections without naming this class. Register before it needs them.
    SectionCategoryDataSource::setDetailSectionBuilder(
        [](const std::shared_ptr<CategoryInteractionController>& category, const std::string& search) {
            return std::static_pointer_cast<DetailSectionModel>(modelSectionForCatICWithSearch(category, search));
        });
}

size_t DetailViewSectionModel::itemCount() const {
    size_t count = 0;
    for (const auto& section : sectionList_) count += section->itemICs().size();
    return count;
}

std::shared_ptr<DetailViewSection> DetailViewSectionModel::sectionAtIndex(size_t index) const {
    return index < sectionList_.size() ? sectionList_[index] : nullptr;
}

std::vector<DetailViewSectionModel::ItemIC> DetailViewSectionModel::allItemICs() const {
    std::vector<ItemIC> all;
    all.reserve(itemCount());
    // Sections are joined in display order, so an item's place in the result equals its flat index
    // in itemICatIndex.
    for (const auto& section : sectionList_) all.insert(all.end(), section->itemICs().begin(), section->itemICs().end());
    return all;
}

DetailViewSectionModel::ItemIC DetailViewSectionModel::itemICatIndexPath(const IndexPath& path) const {
    auto section = path.section >= 0 ? sectionAtIndex(static_cast<size_t>(path.section)) : nullptr;
    // Any path outside the model gives null, negative numbers included; these are caught before
    // the cast, which would turn them into huge ones.
    if (!section || path.row < 0 || static_cast<size_t>(path.row) >= section->itemICs().size()) return nullptr;
    return section->itemICs()[static_cast<size_t>(path.row)];
}

DetailViewSectionModel::ItemIC DetailViewSectionModel::itemICatIndex(size_t flatIndex) const {
    for (const auto& section : sectionList_) {
        if (flatIndex < section->itemICs().size()) return section->itemICs()[flatIndex];
        // Takes off the rows of each section passed. With sections of 3 and 2 rows, flat index 4
        // becomes 1 and is the second row of the second section.
        flatIndex -= section->itemICs().size();
    }
    return nullptr;
}

std::optional<platform::NSIndexPath> DetailViewSectionModel::indexPathForItemIC(const ItemIC& item) const {
    // rowOfItemIC dereferences its argument, so null has to stop here.
    if (!item) return std::nullopt;
    for (size_t s = 0; s < sectionList_.size(); ++s) {
        if (auto row = sectionList_[s]->rowOfItemIC(item)) return IndexPath::indexPathForRow(long(*row), long(s));
    }
    return std::nullopt;
}

std::optional<platform::NSIndexPath> DetailViewSectionModel::indexPathForItemId(const std::string& itemID) const {
    for (size_t s = 0; s < sectionList_.size(); ++s) {
        if (auto row = sectionList_[s]->rowOfItemID(itemID)) return IndexPath::indexPathForRow(long(*row), long(s));
    }
    return std::nullopt;
}

// The reverse of itemICatIndex: with sections of 3 and 2 rows, section 1 row 1 gives 3 + 1 = 4.
// The row is not checked against its section's size, and a negative one counts as 0.
size_t DetailViewSectionModel::tagForIndexPath(const IndexPath& path) const {
    size_t flat = 0;
    for (long s = 0; s < path.section && static_cast<size_t>(s) < sectionList_.size(); ++s) {
        flat += sectionList_[static_cast<size_t>(s)]->itemICs().size();
    }
    return flat + static_cast<size_t>(std::max(0L, path.row));
}

void DetailViewSectionModel::removeItemIC(const ItemIC& item) {
    auto path = indexPathForItemIC(item);
    if (!path) return;
    // A section left empty stays in the list, so section numbers remain valid; the reorder below
    // needs this when it puts the item back.
    sectionList_[static_cast<size_t>(path->section)]->removeItemIC(item);
}

void DetailViewSectionModel::insertItemICAtIndexPath(const ItemIC& item, const IndexPath& path) {
    auto section = path.section >= 0 ? sectionAtIndex(static_cast<size_t>(path.section)) : nullptr;
    if (!section) return;
    section->insertItemICAtIndex(item, static_cast<size_t>(std::max(0L, path.row)));
}

bool DetailViewSectionModel::reorderFromIndexPathToInCategoryWithCommit(const IndexPath& from, const IndexPath& to,
                                                                        const CategoryInteractionController& category,
                                                                        bool commit, platform::Error* error) {
    if (from == to) return true;
    auto item = itemICatIndexPath(from);
    if (!item) return true;
    // The item leaves before it is inserted, so `to` means its place in the shortened list. Moving
    // A from row 0 to row 2 in A B C D gives B C D, then B C A D.
    removeItemIC(item);
    insertItemICAtIndexPath(item, to);
    // Reordering happens only in one-section modes, so the row is the flat index.
    const size_t target = static_cast<size_t>(std::max(0L, to.row));
    // Read after the move, so these are the new neighbours: in B C A D the target is 2, next is D
    // and previous is C. Null marks an end of the list.
    ItemIC next = target + 1 < itemCount() ? itemICatIndex(target + 1) : nullptr;
    ItemIC previous = target >= 1 ? itemICatIndex(target - 1) : nullptr;
    // Without commit only this model changes; the item keeps its stored order.
    if (!commit) return true;
    item->reorderWithPreviousItemICNextItemInCategoryIC(previous, next, category);
    // The only place `error` is handed on; the returns above leave it untouched.
    return item->commitChangesWithChangeNotification(false, error);
}

}  // namespace kestrin
