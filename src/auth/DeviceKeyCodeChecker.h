#pragma once

#include <memory>
#include <string>

#include "auth/LoginCodeChecker.h"

namespace kestrin {

class ContextKey;

// The check of another device's key record: the code is right when it
// deciphers the record's data key (derived with `passwordType`). Never the
// decoy code.
class DeviceKeyCodeChecker : public LoginCodeChecker {
public:
    DeviceKeyCodeChecker(std::shared_ptr<ContextKey> key, std::string passwordType)
        : key_(std::move(key)), passwordType_(std::move(passwordType)) {}
    Verdict checkCode(const std::string& code) override;

private:
    std::shared_ptr<ContextKey> key_;
    std::string passwordType_;
};

}  // namespace kestrin
