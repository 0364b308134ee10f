#pragma once

#include <memory>

namespace kestrin {

class ExtensionSharedFileRefresher;
class ShellHooks;

// The services of the shell that the application delegate and the door call
// through their hooks: the extension's shared file and preferences, the
// redraw of missing thumbnails, the appearance set-up, the pasteboard
// clearing, the activity tracker's lock rules and the
// error alerts. Made once at launch and held by the application delegate;
// destroying it stops the shared file's refreshes. Main thread.
class ShellServices {
public:
    ShellServices();
    ~ShellServices();
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

    // Puts the services in the hooks (replacing the do-nothing ones) and
    // installs the error alerts' presenter.
    void install(ShellHooks& hooks);

private:
    std::unique_ptr<ExtensionSharedFileRefresher> refresher_;
};

}  // namespace kestrin
