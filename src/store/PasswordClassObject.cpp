/*
 * Falls back to the app's vault on first use and keeps it.
 */
#include "store/PasswordClassObject.h"

#include "store/Vault.h"

namespace kestrin {

const std::shared_ptr<Vault>& PasswordClassObject::vault() {
    if (!vault_) vault_ = Vault::app();
    return vault_;
}

}  // namespace kestrin
