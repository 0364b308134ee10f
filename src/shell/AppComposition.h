#pragma once

#include <memory>

namespace kestrin {

class ShellHooks;
class ShellServices;

// The one place where the app is put together: every library's screens go
// into the storyboards, every service into the hooks the shell calls, and
// the few calls from one library into another are wired here. `main` makes
// one and installs the services before the application starts; the
// application delegate registers the screens when it makes the main window.
// Main thread.
class AppComposition {
public:
    AppComposition();
    ~AppComposition();
    AppComposition(const AppComposition&) = delete;
    AppComposition& operator=(const AppComposition&) = delete;

    // Every screen and segue of every library, the main storyboard's last.
    // Registering again replaces them.
    static void registerScreens();

    // Puts every service in the hooks (replacing the do-nothing ones); the
    // services stay installed for the life of this object.
    void installServices(ShellHooks& hooks);

private:
    std::unique_ptr<ShellServices> services_;
};

}  // namespace kestrin
