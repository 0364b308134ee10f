#pragma once

namespace kestrin {

// The user default "isNotFirstLaunch" says whether the first installation is
// finished. A lost or damaged user-defaults file must not send an installed
// vault back to the first launch (whose set-up would be refused over the
// existing key file): at launch, before the door is made, a vault found
// installed in the device folder sets the default back. Decided once per
// launch, so that a first installation under way is never taken for a
// finished one. Main thread.
class FirstLaunchState {
public:
    // Answers whether the default had to be set back.
    static bool restoreForInstalledVault();
};

}  // namespace kestrin
