#pragma once

namespace kestrin {

// Connects the Settings tab to the shell: the settings screens' links to the
// About and web page screens, the maker's message mark, the feedback mail
// and the split view's navigation controller, the older iCloud key record of a
// device for the key detail; the About screen opens the settings' usage
// statistics. Main thread.
class SettingsTabWiring {
public:
    static void install();
};

}  // namespace kestrin
