#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/settings/SettingKeyDetailViewController.h"

namespace platform {
class MFMailComposeViewController;
class UIViewController;
class UINavigationController;
}  // namespace platform

namespace kestrin {

// What the settings screens need from the app shell, which links the
// settings and so cannot be called from here: the About and documentation
// screens, the maker's unread message mark, the feedback mail, and the navigation controller of
// a split view's detail column. The shell installs its functions at start-up;
// until then each answers "nothing" (no screen, no unread message) and the
// rows that need it open nothing. Main thread.
class SettingsTabLinks {
public:
    static std::shared_ptr<SettingsTabLinks> sharedInstance();
    // Tests start from the do-nothing links.
    static void resetSharedInstance();

    using ScreenMaker = std::function<std::shared_ptr<platform::UIViewController>()>;

    ScreenMaker makeAboutScreen = [] { return std::shared_ptr<platform::UIViewController>(); };
    // A web page screen showing the address.
    std::function<std::shared_ptr<platform::UIViewController>(const std::string& address)> makeWebPageScreen =
        [](const std::string&) { return std::shared_ptr<platform::UIViewController>(); };
    // Whether a downloaded message of the maker is still unread.
    std::function<bool()> isRemoteMessageUnread = [] { return false; };
    // Clears the unread mark (posting "remoteNotificationCleaned" when there was one).
    std::function<void()> cleanRemoteNotification = [] {};
    // The navigation controller that wraps a screen shown in a detail column;
    // a plain navigation controller until the shell installs its own.
    std::function<std::shared_ptr<platform::UINavigationController>(
        const std::shared_ptr<platform::UIViewController>&)>
        makeDetailNavigationController;

    // A mail composer holding the feedback mail (subject, recipient, body),
    // not presented; null until the shell installs it.
    std::function<std::shared_ptr<platform::MFMailComposeViewController>()> makeFeedbackMail = [] {
        return std::shared_ptr<platform::MFMailComposeViewController>();
    };
    // The alert that says the device cannot send mail.
    std::function<void()> displayErrorNoMailAvailable = [] {};
    // Asks iCloud Drive storage for the key record of a device; answers
    // that it holds none until the storage installs its own.
    SettingKeyDetailViewController::ICloudKeyRecordSource fetchICloudKeyRecord =
        [](const std::string&, SettingKeyDetailViewController::ICloudKeyRecordAnswer answer) {
            if (answer) answer(std::nullopt);
        };

    // Posted (no object) by the shell's remote messages when a message of the
    // maker arrives unread, and when its unread mark is cleared.
    static constexpr const char* kRemoteNotificationAddedNotification = "remoteNotificationAdded";
    static constexpr const char* kRemoteNotificationCleanedNotification = "remoteNotificationCleaned";

    SettingsTabLinks();
};

}  // namespace kestrin
