#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

class ItemInterationController;

// Moves items from one data key to another, each item all or nothing: its
// encrypted name, icon address, document name and field values are re-sealed
// in a private context over its store, its icon and documents are re-sealed
// (streamed, never clear on disk) into temporary files beside them, and only
// when every value and file of the item succeeded are the new files put in
// place and the rows saved (the previous files are kept until the rows are
// stored, and put back when that fails). A failure leaves the item as it was,
// readable with the old key. Values the old key does not open to text are
// left as they are and reported; an item none of whose values opens with the
// old key is left untouched (it is already under the new key, or under
// another one), which makes a second run after a partial one safe: it moves
// what is left and never seals a value twice. Main thread, like the records.
class ItemReencryption {
public:
    struct Outcome {
        // Items now under the new key.
        size_t reencrypted = 0;
        // Items with nothing under the old key: nothing was written.
        size_t untouched = 0;
        // Identifiers of the items a failure left under the old key (a retry moves them).
        std::vector<std::string> failed;
        // "<item identifier> <attribute>" of each value left as it is because
        // the old key did not open it (never the value itself).
        std::vector<std::string> leftAsIs;
        // The first failure.
        platform::Error error;
        bool succeeded() const { return failed.empty(); }
    };

    // Items of any stores, handled store by store. Items in creation (never
    // committed) have nothing stored and count as untouched.
    static Outcome reencryptItems(const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                  std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey);

    // The document kinds (icon, document, second document) the item has on
    // disk, read from its record and its files only: nothing is decrypted, so
    // the answer holds whichever key is in memory.
    static std::vector<int> sealedDocumentTypes(ItemInterationController& item);

    // Items whose rows are fetched by one query (all of a store's items are
    // still saved in one transaction).
    static constexpr size_t kItemsPerFetch = 256;
};

}  // namespace kestrin
