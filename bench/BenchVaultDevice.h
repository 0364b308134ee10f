#pragma once

// A fresh simulated device for the item benchmarks: the stores open as at
// launch, the vault unlocked with this device's data key, and the categories
// asked for. Everything is removed when the device is dropped.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDeviceFolder.h"
#include "bench/BenchMemory.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/Vault.h"

namespace kestrin::bench {

class BenchVaultDevice : public BenchDeviceFolder {
public:
    // `name` tags the temporary folder; one empty category per identifier.
    BenchVaultDevice(const std::string& name, const std::vector<std::string>& categoryIDs)
        : BenchDeviceFolder(name + "-") {
        ContextManagement::resetSharedInstance();
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("FourDigitController"),
                                                                    "PASSWORD_TYPE");
        ContextManagement::sharedInstance()->startAllDB();
        local = ContextManagement::sharedInstance()->availableDefaultContext();
        local->loadContextMasterKeyInMemoryWithUserPassword(std::string("2468"));
        auto keys = std::make_shared<DataKeyFactory::KeyMap>();
        keys->emplace(CryptoHelper::getDeviceID(), SecureBytes::fromString("0123456789abcdef0123456789ABCDEF"));
        Vault::app()->dataKeys()->setAvailableKeys(keys);
        for (size_t c = 0; c < categoryIDs.size(); ++c) {
            auto category = std::dynamic_pointer_cast<CATEGORY>(
                local->moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
            category->setcategoryId(categoryIDs[c]);
            category->setORDER(static_cast<double>(c));
        }
        local->moc()->save();
    }
    ~BenchVaultDevice() {
        local.reset();
        ContextManagement::resetSharedInstance();
        Vault::app()->dataKeys()->removeDataKeyFromMemory();
    }
    BenchVaultDevice(const BenchVaultDevice&) = delete;
    BenchVaultDevice& operator=(const BenchVaultDevice&) = delete;

    std::vector<std::shared_ptr<CategoryInteractionController>> categories() const {
        std::vector<std::shared_ptr<CategoryInteractionController>> out;
        for (const auto& record : local->catICs())
            out.push_back(CategoryInteractionController::CategoryInteractionControllerWithCat(record));
        return out;
    }

    // Makes `count` web logins from their template, spread over the
    // categories, each with username, password, address, note and
    // `customFields` custom fields. With `commitEach` each is committed on its
    // own right after it is made; otherwise nothing is committed.
    std::vector<std::shared_ptr<ItemInterationController>> makeWebLogins(int count, int customFields,
                                                                         bool commitEach = false,
                                                                         int* committed = nullptr) const {
        auto next = webLoginSource(count, customFields);
        std::vector<std::shared_ptr<ItemInterationController>> items;
        while (auto item = next()) {
            if (commitEach) {
                const bool ok = item->commitChangesWithChangeNotification(false);
                if (committed) *committed += ok;
                continue;
            }
            items.push_back(item);
        }
        return items;
    }

    // The same web logins made one at a time, each when asked; null after `count`.
    std::function<std::shared_ptr<ItemInterationController>()> webLoginSource(int count, int customFields) const {
        static constexpr const char* kWebLoginTemplate = "607829D8-6B70-45E2-9E25-6C4CFEC31114";
        auto templateIC =
            ItemInterationController::initWithItem(ContextManagement::sharedInstance()->itemInContextWithItemID(
                *ContextManagement::sharedInstance()->availableConfigContext(), kWebLoginTemplate));
        return [templateIC, cats = categories(), count, customFields,
                i = 0]() mutable -> std::shared_ptr<ItemInterationController> {
            for (; i < count; ++i) {
                const std::string n = std::to_string(i);
                auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(
                    cats[static_cast<size_t>(i) % cats.size()], templateIC);
                if (!item) continue;
                item->setTitle("Account " + n);
                item->setValueForFieldName("user" + n + "@example.org", "Username");
                item->setValueForFieldName("pw-" + n + "-Tr0ub4dor&3", "Password");
                item->setValueForFieldName("https://site" + n + ".example.org/login", "Url");
                item->setValueForFieldName("Note of account " + n, "addNote");
                for (int f = 1; f <= customFields; ++f)
                    item->setValueForFieldName("custom value " + std::to_string(f) + " of " + n,
                                               "custom_Field " + std::to_string(f));
                ++i;
                return item;
            }
            return nullptr;
        };
    }

    // Makes and commits `count` web logins one by one (makeWebLogins);
    // answers how many commits succeeded.
    int createWebLogins(int count, int customFields) const {
        int committed = 0;
        makeWebLogins(count, customFields, true, &committed);
        return committed;
    }

    std::shared_ptr<ContextObject> local;
};

// Identifiers "CATEGORY-0" .. "CATEGORY-<count-1>".
inline std::vector<std::string> numberedCategories(int count) {
    std::vector<std::string> ids;
    for (int c = 0; c < count; ++c) ids.push_back("CATEGORY-" + std::to_string(c));
    return ids;
}

}  // namespace kestrin::bench
