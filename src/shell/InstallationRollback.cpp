/*
 * Records which accounts, default sync store and connected store existed, and later takes back a
 * store that a failed installation left behind. The object must be created before the installation
 * changes any of these, since undo decides by comparing with that record. Depending on the match,
 * undo leaves the store alone, unlinks it or removes it with its data.
 */
#include "shell/InstallationRollback.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/RemoteContextKind.h"
#include "store/Vault.h"

namespace kestrin {

InstallationRollback::InstallationRollback(const RemoteContextKind& kind)
    : registeredAccountIDs_(kind.registeredAccountIDs()),
      defaultSyncStore_(Vault::app()->stores()->defaultSynchronizationContext()) {
    platform::assertMainQueue();
    // A linked store without a connection is not recorded, so undo does not spare it by name.
    if (auto linked = kind.availableContext(); linked && linked->isConnectedToRemoteServer())
        linkedStoreName_ = linked->name();
}

void InstallationRollback::undo(const std::shared_ptr<ContextObject>& store, std::function<void()> done) const {
    platform::assertMainQueue();
    // The store that was connected before is not the installation's to undo. `done` then runs at
    // once, before undo returns.
    if (!store || store->name() == linkedStoreName_) {
        if (done) done();
        return;
    }
    const std::string name = store->name();
    // Nothing of the activation is kept as the default either: the store of
    // before gets it back when it is still open.
    auto restore = [name, previous = defaultSyncStore_, done = std::move(done)](bool undone) {
        // A failed undo is only logged; the default store is still put back and `done` still runs.
        if (!undone) DDLogError("the failed installation of {} could not be undone", name);
        auto before = previous.lock();
        // The name must lead to the very same object: a store closed and opened again under its
        // old name is not made the default here.
        if (before && ContextManagement::sharedInstance()->availableContextWithName(before->name()) == before)
            ContextManagement::setDefaultSyncContext(before);
        if (done) done();
    };
    const auto& accountID = store->accountID();
    // A store without an account ID counts as not registered before and is therefore removed.
    const bool registeredBefore =
        accountID && std::find(registeredAccountIDs_.begin(), registeredAccountIDs_.end(), *accountID) !=
                          registeredAccountIDs_.end();
    // An account known beforehand only loses its link, because removing the store would also
    // delete its data from the device.
    if (registeredBefore) {
        DDLogInfo("the failed installation unlinks {} again; its data stays on the device", name);
        store->disconnectToRemoveServerWithCompletion(std::move(restore));
    } else {
        DDLogInfo("the failed installation removes {}", name);
        store->removeAllContextFilesDataWithCompletion(std::move(restore));
    }
}

}  // namespace kestrin
