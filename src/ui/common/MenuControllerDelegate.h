#pragma once

namespace kestrin {

class MenuController;

// Told when a menu panel has faded out; the delegate then removes it.
class MenuControllerDelegate {
public:
    virtual ~MenuControllerDelegate() = default;
    virtual void dismissMenuController(MenuController& controller) = 0;
};

}  // namespace kestrin
