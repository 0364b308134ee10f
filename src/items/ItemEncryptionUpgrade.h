#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "store/StoreStartDelegate.h"

namespace kestrin {

class ContextObject;
class DataKeyFactory;
class ItemServices;

// Items written by earlier versions were sealed with their data key formed
// the old way (the key read as a zero-terminated text into 33 bytes); the
// current cipher forms it with formatDataKey. Where the two forms differ, the
// store's items are moved from the old form to the new one when the store
// starts, as long as its information file marks the upgrade pending
// ("CryptoV3Upgrade" NO). The mark turns YES only once every item moved, so
// a run that failed for some item is repeated at the next start; a repeated
// run leaves items already moved alone.
class ItemEncryptionUpgrade : public StoreStartDelegate {
public:
    static constexpr const char* kCryptoV3UpgradeKey = "CryptoV3Upgrade";

    // An upgrade of the items of the vault `services` are of; without, of
    // the app's vault as it is at each store start.
    explicit ItemEncryptionUpgrade(std::shared_ptr<const ItemServices> services = nullptr);

    // Makes every store start run the upgrade (of the app's vault). Called at start-up.
    static void install();

    // Runs the upgrade for a user store when it is pending, the vault is
    // unlocked or the store has no item.
    void storeDidStart(const std::shared_ptr<ContextObject>& store) override;

    // The upgrade is pending: the flag is present and NO.
    static bool needUpgradeItemEncryptionToVersion3ForContext(const ContextObject& store);
    // Moves the items whose two key forms differ (with the keys of the
    // vault `services` are of, the app's when null); marks the upgrade done
    // when none failed. Answers whether it is done.
    static bool upgradeItemEncryptionToVersion3ForContext(const std::shared_ptr<ContextObject>& store,
                                                          std::shared_ptr<const ItemServices> services = nullptr);

    using KeyForm = std::array<uint8_t, 32>;
    // The two forms of the data key of a device in `dataKeys`; none when it is not loaded.
    static std::optional<KeyForm> anewKeyForDeviceID(const std::string& deviceID, const DataKeyFactory& dataKeys);
    static std::optional<KeyForm> oldKeyForDeviceID(const std::string& deviceID, const DataKeyFactory& dataKeys);

private:
    std::shared_ptr<const ItemServices> services_;
};

}  // namespace kestrin
