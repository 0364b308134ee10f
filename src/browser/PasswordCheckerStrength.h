#pragma once

#include "items/PasswordStrength.h"

namespace kestrin {

// The item model's password checker: the strength levels of the password
// tools, with their words, fill, colour and gauge picture.
class PasswordCheckerStrength : public PasswordStrength {
public:
    // Registers this checker with the item model. Called at start-up.
    static void install();

    int securityLevelForPassword(const std::optional<std::string>& password) const override;
    std::optional<std::string> securityLevelDescription(int level) const override;
    std::optional<double> securityLevelPercent(int level) const override;
    std::optional<platform::UIColor> colorForSecurityLevel(int level) const override;
    std::optional<platform::Bytes> securityLevelImage(int level) const override;
};

}  // namespace kestrin
