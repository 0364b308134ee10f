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
    // The app's: the services of Vault::app(), and the process's thumbnail
    // queue as it is at each use (the screens lock and watch that one; a
    // test that resets the shared instances gets new ones at the next call).
    // Made anew at each call: a caller that makes many controllers asks once
    // and hands the answer down.
    static std::shared_ptr<const ItemServices> app();
    // `services`, or app() when null.
    static std::shared_ptr<const ItemServices> orApp(std::shared_ptr<const ItemServices> services);

    // The services of `vault` (not null), with a thumbnail queue of their own.
    // That queue holds the controllers waiting in it, which hold these
    // services: it lets them go when they are drawn or it is reset.
    explicit ItemServices(std::shared_ptr<Vault> vault);
    ItemServices(const ItemServices&) = delete;
    ItemServices& operator=(const ItemServices&) = delete;

    const std::shared_ptr<Vault>& vault() const { return vault_; }
    ContextManagement& stores() const { return *stores_; }
    DataKeyFactory& dataKeys() const { return *dataKeys_; }
    EncFileManagement& files() const { return *files_; }
    // The thumbnail queue of the vault's items.
    std::shared_ptr<ItemStatusManager> statusManager() const;

private:
    // The tag of app()'s constructor: the process's thumbnail queue.
    struct ProcessQueue {};

public:
    ItemServices(std::shared_ptr<Vault> vault, ProcessQueue);

private:
    std::shared_ptr<Vault> vault_;
    // Null for the app's, which use the process's queue.
    std::shared_ptr<ItemStatusManager> ownStatusManager_;
    // The vault's services, which it holds as long as it lives.
    ContextManagement* stores_;
    DataKeyFactory* dataKeys_;
    EncFileManagement* files_;
};

}  // namespace kestrin
