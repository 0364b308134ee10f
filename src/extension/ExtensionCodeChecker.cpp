/*
 * Answers a code check by asking the shared group manager; without a manager, each code counts as
 * wrong.
 */
#include "extension/ExtensionCodeChecker.h"

namespace kestrin::extension {

ExtensionCodeChecker::ExtensionCodeChecker(std::shared_ptr<ExtensionSharedGroupManager> manager)
    : manager_(std::move(manager)) {}

LoginCodeChecker::Verdict ExtensionCodeChecker::checkCode(const std::string& code) {
    return manager_ && manager_->isPasswordGood(code) ? Verdict::Good : Verdict::Wrong;
}

}  // namespace kestrin::extension
