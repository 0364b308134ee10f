#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kestrin {

// The app-wide warnings about CloudKit space. So far: items just created that
// are too big to be synchronised with CloudKit, told once per warning on
// screen. It shows nothing itself: the presenter the app installs (its alert
// screens) does. One shared instance; main thread only.
class CloudKitAccountSpaceManager : public std::enable_shared_from_this<CloudKitAccountSpaceManager> {
public:
    static constexpr const char* kTooBigTitle = "Warning";
    static constexpr const char* kTooBigMessage =
        "One or more items that you have just created are too big to be synchronized with Cloud Kit.\n"
        "You can recognize them thanks to their red corner.";
    static constexpr const char* kOKTitle = "OK";
    static constexpr const char* kFullTitle = "Not Enough Storage";
    static constexpr const char* kFullMessage =
        "This device cannot be synchronized anymore because there is not enough iCloud storage available.\n"
        "You can manage your storage in your device's settings.";
    static constexpr const char* kSpaceUpdateNotification = "cloudKitAccountSpaceUpdate";

    // Shows a warning: its title, its message and the title of the one button
    // that closes it, all localised; `closed` runs once the user closed it.
    // Answers false when there is no screen to show it on.
    using WarningPresenter = std::function<bool(const std::string& title, const std::string& message,
                                                const std::string& buttonTitle, std::function<void()> closed)>;

    // Created once, also when first asked from two threads.
    static std::shared_ptr<CloudKitAccountSpaceManager> sharedInstance();
    // For tests: the next sharedInstance is a new one.
    static void resetSharedInstance();
    // The presenter of the warnings (the app's start-up installs its alerts);
    // an empty one removes it. It outlives the shared instances.
    static void setWarningPresenter(WarningPresenter presenter);

    // Has the too-big warning (localised title, message and one "OK") shown
    // unless it is still on screen; closing it lets the next call show it
    // again. Nothing is shown (and nothing remembered, the message is logged)
    // while there is no presenter or no screen to show it on.
    static void itemCreatedIsTooBigForCloudKit();

    // The account's storage is full: the full warning is shown once (and
    // "cloudKitAccountSpaceUpdate" posted) until accountHasNowFreeSpace.
    static void accountIsFull();
    // An upload succeeded: the next full storage warns again; posts
    // "cloudKitAccountSpaceUpdate" when the storage was full.
    static void accountHasNowFreeSpace();
    static bool isAccountFull();

    // Whether the too-big warning is on screen.
    bool isTooBigWarningShown() const { return tooBigWarningShown_; }

    CloudKitAccountSpaceManager() = default;
    CloudKitAccountSpaceManager(const CloudKitAccountSpaceManager&) = delete;
    CloudKitAccountSpaceManager& operator=(const CloudKitAccountSpaceManager&) = delete;

private:
    void showItemTooBigAlert();

    bool tooBigWarningShown_ = false;
    bool accountIsFull_ = false;
    bool alertAlreadyDisplayed_ = false;
};

}  // namespace kestrin
