#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class NSNotificationCenter;
}

namespace kestrin {

// The app-wide warnings about CloudKit space: whether the cloud storage is
// full (told once each time it becomes full, the state posted to screens as
// "cloudKitAccountSpaceUpdate"), and items just created that are too big to
// be synchronised with CloudKit (told once per warning on screen). It shows
// nothing itself: the presenter the app installs (its alert screens) does.
// The state lives for the process only and starts as not full. One shared
// instance; main thread only.
class CloudKitAccountSpaceManager : public std::enable_shared_from_this<CloudKitAccountSpaceManager> {
public:
    static constexpr const char* kTooBigTitle = "Warning";
    static constexpr const char* kTooBigMessage =
        "One or more items that you have just created are too big to be synchronized with Cloud Kit.\n"
        "You can recognize them thanks to their red corner.";
    static constexpr const char* kOKTitle = "OK";
    static constexpr const char* kNotEnoughStorageTitle = "Not Enough Storage";
    static constexpr const char* kNotEnoughStorageMessage =
        "This device cannot be synchronized anymore because there is not enough iCloud storage available.\n"
        "You can manage your storage in your device's settings.";
    // Posted (object nil) when the storage state changed; screens read isAccountFull.
    static constexpr const char* kAccountSpaceUpdateNotification = "cloudKitAccountSpaceUpdate";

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

    // An upload failed because the cloud storage is full. The state becomes
    // full; the first time since it last became free the storage warning is
    // shown (localised, one "OK") and, when the state changed,
    // "cloudKitAccountSpaceUpdate" is posted. Further calls while full show and
    // post nothing. A warning that could not be shown (no presenter, no
    // screen) is logged and shown by the next call instead.
    static void accountIsFull();
    // An upload succeeded: the state becomes free and the next full storage
    // is warned about again. "cloudKitAccountSpaceUpdate" is posted, after the
    // state changed, only when it was full.
    static void accountHasNowFreeSpace();
    // Whether the last upload failed for want of storage and none succeeded since.
    static bool isAccountFull();

    // Whether the too-big warning is on screen.
    bool isTooBigWarningShown() const { return tooBigWarningShown_; }
    // Whether the storage warning was shown since the state last became full.
    bool alertAlreadyDisplayed() const { return alertAlreadyDisplayed_; }

    // Posts the storage state to `center` (the app's default one), which must
    // outlive the manager.
    explicit CloudKitAccountSpaceManager(platform::NSNotificationCenter& center = defaultCenter());
    CloudKitAccountSpaceManager(const CloudKitAccountSpaceManager&) = delete;
    CloudKitAccountSpaceManager& operator=(const CloudKitAccountSpaceManager&) = delete;

private:
    static platform::NSNotificationCenter& defaultCenter();
    void showItemTooBigAlert();
    void storageIsFull();
    void storageIsFree();

    platform::NSNotificationCenter& center_;
    bool tooBigWarningShown_ = false;
    bool accountIsFull_ = false;
    bool alertAlreadyDisplayed_ = false;
};

}  // namespace kestrin
