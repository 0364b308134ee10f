/*
 * Turns a code the check has accepted into a login and maps the login's success to a verdict. Both
 * entry points end in logIn, which picks between installing the derived key and logging in from
 * the code itself.
 */
#include "auth/UnlockService.h"

#include "auth/TouchIDManager.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/PasswordTypes.h"
#include "store/AuthenticationManagement.h"
#include "store/EncFileManagement.h"

namespace kestrin {

// The copy is stored before the login and its result is ignored, so a failed store does not stop
// the unlock.
LoginCodeChecker::Verdict UnlockService::mainPasscodeEntered(const std::string& code, std::optional<SecureBytes> key,
                                                             const VaultKeyFileDamage::Reading& keys) {
    // The fingerprint copy of the passcode is stored again at each unlock.
    if (TouchIDManager::isTouchIDAvailable() && TouchIDManager::isTouchIDActivated()) TouchIDManager::savePassword(code);
    return logIn(code, std::move(key), keys, false) ? Verdict::Good : Verdict::Refused;
}

// No key arrives when the main key file is damaged, because the check then stops before deriving
// one.
LoginCodeChecker::Verdict UnlockService::decoyCodeEntered(const std::string& code, std::optional<SecureBytes> key) {
    // The decoy vault's master key is derived with the main passcode's type too.
    if (!key) key = derive()(code, PasswordTypes::mainPasswordType());
    const VaultKeyFileDamage::Reading fakeKeys = read()(EncFileManagement::fileAppFakeKeys());
    return logIn(code, std::move(key), fakeKeys, true) ? Verdict::Decoy : Verdict::Refused;
}

bool UnlockService::logIn(const std::string& code, std::optional<SecureBytes> key,
                          const VaultKeyFileDamage::Reading& reading, bool decoy) {
    const platform::Value::Dictionary* stored = reading.dictionary();
    if (key && stored && DataKeyFactory::isDataKeyVersion3OrMore(*stored))
        return AuthenticationManagement::authenticateWithDerivedKey(code, std::move(*key), stored);
    // Reached with no key, no dictionary or an older key file; a derived key then goes unused.
    return decoy ? AuthenticationManagement::authenticateWithFakePassword(code)
                 : AuthenticationManagement::authenticateWithMainPassword(code);
}

}  // namespace kestrin
