#pragma once

#include "shell/ShellDependencies.h"

namespace kestrin {

// The storyboard "KestrinMainStoryboard": the door as initial scene (phone)
// and as "DoorViewControlleriPad" (tablet), each embedding the main interface
// by its segue ("tabController": the tab bar; "iPadSplitView": the split view).
// With them, the shell's own screens: the first-launch workflow, the welcome
// after an unlock and the credits. Main thread.
class MainStoryboard {
public:
    static constexpr const char* kDoorIdentifier = "DoorViewController";
    static constexpr const char* kTabBarIdentifier = "MainTabBarController";
    static constexpr const char* kSplitViewIdentifier = "ClearColorSplitViewController";

    // Registers the door scenes and segues (again, replacing them); every
    // door made from them, and the workflow's installation, get `services`.
    static void registerStoryboard(const ShellDependencies& services);
};

}  // namespace kestrin
