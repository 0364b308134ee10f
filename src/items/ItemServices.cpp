#include "items/ItemServices.h"

#include <cassert>

#include "crypto/DataKeyFactory.h"
#include "items/ItemStatusManager.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

namespace kestrin {

std::shared_ptr<const ItemServices> ItemServices::app() {
    // The one place of the item model that reaches the process's services:
    // the app's vault and the thumbnail queue the screens lock and watch.
    return std::make_shared<const ItemServices>(Vault::app(), ItemStatusManager::sharedInstance());
}

ItemServices::ItemServices(std::shared_ptr<Vault> vault, std::shared_ptr<ItemStatusManager> statusManager)
    : vault_(std::move(vault)),
      statusManager_(statusManager ? std::move(statusManager) : std::make_shared<ItemStatusManager>()),
      stores_(vault_->stores().get()),
      dataKeys_(vault_->dataKeys().get()),
      files_(vault_->files().get()) {
    assert(stores_ && dataKeys_ && files_);
}

}  // namespace kestrin
