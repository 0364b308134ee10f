#pragma once

namespace kestrin {

// The extension's copy of the storyboard of the unlock screens: the four
// passcode screens, named by their passcode type, and the lock-out screen.
class ExtensionScreens {
public:
    static void registerStoryboard();
};

}  // namespace kestrin
