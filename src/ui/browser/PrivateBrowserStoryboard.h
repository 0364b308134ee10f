#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kestrin {

class CredentialDialogPresenter;

// Registers the storyboard "PrivateBrowser": its initial scene is a
// navigation controller over a new PrivateViewController, each with its own
// HTTP hook and pass-through connection over the app's cookie and
// credential stores; the credential dialogs of every browser go through one
// presenter. Main thread.
class PrivateBrowserStoryboard {
public:
    // The Info setting that names the host the browser follows.
    static constexpr const char* kReachabilityHostInfoKey = "KestrinPrivateBrowserReachabilityHost";

    struct Services {
        // Copies a value to the pasteboard, which clears it again later.
        std::function<void(const std::string&)> copyToPasteboard;
        // The host whose reachability the browser follows.
        std::string reachabilityHost;
        // Shows the credential dialog; the one over the top screen when null.
        std::shared_ptr<CredentialDialogPresenter> credentialDialog;
    };

    static void registerStoryboard(Services services);
};

}  // namespace kestrin
