#pragma once

#include <memory>

#include "shell/ShellDependencies.h"

namespace kestrin {

class ShellServices;
class iCloudItemStatusBadges;

// The one place where the app is put together: every library's screens go
// into the storyboards, every service the shell calls is made here and
// handed to the shell's objects, and the few calls from one library into
// another are wired here. `main` makes one and installs the services before
// the application starts, then hands them to the application delegate,
// which registers the screens when it makes the main window. Main thread.
class AppComposition {
public:
    AppComposition();
    ~AppComposition();
    AppComposition(const AppComposition&) = delete;
    AppComposition& operator=(const AppComposition&) = delete;

    // Every screen and segue of every library, the main storyboard's last;
    // the door and the first-launch workflow made from them get `services`.
    // Registering again replaces them.
    static void registerScreens(const ShellDependencies& services);

    // Makes every service the shell calls and registers the others with
    // their libraries; they stay installed for the life of this object.
    void installServices();
    // The services made by installServices (empty before it), for the
    // application delegate; the calls whose services come later do nothing.
    const ShellDependencies& services() const { return dependencies_; }

private:
    std::unique_ptr<ShellServices> services_;
    ShellDependencies dependencies_;
    std::unique_ptr<iCloudItemStatusBadges> itemStatusBadges_;
};

}  // namespace kestrin
