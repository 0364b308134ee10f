#pragma once

#include <string>

namespace kestrin {

class CategoryAuthenticationViewController;

// Told when the category password screen reached its end: the password was
// good (modes 0 and 3) or a new one was stored (modes 1 and 2, and after a
// recovery). The caller then dismisses the screen.
class CategoryAuthenticationViewControllerDelegate {
public:
    virtual ~CategoryAuthenticationViewControllerDelegate() = default;
    virtual void userDidAuthenticateSuccessfully(CategoryAuthenticationViewController& screen,
                                                 const std::string& password) = 0;
};

}  // namespace kestrin
