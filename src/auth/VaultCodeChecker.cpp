#include "auth/VaultCodeChecker.h"

#include "auth/PasswordUtility.h"
#include "store/ContextManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"

namespace kestrin {

LoginCodeChecker::Verdict VaultCodeChecker::checkCode(const std::string& code) {
    if (code.empty()) return Verdict::Wrong;
    auto registry = ContextManagement::sharedInstance();
    if (PasswordUtility::isPasswordGood(code, PasswordClass::mainPassword()->passwordType())) {
        registry->setFakeSafeState(false);
        return Verdict::Good;
    }
    if (acceptsDecoy_ && PasswordClass::fakePassword()->isPasswordGood(code, std::nullopt)) {
        registry->setFakeSafeState(true);
        return Verdict::Decoy;
    }
    return Verdict::Wrong;
}

}  // namespace kestrin
