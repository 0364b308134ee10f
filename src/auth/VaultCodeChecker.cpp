#include "auth/VaultCodeChecker.h"

#include "auth/PasswordUtility.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFileUpgrade.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"
#include "store/Vault.h"
#include "store/VaultKeyFile.h"

namespace kestrin {

VaultCodeChecker::VaultCodeChecker(bool acceptsDecoy)
    : VaultCodeChecker(
          acceptsDecoy,
          [](const std::string& code, const std::optional<std::string>& type) {
              return MasterKeyManagement::generateKeyDataWithPassword(code, type);
          },
          [](const std::filesystem::path& path) { return VaultKeyFileDamage::read(path); }) {}

VaultCodeChecker::VaultCodeChecker(bool acceptsDecoy, KeyDerivation derive, KeyFileReader read)
    : acceptsDecoy_(acceptsDecoy), derive_(std::move(derive)), read_(std::move(read)) {}

LoginCodeChecker::Verdict VaultCodeChecker::checkCode(const std::string& code) {
    std::string matched;
    const Verdict verdict = checkCandidates({code}, matched);
    secureZero(matched.data(), matched.size());
    return verdict;
}

LoginCodeChecker::Verdict VaultCodeChecker::checkCandidates(const std::vector<std::string>& candidates,
                                                            std::string& matched) {
    matched.clear();
    const VaultKeyFileDamage::Reading keys = read_(EncFileManagement::fileAppKeys());
    // A damaged key file opens with no code: the right one must not count as wrong.
    // The decoy code, which does not need the key file, still opens the decoy vault.
    if (auto damage = VaultKeyFileDamage::check(keys)) {
        if (auto found = decoyReading(candidates)) {
            matched = candidates[*found];
            return decoy(matched, std::nullopt);
        }
        ErrorManagement::displayCriticalError(*damage, AuthenticationManagement::kLoginErrorContext);
        return Verdict::Damaged;
    }
    std::vector<std::optional<SecureBytes>> derived(candidates.size());
    if (auto good = mainReading(candidates, keys.dictionary(), derived)) {
        matched = candidates[*good];
        ContextManagement::sharedInstance()->setFakeSafeState(false);
        return mainPasscodeEntered(matched, std::move(derived[*good]), keys);
    }
    if (auto found = decoyReading(candidates)) {
        matched = candidates[*found];
        return decoy(matched, std::move(derived[*found]));
    }
    return Verdict::Wrong;
}

std::optional<std::size_t> VaultCodeChecker::mainReading(const std::vector<std::string>& readings,
                                                         const platform::Value::Dictionary* stored,
                                                         std::vector<std::optional<SecureBytes>>& keys) const {
    // The current form first: a right code then costs one derivation, and the
    // key file is the one already read.
    const std::optional<std::string> type = PasswordClass::mainPassword()->passwordType();
    auto factory = Vault::app()->dataKeys();
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (readings[i].empty()) continue;
        keys[i] = derive_(readings[i], type);
        if (!keys[i] || !stored) continue;
        const auto opened = factory->getDataKeysFromDictionary(*stored, keys[i]->span());
        if (opened && !opened->empty()) return i;
    }
    // A key file still in the legacy form never opens under the current
    // master key: the legacy check follows only then. Outside the decoy
    // state the key file of the state is the one already read.
    const bool pending =
        ContextManagement::sharedInstance()->fakeSafeState()
            ? KeyFileUpgrade::needUpgradeCryptoToVersion3(VaultKeyFile::currentKeyFile(*Vault::app()->stores()))
            : !stored || !DataKeyFactory::isDataKeyVersion3OrMore(*stored);
    if (!pending) return std::nullopt;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (readings[i].empty() || !PasswordUtility::DEPRECATED_isPasswordGood(readings[i])) continue;
        // The login rewrites the file under a key of its own.
        keys[i].reset();
        return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> VaultCodeChecker::decoyReading(const std::vector<std::string>& readings) const {
    if (!acceptsDecoy_) return std::nullopt;
    auto decoyPassword = PasswordClass::fakePassword();
    for (std::size_t i = 0; i < readings.size(); ++i)
        if (!readings[i].empty() && decoyPassword->isPasswordGood(readings[i], std::nullopt)) return i;
    return std::nullopt;
}

LoginCodeChecker::Verdict VaultCodeChecker::decoy(const std::string& code, std::optional<SecureBytes> key) {
    ContextManagement::sharedInstance()->setFakeSafeState(true);
    return decoyCodeEntered(code, std::move(key));
}

LoginCodeChecker::Verdict VaultCodeChecker::mainPasscodeEntered(const std::string&, std::optional<SecureBytes>,
                                                                const VaultKeyFileDamage::Reading&) {
    return Verdict::Good;
}

LoginCodeChecker::Verdict VaultCodeChecker::decoyCodeEntered(const std::string&, std::optional<SecureBytes>) {
    return Verdict::Decoy;
}

}  // namespace kestrin
