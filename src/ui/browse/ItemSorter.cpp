/*
 * Sorts a list of items while reading as much as it can from their stored records, so that
 * controllers are made only where they are needed. The list itself is never rearranged: entries_
 * names the places that hold an item, and order_ is a permutation of indexes into entries_.
 * sortBy() replaces that permutation, and titleAt(), items() and pick() translate a sorted
 * position back through it. Texts used for comparing are cached per entry, so later sorts reuse
 * them.
 */
#include "ui/browse/ItemSorter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "items/ItemInterationController.h"
#include "platform/foundation/TextFolding.h"
#include "store/ITEM.h"
#include "ui/browse/ItemKeyValue.h"

namespace kestrin {

ItemSorter::ItemSorter(const std::vector<ItemIC>& items) {
    std::vector<ItemIC> given;
    given.reserve(items.size());
    for (const auto& item : items) {
        // Null items are dropped before the list is built, so here an entry's index and its place
        // in list_ are the same.
        if (item) given.push_back(item);
    }
    list_ = ItemICList(std::move(given));
    entries_.reserve(list_.size());
    for (size_t place = 0; place < list_.size(); ++place) entries_.push_back(Entry{place, nullptr});
    order_.resize(entries_.size());
    std::iota(order_.begin(), order_.end(), size_t{0});
}

ItemSorter::ItemSorter(const ItemICList& items) : list_(items) {
    entries_.reserve(list_.size());
    for (size_t place = 0; place < list_.size(); ++place) {
        // The list may have gaps, which stay in list_ but get no entry. With three places and the
        // middle one missing, the entries hold places 0 and 2 while order_ is 0, 1. A place
        // without a controller is checked by its record, so none is made for the test.
        const bool present = list_.isMade(place) ? list_.madeAt(place) != nullptr : list_.item(place) != nullptr;
        if (present) entries_.push_back(Entry{place, nullptr});
    }
    order_.resize(entries_.size());
    std::iota(order_.begin(), order_.end(), size_t{0});
}

ItemSorter::Texts& ItemSorter::textsOf(Entry& entry) {
    // Allocated on first use, so entries whose texts are never compared cost one null pointer.
    if (!entry.texts) entry.texts = std::make_unique<Texts>();
    return *entry.texts;
}

const std::string& ItemSorter::titleOf(Entry& entry) {
    Texts& texts = textsOf(entry);
    if (!texts.title) {
        // The outer optional tells whether the record could answer at all, the inner one whether
        // the item has a title. Only without an answer is the controller used; a missing title
        // becomes an empty string.
        std::optional<std::optional<std::string>> read;
        if (!list_.isMade(entry.place)) read = records_.title(*list_.item(entry.place));
        texts.title = (read ? *read : list_[entry.place]->title()).value_or("");
    }
    return *texts.title;
}

const std::string& ItemSorter::foldedTitleOf(Entry& entry) {
    Texts& texts = textsOf(entry);
    if (!texts.foldedTitle) texts.foldedTitle = platform::TextFolding::fold(titleOf(entry), platform::TextFolding::Case);
    return *texts.foldedTitle;
}

const std::string& ItemSorter::identifierOf(Entry& entry) {
    Texts& texts = textsOf(entry);
    if (!texts.identifier) {
        texts.identifier = (list_.isMade(entry.place) ? list_.madeAt(entry.place)->itemID()
                                                       : records_.itemID(*list_.item(entry.place)))
                               .value_or("");
    }
    return *texts.identifier;
}

// Compares by title without case, then by exact title, then by identifier. "apple" and "Apple" are
// equal at the first step, and the second puts "Apple" first because capitals have lower codes.
// The result is 0 only if all three are equal.
int ItemSorter::compareTies(Entry& a, Entry& b) {
    if (int r = foldedTitleOf(a).compare(foldedTitleOf(b)); r != 0) return r < 0 ? -1 : 1;
    if (int r = titleOf(a).compare(titleOf(b)); r != 0) return r < 0 ? -1 : 1;
    const int r = identifierOf(a).compare(identifierOf(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool ItemSorter::readsRecords(const std::string& key) {
    return key == "order" || key == "favoriteOrder" || key == "title";
}

void ItemSorter::makeControllers() const { (void)list_.controllers(); }

ItemKeyValue::Value ItemSorter::valueOf(Entry& entry, const std::string& key) {
    if (!list_.isMade(entry.place)) {
        const ITEM& record = *list_.item(entry.place);
        if (key == "order") return records_.order(record);
        if (key == "favoriteOrder") return records_.favoriteOrder(record);
    }
    return ItemKeyValue::valueForKey(*list_[entry.place], key);
}

void ItemSorter::sortBy(const DisplayModeSort& sort) {
    // Each item's value is read once, before the comparisons.
    std::vector<ItemKeyValue::Value> keys;
    keys.reserve(entries_.size());
    // Other keys need the controllers, so they are requested for the whole list before the loop
    // and not one by one inside it.
    if (!readsRecords(sort.key)) makeControllers();
    for (auto& entry : entries_) {
        if (sort.key == "title") {
            keys.emplace_back(sort.caseInsensitive ? foldedTitleOf(entry) : titleOf(entry));
            continue;
        }
        auto value = valueOf(entry, sort.key);
        if (sort.caseInsensitive) {
            if (auto* s = std::get_if<std::string>(&value)) value = platform::TextFolding::fold(*s, platform::TextFolding::Case);
        }
        keys.push_back(std::move(value));
    }
    // Sorted from the order held, as a sort of the entries themselves would be.
    std::vector<size_t> order = order_;
    const auto keyOrder = [&](size_t a, size_t b) {
        const int r = ItemKeyValue::compare(keys[a], keys[b], false);
        // The direction turns round the key comparison only; compareTies() stays outside it.
        return sort.ascending ? r : -r;
    };
    const auto precedes = [&](size_t a, size_t b) {
        if (a == b) return false;
        if (const int r = keyOrder(a, b); r != 0) return r < 0;
        // Ties read alphabetically whichever way the sort runs.
        return compareTies(entries_[a], entries_[b]) < 0;
    };
    // Items most often come in the order of their values already (the store
    // hands them over sorted by the same key): only runs of equal values are
    // then left to order, by title.
    // (A value that is not a number equals every other: such a list is sorted whole.)
    const bool keysInOrder =
        std::none_of(keys.begin(), keys.end(),
                     [](const ItemKeyValue::Value& key) {
                         const double* number = std::get_if<double>(&key);
                         return number && std::isnan(*number);
                     }) &&
        std::adjacent_find(order.begin(), order.end(), [&](size_t a, size_t b) { return keyOrder(a, b) > 0; }) ==
        order.end();
    if (keysInOrder) {
        for (auto run = order.begin(); run != order.end();) {
            // Finds the last element of the run, and the step below makes it an exclusive end. For
            // the keys 1, 1, 2 the search stops at index 1, so the range 0 to 2 is sorted; the
            // single 2 is skipped.
            auto next = std::adjacent_find(run, order.end(), [&](size_t a, size_t b) { return keyOrder(a, b) != 0; });
            if (next != order.end()) ++next;
            if (next - run > 1) std::sort(run, next, precedes);
            run = next;
        }
    } else {
        std::sort(order.begin(), order.end(), precedes);
    }
    order_ = std::move(order);
}

// The index is a position in the sorted order and must be below the number of entries, as it is
// not checked.
const std::string& ItemSorter::titleAt(size_t index) { return titleOf(entries_[order_[index]]); }

std::vector<ItemSorter::ItemIC> ItemSorter::items() const {
    std::vector<ItemIC> out;
    out.reserve(entries_.size());
    for (size_t place : order_) out.push_back(list_[entries_[place].place]);
    return out;
}

ItemICList ItemSorter::pick(const std::vector<uint32_t>& indexes) const {
    std::vector<uint32_t> places;
    places.reserve(indexes.size());
    // Two steps lead from a sorted position to a place in list_. With order_ 1, 0 and entries at
    // places 0 and 2, index 0 gives entry 1 and so place 2.
    for (uint32_t index : indexes) places.push_back(static_cast<uint32_t>(entries_[order_[index]].place));
    return list_.pick(places);
}

}  // namespace kestrin
