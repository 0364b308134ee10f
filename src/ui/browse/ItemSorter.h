#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/ItemICList.h"
#include "items/ItemRecordReader.h"
#include "ui/browse/DisplayMode.h"
#include "ui/browse/ItemKeyValue.h"

namespace kestrin {

class ItemInterationController;

// Puts the items of one screen in the order of a display mode's sort. Items
// whose sort values are equal (two logins saved within the same second, two
// notes of the same size) follow by title, case-folded, then by identifier,
// so the order shown never depends on the order the store handed them over.
// Every value and title is read at most once (titles are decrypted on
// reading), and the titles read are kept for the sections cut afterwards.
// Given a list, an item without a controller has its order, favorite order,
// title and identifier read from its record (ItemRecordReader); every other
// value, and a title the record alone cannot give, through its controller,
// made then and kept by the list. Main thread only.
class ItemSorter {
public:
    using ItemIC = std::shared_ptr<ItemInterationController>;

    // Null entries are left out.
    explicit ItemSorter(const std::vector<ItemIC>& items);
    // Entries without a controller nor a record are left out. The list's
    // records and controllers are shared, not copied.
    explicit ItemSorter(const ItemICList& items);

    void sortBy(const DisplayModeSort& sort);
    // Whether the values of the key are read from the records of items
    // without a controller; the others are read through every item's
    // controller, all made at once (makeControllers) before they are read.
    static bool readsRecords(const std::string& key);
    void makeControllers() const;
    size_t count() const { return entries_.size(); }
    // The controller of the item now at `index`, made now if it is not yet.
    const ItemIC& itemAt(size_t index) const { return list_[entries_[order_[index]].place]; }
    // The title of the item now at `index` ("" for none), read once.
    const std::string& titleAt(size_t index);
    std::vector<ItemIC> items() const;
    // The given list's entries at the sorted indexes `indexes` (each < count()), in that order.
    ItemICList pick(const std::vector<uint32_t>& indexes) const;

private:
    // What is read of an item only when asked for: most sorts need no title.
    struct Texts {
        std::optional<std::string> title;
        std::optional<std::string> foldedTitle;
        std::optional<std::string> identifier;
    };
    struct Entry {
        size_t place;  // in list_
        std::unique_ptr<Texts> texts;
    };
    static Texts& textsOf(Entry& entry);
    const std::string& titleOf(Entry& entry);
    const std::string& foldedTitleOf(Entry& entry);
    const std::string& identifierOf(Entry& entry);
    // Orders two entries whose sort values are equal; -1, 0 or 1.
    int compareTies(Entry& a, Entry& b);
    // The entry's value for the sort key.
    ItemKeyValue::Value valueOf(Entry& entry, const std::string& key);

    ItemICList list_;
    ItemRecordReader records_;
    // The entries stay where they were given; order_ holds their places in
    // the sorted order.
    std::vector<Entry> entries_;
    std::vector<size_t> order_;
};

}  // namespace kestrin
