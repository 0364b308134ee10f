#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dropbox/DropboxAccountManager.h"

namespace platform {

class UIAlertController;

// The client's own authorisation screen: the user names the account (its
// e-mail address) and allows or refuses this app the use of its own folder
// in it. Whatever the answer, the screen hands control back to the app by
// opening the callback URL (DropboxCallbackURL) with the request's state.
class DropboxAuthorizationScreen {
public:
    using Authorize = DropboxAccountManager::Authorize;

    static constexpr const char* kTitle = "Dropbox";
    static constexpr const char* kMessage = "Allow this app to use its own folder in your Dropbox?";
    static constexpr const char* kEmailPlaceholder = "Email";
    static constexpr const char* kAllow = "Allow";
    static constexpr const char* kCancel = "Cancel";

    // The screen; its answer's URL is opened into the app on the main queue.
    static std::shared_ptr<UIAlertController> make(Authorize authorize);
};

}  // namespace platform
