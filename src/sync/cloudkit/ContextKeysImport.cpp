/*
 * Tries a passcode on the key records of a synchronised store and tells through the completion
 * whether it opened something. With a vault key at hand, Keys does the import under that key; with
 * none, the records are only tested and nothing is kept. Each path answers exactly once, before
 * the call returns.
 */
#include "sync/cloudkit/ContextKeysImport.h"

#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/ContextKey+FileRepresentation.h"
#include "store/ContextObject+Keys.h"

namespace kestrin {

namespace {

// Whether any record of the store opens with the passcode; the recovered keys are wiped at once.
bool anyRecordOpens(const ContextObject& store, const std::string& password, const std::string& passwordType) {
    const auto records = Keys::contextKeys(store);
    if (!records) return false;
    // Stops at the first record that opens; the ones after it are not tried.
    for (const auto& record : *records)
        if (FileRepresentation::dataKeyWithPassword(*record, password, passwordType)) return true;
    return false;
}

}  // namespace

ContextKeysImport::ContextKeysImport(VaultMasterKey vaultMasterKey) : vaultMasterKey_(std::move(vaultMasterKey)) {}

void ContextKeysImport::importKeysMatchingPassword(const std::shared_ptr<ContextObject>& store,
                                                   const std::string& password, const std::string& passwordType,
                                                   const std::function<void(bool)>& completion) const {
    platform::assertMainQueue();
    // Holds the completion by reference, so it must not outlive this call; an empty completion is
    // skipped.
    auto done = [&completion](bool imported) {
        if (completion) completion(imported);
    };
    if (!store) {
        DDLogError("no synchronised store to import the keys of another device into");
        return done(false);
    }
    const MasterKeyManagement::Key vaultKey = vaultMasterKey_ ? vaultMasterKey_() : nullptr;
    // A missing provider, a null key and an empty key all count as having no vault.
    if (!vaultKey || vaultKey->empty()) {
        const bool opens = anyRecordOpens(*store, password, passwordType);
        if (!opens) DDLogError("the passcode opened no key record of the synchronised store");
        return done(opens);
    }
    // Starts as false so that an import that never reports counts as failed; the callback has to
    // run before the next lines read the flag.
    bool imported = false;
    Keys::importContextKeysMatchingPassword(store, password, passwordType, vaultKey->span(),
                                            [&imported](bool success, const auto&) { imported = success; });
    if (!imported) DDLogError("no key of another device was imported into the synchronised store");
    done(imported);
}

}  // namespace kestrin
