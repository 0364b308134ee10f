#pragma once

namespace kestrin {

// The TriPin screens in the login storyboard: the TriPin login (under its
// passcode type) and the part-choice overlay of its set-up. Main thread;
// registering again replaces them.
class TriPinScreens {
public:
    static void registerScreens();
};

}  // namespace kestrin
