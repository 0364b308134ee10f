/*
 * Builds the app's process-wide services and hands out one shared set of them.
 */
#include "store/ProcessServices.h"

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "store/AuthenticationManagement.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

ProcessServices make() {
    // Order matters: the data-key factory comes first because three later services take it, and
    // the master keys must exist before the login state that uses them.
    ProcessServices services;
    services.dataKeys = std::make_shared<DataKeyFactory>();
    services.masterKeys = std::make_shared<MasterKeyManagement>(services.dataKeys);
    services.cipher = std::make_shared<CryptoHelper>();
    services.files = std::make_shared<EncFileManagement>(services.dataKeys);
    services.authentication = std::make_shared<AuthenticationManagement>(services.masterKeys, services.dataKeys);
    return services;
}

}  // namespace

const ProcessServices& ProcessServices::get() {
    // Concurrent first callers wait here until make() returns, so none sees a half-filled set.
    static const ProcessServices services = make();
    return services;
}

}  // namespace kestrin
