#include "items/ItemEncryptionUpgrade.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/SecureBytes.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/ItemReencryption.h"
#include "items/ItemServices.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextUpgradeFlags.h"
#include "store/ITEM.h"

namespace kestrin {

ItemEncryptionUpgrade::ItemEncryptionUpgrade(std::shared_ptr<const ItemServices> services)
    : services_(std::move(services)) {}

void ItemEncryptionUpgrade::install() { StoreStartDelegate::setShared(std::make_shared<ItemEncryptionUpgrade>()); }

void ItemEncryptionUpgrade::storeDidStart(const std::shared_ptr<ContextObject>& store) {
    if (!store || store->name() == ContextManagement::kConfigContextName) return;
    if (!needUpgradeItemEncryptionToVersion3ForContext(*store)) return;
    const std::shared_ptr<const ItemServices> services = ItemServices::orApp(services_);
    // Unlocked: the vault's data keys are in memory.
    if (!services->dataKeys().availableKeys()) {
        // Locked: only a store without items can be marked done now.
        auto items = ContextManagement::itemInContext(*store, nullptr, std::vector<platform::NSSortDescriptor>{});
        if (!items || !items->empty()) return;
    }
    upgradeItemEncryptionToVersion3ForContext(store, services);
}

bool ItemEncryptionUpgrade::needUpgradeItemEncryptionToVersion3ForContext(const ContextObject& store) {
    return ContextUpgradeFlags::needUpgradeForKey(kCryptoV3UpgradeKey, store);
}

bool ItemEncryptionUpgrade::upgradeItemEncryptionToVersion3ForContext(const std::shared_ptr<ContextObject>& store,
                                                                      std::shared_ptr<const ItemServices> services) {
    auto records = ContextManagement::itemInContext(*store, nullptr, std::vector<platform::NSSortDescriptor>{});
    if (!records) return false;
    const ItemICFactory factory(ItemServices::orApp(std::move(services)));
    const DataKeyFactory& dataKeys = factory.services()->dataKeys();
    // Items by device, only where the two forms of its key differ.
    std::map<std::string, std::vector<std::shared_ptr<ItemInterationController>>> byDevice;
    for (const auto& record : *records)
        if (auto item = factory.ItemInterationControllerWithItem(record))
            if (auto device = item->deviceID()) byDevice[*device].push_back(item);
    bool done = true;
    for (const auto& [device, items] : byDevice) {
        auto newForm = anewKeyForDeviceID(device, dataKeys);
        auto oldForm = oldKeyForDeviceID(device, dataKeys);
        if (!newForm || !oldForm) {
            done = false;  // the key is not loaded: the next start tries again
            continue;
        }
        if (*newForm == *oldForm) continue;
        auto outcome = ItemReencryption::reencryptItems(items, *oldForm, *newForm);
        secureZero(newForm->data(), newForm->size());
        secureZero(oldForm->data(), oldForm->size());
        if (!outcome.succeeded()) {
            DDLogError("{} item(s) of {} keep the old key form: {}", outcome.failed.size(), store->name(),
                       outcome.error.localizedDescription());
            done = false;
        }
    }
    if (done && !ContextUpgradeFlags::setUpgradeDoneForKey(kCryptoV3UpgradeKey, *store)) done = false;
    return done;
}

std::optional<ItemEncryptionUpgrade::KeyForm> ItemEncryptionUpgrade::anewKeyForDeviceID(
    const std::string& deviceID, const DataKeyFactory& dataKeys) {
    auto key = dataKeys.getDataKeyForDevice(deviceID);
    if (!key) return std::nullopt;
    KeyForm form{};
    Crypto::formatDataKey(key->span(), form);
    return form;
}

std::optional<ItemEncryptionUpgrade::KeyForm> ItemEncryptionUpgrade::oldKeyForDeviceID(
    const std::string& deviceID, const DataKeyFactory& dataKeys) {
    auto key = dataKeys.getDataKeyForDevice(deviceID);
    if (!key) return std::nullopt;
    KeyForm form{};
    // The text up to its first zero byte, when it fits with its terminating
    // zero into 33 bytes and is UTF-8; otherwise nothing is copied and the
    // form stays zero (items sealed that way do not open with it and are left).
    const auto bytes = key->span();
    const size_t length =
        static_cast<size_t>(std::find(bytes.begin(), bytes.end(), uint8_t{0}) - bytes.begin());
    if (length + 1 <= 33 && DataKeyFactory::isDataConsistent(bytes.first(length)))
        std::copy_n(bytes.begin(), std::min<size_t>(length, form.size()), form.begin());
    return form;
}

}  // namespace kestrin
