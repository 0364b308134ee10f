#pragma once

#include "auth/LoginCodeChecker.h"

namespace kestrin {

// The check of the current decoy code before it is changed: only the decoy
// code is good; it opens nothing.
class DecoyCodeChecker : public LoginCodeChecker {
public:
    Verdict checkCode(const std::string& code) override;
};

}  // namespace kestrin
