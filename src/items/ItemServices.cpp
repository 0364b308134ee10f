#include "items/ItemServices.h"

#include <cassert>

#include "crypto/DataKeyFactory.h"
#include "items/ItemStatusManager.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

namespace kestrin {

std::shared_ptr<const ItemServices> ItemServices::app() {
    // The last services made are answered again while they are held and the
    // app's vault is still the one they were made on (held weakly, like the
    // vault: a reset's instances are let go with their last user).
    static platform::Mutex mutex;
    static std::weak_ptr<const ItemServices> last KESTRIN_GUARDED_BY(mutex);
    auto vault = Vault::app();
    platform::MutexLock lock(mutex);
    if (auto held = last.lock(); held && held->vault() == vault) return held;
    auto made = std::make_shared<const ItemServices>(std::move(vault), ProcessQueue{});
    last = made;
    return made;
}

std::shared_ptr<const ItemServices> ItemServices::orApp(std::shared_ptr<const ItemServices> services) {
    return services ? std::move(services) : app();
}

ItemServices::ItemServices(std::shared_ptr<Vault> vault, ProcessQueue)
    : vault_(std::move(vault)),
      stores_(vault_->stores().get()),
      dataKeys_(vault_->dataKeys().get()),
      files_(vault_->files().get()) {
    assert(stores_ && dataKeys_ && files_);
}

ItemServices::ItemServices(std::shared_ptr<Vault> vault) : ItemServices(std::move(vault), ProcessQueue{}) {
    ownStatusManager_ = std::make_shared<ItemStatusManager>();
}

std::shared_ptr<ItemStatusManager> ItemServices::statusManager() const {
    // The process's queue is looked up, never held: the controllers waiting
    // in it hold these services, and would otherwise keep it (and
    // themselves) alive after a reset.
    return ownStatusManager_ ? ownStatusManager_ : ItemStatusManager::sharedInstance();
}

}  // namespace kestrin
