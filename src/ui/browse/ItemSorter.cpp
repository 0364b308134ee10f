#include "ui/browse/ItemSorter.h"

#include <algorithm>
#include <numeric>

#include "items/ItemInterationController.h"
#include "platform/foundation/TextFolding.h"
#include "ui/browse/ItemKeyValue.h"

namespace kestrin {

ItemSorter::ItemSorter(const std::vector<ItemIC>& items) {
    entries_.reserve(items.size());
    for (const auto& item : items) {
        if (item) entries_.push_back(Entry{item, std::nullopt, std::nullopt, std::nullopt});
    }
}

const std::string& ItemSorter::titleOf(Entry& entry) {
    if (!entry.title) entry.title = entry.item->title().value_or("");
    return *entry.title;
}

const std::string& ItemSorter::foldedTitleOf(Entry& entry) {
    if (!entry.foldedTitle) entry.foldedTitle = platform::TextFolding::fold(titleOf(entry), platform::TextFolding::Case);
    return *entry.foldedTitle;
}

const std::string& ItemSorter::identifierOf(Entry& entry) {
    if (!entry.identifier) entry.identifier = entry.item->itemID().value_or("");
    return *entry.identifier;
}

int ItemSorter::compareTies(Entry& a, Entry& b) {
    if (int r = foldedTitleOf(a).compare(foldedTitleOf(b)); r != 0) return r < 0 ? -1 : 1;
    if (int r = titleOf(a).compare(titleOf(b)); r != 0) return r < 0 ? -1 : 1;
    const int r = identifierOf(a).compare(identifierOf(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void ItemSorter::sortBy(const DisplayModeSort& sort) {
    // Each item's value is read once, before the comparisons.
    std::vector<ItemKeyValue::Value> keys;
    keys.reserve(entries_.size());
    for (auto& entry : entries_) {
        if (sort.key == "title") {
            keys.emplace_back(sort.caseInsensitive ? foldedTitleOf(entry) : titleOf(entry));
            continue;
        }
        auto value = ItemKeyValue::valueForKey(*entry.item, sort.key);
        if (sort.caseInsensitive) {
            if (auto* s = std::get_if<std::string>(&value)) value = platform::TextFolding::fold(*s, platform::TextFolding::Case);
        }
        keys.push_back(std::move(value));
    }
    std::vector<size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (a == b) return false;
        const int r = ItemKeyValue::compare(keys[a], keys[b], false);
        if (r != 0) return sort.ascending ? r < 0 : r > 0;
        // Ties read alphabetically whichever way the sort runs.
        return compareTies(entries_[a], entries_[b]) < 0;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (size_t i : order) sorted.push_back(std::move(entries_[i]));
    entries_ = std::move(sorted);
}

const std::string& ItemSorter::titleAt(size_t index) { return titleOf(entries_[index]); }

std::vector<ItemSorter::ItemIC> ItemSorter::items() const {
    std::vector<ItemIC> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.item);
    return out;
}

}  // namespace kestrin
