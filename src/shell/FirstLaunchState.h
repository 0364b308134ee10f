#pragma once

namespace kestrin {

// Whether the first installation is finished. The user default
// "isNotFirstLaunch" says so, but a lost or damaged user-defaults file must
// not send an installed vault back to the first launch (whose set-up would
// be refused over the existing key file): a vault found installed in the
// device folder counts too, and the default is set back. Main thread.
class FirstLaunchState {
public:
    static bool isNotFirstLaunch();
};

}  // namespace kestrin
