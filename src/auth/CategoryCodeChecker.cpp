/*
 * Lets the category judge the code as its own password; a missing category or an empty code is
 * wrong without asking.
 */
#include "auth/CategoryCodeChecker.h"

#include "items/CategoryInteractionController.h"

namespace kestrin {

LoginCodeChecker::Verdict CategoryCodeChecker::checkCode(const std::string& code) {
    if (!category_ || code.empty()) return Verdict::Wrong;
    return category_->authenticatePassword(code) ? Verdict::Good : Verdict::Wrong;
}

}  // namespace kestrin
