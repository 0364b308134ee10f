#pragma once

#include <string>

namespace kestrin {

class SynchronizedContextAuthenticationViewController;

// Told the outcome of the screen that asks for another device's passcode.
// The screen never dismisses itself: the delegate does.
class SynchronizedContextAuthenticationViewControllerDelegate {
public:
    virtual ~SynchronizedContextAuthenticationViewControllerDelegate() = default;
    // The passcode opened the other device's key record; `success` says
    // whether the store's keys that it opens were imported. The passcode is
    // valid during the call only: the screen wipes it afterwards.
    virtual void SynchronizedContextAuthentication(SynchronizedContextAuthenticationViewController& screen,
                                                   bool success, const std::string& password,
                                                   const std::string& passwordType) = 0;
    virtual void SynchronizedContextAuthenticationUserDidCancelExternalAuthentication(
        SynchronizedContextAuthenticationViewController& screen) = 0;
};

}  // namespace kestrin
