#pragma once

namespace kestrin {

// Told when a lock-out's countdown has run out.
class LoginLockedViewControllerDelegate {
public:
    virtual ~LoginLockedViewControllerDelegate() = default;
    virtual void loginLockedControllerDidTimeout() = 0;
};

}  // namespace kestrin
