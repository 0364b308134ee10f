#pragma once

#include <memory>

namespace kestrin {

class ContextManagement;
class DataKeyFactory;
class EncFileManagement;
class ItemStatusManager;
class Vault;

// What the item model works with in one open vault: its stores, its data
// keys, its encrypted values and files, and the thumbnail queue of its items.
// Every controller made for the vault holds the same one (a pointer each, no
// look-up per item); a collaborator of a controller takes the services from
// it. Holds its vault alive; not copyable; main thread, like the controllers.
class ItemServices {
public:
    // The app's: the services of Vault::app() and the process's thumbnail
    // queue, as they are now (a test that resets them gets new ones at the
    // next call). Made anew at each call: a caller that makes many
    // controllers asks once and hands the answer down.
    static std::shared_ptr<const ItemServices> app();

    // The services of `vault` (not null), with `statusManager` as the
    // thumbnail queue; a queue of its own when null.
    explicit ItemServices(std::shared_ptr<Vault> vault, std::shared_ptr<ItemStatusManager> statusManager = nullptr);
    ItemServices(const ItemServices&) = delete;
    ItemServices& operator=(const ItemServices&) = delete;

    const std::shared_ptr<Vault>& vault() const { return vault_; }
    ContextManagement& stores() const { return *stores_; }
    DataKeyFactory& dataKeys() const { return *dataKeys_; }
    EncFileManagement& files() const { return *files_; }
    ItemStatusManager& statusManager() const { return *statusManager_; }
    const std::shared_ptr<ItemStatusManager>& sharedStatusManager() const { return statusManager_; }

private:
    std::shared_ptr<Vault> vault_;
    std::shared_ptr<ItemStatusManager> statusManager_;
    // The vault's services, which it holds as long as it lives.
    ContextManagement* stores_;
    DataKeyFactory* dataKeys_;
    EncFileManagement* files_;
};

}  // namespace kestrin
