/*
 * Checks a code against the decoy password held by PasswordClass; an empty code is wrong before
 * that password is consulted.
 */
#include "auth/DecoyCodeChecker.h"

#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"

namespace kestrin {

LoginCodeChecker::Verdict DecoyCodeChecker::checkCode(const std::string& code) {
    if (code.empty()) return Verdict::Wrong;
    return PasswordClass::fakePassword()->isPasswordGood(code, std::nullopt) ? Verdict::Good : Verdict::Wrong;
}

}  // namespace kestrin
