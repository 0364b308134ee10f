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
    // The app's: the services of Vault::app() with the process's thumbnail
    // queue (the screens lock and watch that one). The last made are
    // answered again while the app's vault and queue are the same; a test
    // that resets the shared instances gets new ones at the next call. A
    // caller that makes many controllers asks once and hands the answer down.
    static std::shared_ptr<const ItemServices> app();
    // `services`, or app() when null.
    static std::shared_ptr<const ItemServices> orApp(std::shared_ptr<const ItemServices> services);

    // The services of `vault` (not null), with a thumbnail queue of their own.
    // That queue holds the controllers waiting in it, which hold these
    // services: it lets them go when they are drawn or it is reset.
    explicit ItemServices(std::shared_ptr<Vault> vault);
    // The services of `vault` with `statusManager` as their thumbnail queue
    // (neither null).
    ItemServices(std::shared_ptr<Vault> vault, std::shared_ptr<ItemStatusManager> statusManager);
    ItemServices(const ItemServices&) = delete;
    ItemServices& operator=(const ItemServices&) = delete;

    const std::shared_ptr<Vault>& vault() const { return vault_; }
    ContextManagement& stores() const { return *stores_; }
    DataKeyFactory& dataKeys() const { return *dataKeys_; }
    EncFileManagement& files() const { return *files_; }
    // The thumbnail queue of the vault's items.
    const std::shared_ptr<ItemStatusManager>& statusManager() const { return statusManager_; }

private:
    std::shared_ptr<Vault> vault_;
    // It holds the controllers waiting in it, which hold these services: the
    // queue lets them go when they are drawn or it is reset.
    std::shared_ptr<ItemStatusManager> statusManager_;
    // The vault's services, which it holds as long as it lives.
    ContextManagement* stores_;
    DataKeyFactory* dataKeys_;
    EncFileManagement* files_;
};

}  // namespace kestrin
