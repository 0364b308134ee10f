#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/browse/DisplayMode.h"

namespace kestrin {

class ItemInterationController;

// Puts the items of one screen in the order of a display mode's sort. Items
// whose sort values are equal (two logins saved within the same second, two
// notes of the same size) follow by title, case-folded, then by identifier,
// so the order shown never depends on the order the store handed them over.
// Every value and title is read at most once (titles are decrypted on
// reading), and the titles read are kept for the sections cut afterwards.
// Main thread only.
class ItemSorter {
public:
    using ItemIC = std::shared_ptr<ItemInterationController>;

    // Null entries are left out.
    explicit ItemSorter(const std::vector<ItemIC>& items);

    void sortBy(const DisplayModeSort& sort);
    size_t count() const { return entries_.size(); }
    const ItemIC& itemAt(size_t index) const { return entries_[order_[index]].item; }
    // The title of the item now at `index` ("" for none), read once.
    const std::string& titleAt(size_t index);
    std::vector<ItemIC> items() const;

private:
    // What is read of an item only when asked for: most sorts need no title.
    struct Texts {
        std::optional<std::string> title;
        std::optional<std::string> foldedTitle;
        std::optional<std::string> identifier;
    };
    struct Entry {
        ItemIC item;
        std::unique_ptr<Texts> texts;
    };
    static Texts& textsOf(Entry& entry);
    static const std::string& titleOf(Entry& entry);
    static const std::string& foldedTitleOf(Entry& entry);
    static const std::string& identifierOf(Entry& entry);
    // Orders two entries whose sort values are equal; -1, 0 or 1.
    static int compareTies(Entry& a, Entry& b);

    // The entries stay where they were given; order_ holds their places in
    // the sorted order.
    std::vector<Entry> entries_;
    std::vector<size_t> order_;
};

}  // namespace kestrin
