/*
 * Tests, sets up, changes and removes the decoy code, keeping three things in step: the key file
 * "fakekeys", the verifier with its type, and the flag that says the decoy safe is on. Set-up and
 * change both deal with the key file first and only then call activateDecoySafeWithPassword, so a
 * refused key file leaves the settings as they were. The removal begins with the decoy store's
 * files and clears the key file and the settings when that has ended. Code and flag are separate:
 * isPasswordGood asks the verifier alone and pays no regard to the flag.
 */
#include "store/PasswordClassFake.h"

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DecoyCodeVerifier.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/FirstKeyFile.h"
#include "store/PasswordClassMain.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

}  // namespace

bool PasswordClassFake::isPasswordGood(const std::optional<std::string>& password,
                                       const std::optional<std::string>& /*passwordType*/) {
    platform::assertMainQueue();
    return DecoyCodeVerifier::matches(password);
}

std::optional<std::string> PasswordClassFake::passwordType() { return getFakeSafePasswordCodeType(); }

bool PasswordClassFake::changePasscode(const PasscodeEntry& entry) {
    platform::assertMainQueue();
    const std::optional<std::string>& newPassword = entry.newPassword;
    const std::optional<std::string>& type = entry.passwordType;
    // With no type in the entry the main type stands in. The same newType then goes into both the
    // key derivation and activateDecoySafeWithPassword, so the stored type is the one the key file
    // was keyed with.
    const std::optional<std::string> newType = type ? type : PasswordTypes::mainPasswordType();
    std::optional<std::string> oldType = getFakeSafePasswordCodeType();
    if (!oldType) oldType = PasswordTypes::mainPasswordType();
    std::optional<SecureBytes> newKey = MasterKeyManagement::generateKeyDataWithPassword(newPassword, newType);
    std::optional<SecureBytes> oldKey = MasterKeyManagement::generateKeyDataWithPassword(entry.currentPassword, oldType);
    // The new key is checked before the file is touched: a code from which no key comes ends here
    // with "fakekeys", the verifier and the type unchanged. A missing old key does not end here
    // but goes on as an empty span.
    if (!newKey) return false;
    // A wrong old code reads no key from "fakekeys": the re-keying refuses
    // and the file stays as it was.
    platform::Error error;
    const bool changed = vault()->dataKeys()->changeDataKeyEncryptionAtPath(
        EncFileManagement::fileAppFakeKeys(), oldKey ? oldKey->span() : std::span<const uint8_t>(), newKey->span(),
        &error);
    if (!changed) {
        DDLogError("The decoy code could not be changed: {}", error.localizedDescription());
        return false;
    }
    activateDecoySafeWithPassword(newPassword, newType);
    return true;
}

bool PasswordClassFake::setUpPasscode(const PasscodeEntry& entry) {
    platform::assertMainQueue();
    const std::optional<std::string>& password = entry.newPassword;
    const std::optional<std::string>& type = entry.passwordType;
    const std::optional<std::string> codeType = type ? type : PasswordTypes::mainPasswordType();
    if (!createFirstKeyFile(*vault()->dataKeys(), EncFileManagement::fileAppFakeKeys(), password, codeType,
                            kDecoySafeContext))
        return false;
    // Reached only once the key file is written. The callback may be given no store, in which case
    // the default categories are skipped; the set-up itself does not wait for a result from it.
    ContextObjectFactory::fileContextFake(*vault()->stores(), [](const std::shared_ptr<ContextObject>& store) {
        if (store) store->initDefaultCategory();
    });
    activateDecoySafeWithPassword(password, codeType);
    return true;
}

std::optional<std::string> PasswordClassFake::getSecurityQuestionWithPreviousQuestion(const std::string&,
                                                                                      const std::string&, int64_t) {
    platform::assertMainQueue();
    return std::nullopt;
}

bool PasswordClassFake::isFakeSafeAvailable() { return defaults()->boolForKey(kFakePasswordAvailableKey); }

void PasswordClassFake::setFakeSafeAvailable(bool available) {
    platform::assertMainQueue();
    defaults()->setBool(available, kFakePasswordAvailableKey);
    defaults()->synchronize();
    EncFileManagement::persistAppPreferences();
}

std::optional<std::string> PasswordClassFake::getFakeSafePasswordCodeType() {
    platform::assertMainQueue();
    return defaults()->stringForKey(kFakePasswordTypeKey);
}

void PasswordClassFake::setFakeSafePasswordCodeType(const std::optional<std::string>& type) {
    platform::assertMainQueue();
    if (type)
        defaults()->setObject(platform::Value(*type), kFakePasswordTypeKey);
    else
        defaults()->removeObjectForKey(kFakePasswordTypeKey);
    defaults()->synchronize();
}

bool PasswordClassFake::hasFakeSafePasswordCode() { return DecoyCodeVerifier::hasCode(); }

void PasswordClassFake::setFakeSafePasswordCode(const std::optional<std::string>& code) {
    platform::assertMainQueue();
    DecoyCodeVerifier::setCode(code);
}

void PasswordClassFake::activateDecoySafeWithPassword(const std::optional<std::string>& code,
                                                      const std::optional<std::string>& type) {
    platform::assertMainQueue();
    setFakeSafePasswordCode(code);
    setFakeSafePasswordCodeType(type);
    // The flag goes on last, when the code and type it announces are already stored.
    setFakeSafeAvailable(true);
}

void PasswordClassFake::removeAssociatedContextWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    std::shared_ptr<ContextObject> store = vault()->stores()->availableFakeContext();
    if (!store) {
        if (completion) completion(false);
        return;
    }
    // The callback captures the vault and a copy of the completion but not this object, so the
    // slot may be gone when it runs; a second PasswordClassFake on the same vault does the
    // clean-up. What `removed` says does not steer that clean-up, it is only handed on to the
    // completion.
    store->removeAllContextFilesDataWithCompletion([completion, owner = vault()](bool removed) {
        owner->files()->removeFileWithErrorManagementAtPath(EncFileManagement::fileAppFakeKeys());
        PasswordClassFake slot(owner);
        slot.setFakeSafePasswordCode(std::nullopt);
        slot.setFakeSafePasswordCodeType(std::nullopt);
        slot.setFakeSafeAvailable(false);
        if (completion) completion(removed);
    });
}

}  // namespace kestrin
