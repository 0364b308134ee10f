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
    // app's vault and queue are still the ones they were made with (held
    // weakly, like the vault: a reset's instances are let go with their last
    // user). The process's composition: the app's vault and thumbnail queue.
    static platform::Mutex mutex;
    static std::weak_ptr<const ItemServices> last KESTRIN_GUARDED_BY(mutex);
    auto vault = Vault::app();
    auto queue = ItemStatusManager::sharedInstance();
    platform::MutexLock lock(mutex);
    if (auto held = last.lock(); held && held->vault() == vault && held->statusManager() == queue) return held;
    auto made = std::make_shared<const ItemServices>(std::move(vault), std::move(queue));
    last = made;
    return made;
}

std::shared_ptr<const ItemServices> ItemServices::orApp(std::shared_ptr<const ItemServices> services) {
    return services ? std::move(services) : app();
}

ItemServices::ItemServices(std::shared_ptr<Vault> vault, std::shared_ptr<ItemStatusManager> statusManager)
    : vault_(std::move(vault)),
      statusManager_(std::move(statusManager)),
      stores_(vault_->stores().get()),
      dataKeys_(vault_->dataKeys().get()),
      files_(vault_->files().get()) {
    assert(statusManager_ && stores_ && dataKeys_ && files_);
}

ItemServices::ItemServices(std::shared_ptr<Vault> vault)
    : ItemServices(std::move(vault), std::make_shared<ItemStatusManager>()) {}

}  // namespace kestrin
