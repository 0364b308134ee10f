#pragma once

#include <string>

#include "ui/auth/LoginController.h"

namespace kestrin::bench {

// The login controller as a PIN screen drives it: a complete code, then the
// check, with no screen drawn.
class PinEntry : public LoginController {
public:
    void enter(const std::string& code) {
        setPassword(code);
        passwordWasCompletelyEntered();
    }
};

}  // namespace kestrin::bench
