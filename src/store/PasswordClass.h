#pragma once

#include <memory>

#include "platform/foundation/Value.h"

namespace kestrin {

class PasswordClassCategory;
class PasswordClassFake;
class PasswordClassMain;

// Hands out the password slots and the login methods the set-up screens offer.
class PasswordClass {
public:
    // A new slot object each time; never null.
    static std::shared_ptr<PasswordClassMain> mainPassword();
    static std::shared_ptr<PasswordClassCategory> categoryPassword();
    static std::shared_ptr<PasswordClassFake> fakePassword();

    // Four dictionaries in the order PIN, password, pattern, TriPin, each with
    // "icon" (the image name, which the screens load), "description",
    // "detailDescription" (localised; "DAD-UVE" is not), "action" (the
    // passcode type), "convenience" and "security" (ratings). The retired
    // wheel is never among them.
    static platform::Value::Array availablePasswordTypeWithoutCombinationWheel();
};

}  // namespace kestrin
