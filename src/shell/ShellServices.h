#pragma once

#include <memory>

namespace kestrin {

class ExtensionSharedFileRefresher;

// The services of the shell that other libraries reach through what they
// registered: the error alerts, the extension's shared file and the
// category background it shows, the thumbnails of a restored backup, the
// pasteboard's access, the activity tracker's probe and the Settings tab's
// screens. Made once at launch and held by the composition root; destroying
// it stops the shared file's refreshes. Main thread.
class ShellServices {
public:
    ShellServices();
    ~ShellServices();
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

    // Registers the services with the libraries that call them and installs
    // the error alerts' presenter.
    void install();

private:
    std::unique_ptr<ExtensionSharedFileRefresher> refresher_;
};

}  // namespace kestrin
