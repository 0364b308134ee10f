#pragma once

#include <functional>
#include <memory>

namespace platform {
class UIViewController;
}

namespace kestrin {

// What the app tells the user after an unlock: a due automatic backup, the
// maker's message for this build and the one-time welcome screens. It keeps
// no state of its own, only user defaults. Main thread.
class CustomAdMessagesManager {
public:
    static constexpr const char* kNoAdsWelcomeScreenAlreadyShownKey = "NoAdsWelcomeScreenAlreadyShown";
    // The only version whose users see the activity-tracker welcome.
    static constexpr const char* kWithingsWelcomeVersion = "3.2.0";

    // After an unlock, in this order: the automatic backup when due, the
    // message download (whose success shows the message for this build once)
    // and the activity-tracker welcome. The download returns at once, so the
    // welcome may be up before the message's alert goes over it.
    // `startAutomaticBackup` starts a backup and answers YES, or answers NO
    // when no backup service is there.
    static void promptNecessaryMessagesOnViewController(const std::shared_ptr<platform::UIViewController>& controller,
                                                        const std::function<bool()>& startAutomaticBackup);

    // Starts an automatic backup when needAutomaticBackup answers YES; when
    // the start answers NO (no backup service) the due backup is logged.
    static void backupAllDataAutomatically(const std::function<bool()>& startAutomaticBackup);
    // NO in the decoy state and on devices older than an iPhone 6 or an iPad
    // Air. Otherwise, when "backupToiCloudDrive" has never been set, sets it
    // on (written at once, so the backup settings show it on) and answers
    // YES; else YES when the backup period is not 0 and no backup was made
    // yet or the last is more days old than the period.
    static bool needAutomaticBackup();

    // The activity-tracker welcome, presented by the controller, only for the
    // version "3.2.0" and until that screen has recorded that it was seen.
    // Answers whether it was presented.
    static bool promptWithingsWelcomeAdOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
    // The version-3 welcome until it has recorded that it was seen (cover
    // vertical; a form sheet on a tablet). Answers whether it was presented.
    static bool promptKestrin3WelcomeAdOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
    // The paged welcome of "NoAdsWelcomeStoryboard", cross-dissolving in; it
    // records itself when closed. Answers whether it was presented.
    static bool promptNoAdWelcomeAdOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
    // The item-sharing welcome of the device kind, cross-dissolving in,
    // whether or not it was seen. Answers whether it was presented.
    static bool promptItemSharingWelcomeAdOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
};

}  // namespace kestrin
