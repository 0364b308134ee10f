#pragma once

#include <memory>

namespace platform {
class UIAlertController;
}

namespace kestrin {

// The app-wide warnings about CloudKit space. So far: items just created that
// are too big to be synchronised with CloudKit, told once per alert on
// screen. One shared instance; main thread only, like the alerts it shows.
class CloudKitAccountSpaceManager : public std::enable_shared_from_this<CloudKitAccountSpaceManager> {
public:
    static constexpr const char* kTooBigTitle = "Warning";
    static constexpr const char* kTooBigMessage =
        "One or more items that you have just created are too big to be synchronized with Cloud Kit.\n"
        "You can recognize them thanks to their red corner.";
    static constexpr const char* kOKTitle = "OK";

    // Created once, also when first asked from two threads.
    static std::shared_ptr<CloudKitAccountSpaceManager> sharedInstance();
    // For tests: the next sharedInstance is a new one.
    static void resetSharedInstance();

    // Shows the too-big alert (localised title, message and one cancel-style
    // "OK") on the top view controller, unless that alert is still on screen;
    // "OK" dismisses it and lets the next call show it again. Nothing is shown
    // (and nothing remembered) while there is no screen to show it on.
    static void itemCreatedIsTooBigForCloudKit();

    // The too-big alert while it is on screen.
    std::shared_ptr<platform::UIAlertController> alertView() const { return alertView_; }

    CloudKitAccountSpaceManager() = default;
    CloudKitAccountSpaceManager(const CloudKitAccountSpaceManager&) = delete;
    CloudKitAccountSpaceManager& operator=(const CloudKitAccountSpaceManager&) = delete;

private:
    void showItemTooBigAlert();

    std::shared_ptr<platform::UIAlertController> alertView_;
};

}  // namespace kestrin
