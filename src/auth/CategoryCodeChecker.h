#pragma once

#include <memory>

#include "auth/LoginCodeChecker.h"

namespace kestrin {

class CategoryInteractionController;

// The check of a double-protected category: the category's own password
// opens it. Never the decoy code.
class CategoryCodeChecker : public LoginCodeChecker {
public:
    explicit CategoryCodeChecker(std::shared_ptr<CategoryInteractionController> category)
        : category_(std::move(category)) {}
    Verdict checkCode(const std::string& code) override;

private:
    std::shared_ptr<CategoryInteractionController> category_;
};

}  // namespace kestrin
