#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class DetailLoginController;
class TriPinButton;

// Receives what the universal login screen collects, on the main thread. The
// screen checks nothing: acceptance, confirmation and wrong codes are the
// delegate's.
class DetailLoginControllerDelegate {
public:
    virtual ~DetailLoginControllerDelegate() = default;
    // A four-digit, long password, pattern or wheel code is complete; the empty
    // code once when the lock-out ends (or the presenter allows a change).
    virtual void passwordEnteredFromController(const std::string& code, DetailLoginController& controller) = 0;
    // Four TriPin entries: in normal mode the four keys, in set-up mode the
    // four chosen part names (colour, shape or digit name of each key).
    virtual void passwordArrayEnteredFromController(const std::vector<std::shared_ptr<TriPinButton>>& keys,
                                                    const std::vector<std::string>& partNames,
                                                    DetailLoginController& controller) = 0;
    virtual void passwordCanceledFromController(DetailLoginController& controller) = 0;
    virtual void autoDestructionCompleted(DetailLoginController& controller) = 0;
    // True when the screen guards the main passcode (it then hands the
    // keyboard over around the door's closing and opening).
    virtual bool isMasterPassword(DetailLoginController& controller) = 0;
};

}  // namespace kestrin
