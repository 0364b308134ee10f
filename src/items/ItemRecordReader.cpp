/*
 * Reads single fields of item records and gives neutral values, such as zero or no ID, when the
 * record's store is not available. What is learned about a store is kept per context in stores_,
 * and whether a device's key is loaded is kept in keyLoaded_, so going through many records
 * repeats neither lookup. A reader therefore goes on using the answers it first got, even if a
 * store starts or a key loads later.
 */
#include "items/ItemRecordReader.h"

#include <algorithm>

#include "crypto/DataKeyFactory.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"

namespace kestrin {

ItemRecordReader::ItemRecordReader(std::shared_ptr<const ItemServices> services) : services_(std::move(services)) {}

// A context seen for the first time is recorded even when no store is found for it; its entry then
// keeps the defaults of Store. Callers read one field at once and do not hold on to the reference.
const ItemRecordReader::Store& ItemRecordReader::storeOf(const ITEM& item) {
    auto context = item.managedObjectContext();
    auto known = std::find_if(stores_.begin(), stores_.end(), [&](const Store& s) { return s.context == context; });
    if (known != stores_.end()) return *known;
    Store store;
    if (context) {
        const ContextManagement& management = services_->stores();
        if (const auto object = management.contextForManagedObjectContext(context)) {
            store.available = management.isStartedForType(*object);
            store.config = object->name() == ContextManagement::kConfigContextName;
        }
    }
    // Moved only now, because the lookup above still needs the context.
    store.context = std::move(context);
    stores_.push_back(std::move(store));
    return stores_.back();
}

// A record without a context is answered without adding an entry to stores_.
bool ItemRecordReader::available(const ITEM& item) { return item.hasManagedObjectContext() && storeOf(item).available; }

double ItemRecordReader::order(const ITEM& item) { return available(item) ? item.ORDER().value_or(0.0) : 0.0; }

double ItemRecordReader::favoriteOrder(const ITEM& item) {
    return available(item) ? item.FAV_ORDER().value_or(0.0) : 0.0;
}

std::optional<std::string> ItemRecordReader::itemID(const ITEM& item) {
    return available(item) ? item.ITEM_ID() : std::nullopt;
}

bool ItemRecordReader::hasItemID(const ITEM& item, std::string_view id) {
    if (!available(item)) return false;
    const auto stored = item.ITEM_IDInPlace();
    return stored && *stored == id;
}

// An empty outer value marks a template store record, whose title is not read here. An empty inner
// value means the store is unavailable.
std::optional<std::optional<std::string>> ItemRecordReader::title(const ITEM& item) {
    if (!available(item)) return std::optional<std::string>();
    if (storeOf(item).config) return std::nullopt;
    const auto device = item.ENCRYPT_DEVICEInPlace();
    if (device) {
        auto known = keyLoaded_.find(*device);
        // The first record of a device asks for its key and later ones reuse the answer. Without
        // the key the title is an empty string and nothing is decrypted; a record naming no device
        // skips this check.
        if (known == keyLoaded_.end())
            known = keyLoaded_
                        .emplace(std::string(*device),
                                 services_->dataKeys().hasDataKeyForDevice(std::string(*device)))
                        .first;
        if (!known->second) return std::optional<std::string>(std::string());
    }
    return std::optional<std::string>(
        services_->files().decryptBytesWithDeviceRef(item.ENC_ITEM_NAMEInPlace(), device));
}

}  // namespace kestrin
