#pragma once

#include <memory>
#include <string>

#include "auth/LoginCodeChecker.h"
#include "extension/ExtensionSharedGroupManager.h"

namespace kestrin::extension {

// The extension's code check: a code is good when it opens every key of the
// app's shared file. There is no decoy code here: the app's decoy code opens
// nothing and is refused like any wrong code.
class ExtensionCodeChecker : public LoginCodeChecker {
public:
    explicit ExtensionCodeChecker(std::shared_ptr<ExtensionSharedGroupManager> manager);
    Verdict checkCode(const std::string& code) override;

private:
    std::shared_ptr<ExtensionSharedGroupManager> manager_;
};

}  // namespace kestrin::extension
