#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/coredata/HighestValueWatches.h"

namespace kestrin {

class ITEM;

// The default items of the configuration store as last looked up by their
// type names, so that making many items in a row does not query the store for
// each one. An answer holds only while the store has seen no write since (its
// stamp: this connection's row changes and other connections' commits); the
// caller gives no stamp while the store's context holds unsaved changes,
// which a lookup would see. Only items found are remembered (a lookup that
// finds none or several is made again). The memo keeps the items it answers
// alive; the caller checks that an answer belongs to the store's context of
// now. Owned by one store; main thread only, like the store.
class DefaultItemMemo {
public:
    using Stamp = platform::HighestValueWatches::Stamp;
    // The type names a default item is looked up by.
    using Names = std::pair<std::optional<std::string>, std::optional<std::string>>;

    // The item the lookup of `names` found at `stamp`; null when the store
    // must be asked (always without a stamp).
    std::shared_ptr<ITEM> find(const Names& names, const std::optional<Stamp>& stamp) const;
    // Remembers the item the lookup of `names` found at `stamp`; answers
    // remembered at another stamp are forgotten, and everything without a
    // stamp or an item.
    void remember(const Names& names, std::shared_ptr<ITEM> item, const std::optional<Stamp>& stamp);

private:
    std::optional<Stamp> stamp_;
    std::map<Names, std::shared_ptr<ITEM>> items_;
};

}  // namespace kestrin
