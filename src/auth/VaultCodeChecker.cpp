#include "auth/VaultCodeChecker.h"

#include "auth/PasswordUtility.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ErrorManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"
#include "store/VaultKeyFileDamage.h"

namespace kestrin {

bool VaultCodeChecker::isDecoyCode(const std::string& code) const {
    return acceptsDecoy_ && !code.empty() && PasswordClass::fakePassword()->isPasswordGood(code, std::nullopt);
}

LoginCodeChecker::Verdict VaultCodeChecker::checkCode(const std::string& code) {
    std::string matched;
    return checkCandidates({code}, matched);
}

LoginCodeChecker::Verdict VaultCodeChecker::checkCandidates(const std::vector<std::string>& candidates,
                                                            std::string& matched) {
    matched.clear();
    auto registry = ContextManagement::sharedInstance();
    // A damaged key file opens with no code: the right one must not count as wrong.
    // The decoy code, which does not need the key file, still opens the decoy vault.
    if (auto damage = VaultKeyFileDamage::check()) {
        if (decoyReading(candidates, matched)) return Verdict::Decoy;
        ErrorManagement::displayCriticalError(*damage, AuthenticationManagement::kLoginErrorContext);
        return Verdict::Damaged;
    }
    std::vector<std::string> nonEmpty;
    for (const auto& code : candidates)
        if (!code.empty()) nonEmpty.push_back(code);
    if (auto good = PasswordUtility::firstGoodPassword(nonEmpty, PasswordClass::mainPassword()->passwordType())) {
        registry->setFakeSafeState(false);
        matched = nonEmpty[*good];
        return Verdict::Good;
    }
    return decoyReading(candidates, matched) ? Verdict::Decoy : Verdict::Wrong;
}

bool VaultCodeChecker::decoyReading(const std::vector<std::string>& candidates, std::string& matched) const {
    if (!acceptsDecoy_) return false;
    for (const auto& code : candidates) {
        if (!isDecoyCode(code)) continue;
        ContextManagement::sharedInstance()->setFakeSafeState(true);
        matched = code;
        return true;
    }
    return false;
}

}  // namespace kestrin
