#include "auth/VaultCodeChecker.h"

#include "auth/PasswordUtility.h"
#include "store/ContextManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"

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
    std::vector<std::string> nonEmpty;
    for (const auto& code : candidates)
        if (!code.empty()) nonEmpty.push_back(code);
    if (auto good = PasswordUtility::firstGoodPassword(nonEmpty, PasswordClass::mainPassword()->passwordType())) {
        registry->setFakeSafeState(false);
        matched = nonEmpty[*good];
        return Verdict::Good;
    }
    if (!acceptsDecoy_) return Verdict::Wrong;
    for (const auto& code : candidates) {
        if (!isDecoyCode(code)) continue;
        registry->setFakeSafeState(true);
        matched = code;
        return Verdict::Decoy;
    }
    return Verdict::Wrong;
}

}  // namespace kestrin
