#include "auth/VaultCodeChecker.h"

#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"

namespace kestrin {

LoginCodeChecker::Verdict VaultCodeChecker::checkCode(const std::string& code) {
    if (code.empty()) return Verdict::Wrong;
    auto registry = ContextManagement::sharedInstance();
    const bool wasDecoy = registry->fakeSafeState();
    registry->setFakeSafeState(false);
    if (AuthenticationManagement::authenticateWithMainPassword(code)) return Verdict::Good;
    if (acceptsDecoy_ && PasswordClass::fakePassword()->isPasswordGood(code, std::nullopt)) {
        registry->setFakeSafeState(true);
        if (AuthenticationManagement::authenticateWithFakePassword(code)) return Verdict::Decoy;
    }
    registry->setFakeSafeState(wasDecoy);
    return Verdict::Wrong;
}

}  // namespace kestrin
