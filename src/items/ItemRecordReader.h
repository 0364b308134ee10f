#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/ItemServices.h"

namespace platform {
class NSManagedObjectContext;
}

namespace kestrin {

class ContextObject;
class ITEM;

// Reads values of items that have no controller yet straight from their
// records, as a controller made for the record would answer them (see
// ItemInterationController::order, favoriteOrder, itemID and title), so that
// a list can be sorted without making a controller per item. A record
// without a context, or whose store is not known or not started, holds no
// information, as for its controller. Titles are read only from stores other
// than the configuration's (whose templates are shown translated): an answer
// of none there means the caller reads it through a controller. The stores
// and the loaded keys are looked up once per reader: a reader serves one pass
// over a list. Main thread only, like the records.
class ItemRecordReader {
public:
    // A reader of the records of the vault `services` are of (the app's by default).
    explicit ItemRecordReader(std::shared_ptr<const ItemServices> services = ItemServices::app());

    // The item's order, 0 without information.
    double order(const ITEM& item);
    // The item's order among the favorites, 0 without information.
    double favoriteOrder(const ITEM& item);
    // The item's identifier, none without information.
    std::optional<std::string> itemID(const ITEM& item);
    // Whether itemID() would answer `id`, without copying the identifier.
    bool hasItemID(const ITEM& item, std::string_view id);
    // The item's title as title() answers it ("" while its device's key is
    // not loaded), wrapped; none (unwrapped) for an item of the
    // configuration's store, which this reader does not answer for.
    std::optional<std::optional<std::string>> title(const ITEM& item);

private:
    struct Store {
        std::shared_ptr<platform::NSManagedObjectContext> context;
        bool available = false;
        bool config = false;
    };
    // The store of the record's context, looked up once per context.
    const Store& storeOf(const ITEM& item);
    bool available(const ITEM& item);

    std::shared_ptr<const ItemServices> services_;
    std::vector<Store> stores_;
    std::map<std::string, bool, std::less<>> keyLoaded_;
};

}  // namespace kestrin
