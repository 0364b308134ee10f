#pragma once

namespace kestrin {

class ShellHooks;

// Connects the Settings tab to the shell: the settings screens' links to the
// About and web page screens, the maker's message mark, the feedback mail
// and the split view's navigation controller; the statistics screen in the
// shell's hooks, with the template packs written at launch. Main thread.
class SettingsTabWiring {
public:
    static void install(ShellHooks& hooks);
};

}  // namespace kestrin
