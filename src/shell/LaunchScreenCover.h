#pragma once

#include <memory>

namespace platform {
class UIViewController;
class UIWindow;
}  // namespace platform

namespace kestrin {

// The cover laid over the main window when the app goes to the background,
// so that the app switcher's picture shows no item: the initial scene of the
// "LaunchScreen" storyboard, its image view (tag 99) showing the current
// category's background darkened. Main thread.
class LaunchScreenCover : public std::enable_shared_from_this<LaunchScreenCover> {
public:
    static constexpr const char* kStoryboardName = "LaunchScreen";
    static constexpr long kImageViewTag = 99;
    static constexpr double kFadeDuration = 0.3;

    // Registers the "LaunchScreen" storyboard (again, replacing it).
    static void registerStoryboard();

    // Lays the cover over everything in the window; while it is shown, a
    // second call only brings it back to the front.
    void showLaunchScreen(const std::shared_ptr<platform::UIWindow>& window);
    // Fades the cover out in 0.3 s and removes it; nothing when none is shown.
    void hideLaunchScreen();

    bool isLaunchScreenVisible() const { return isLaunchScreenVisible_; }
    std::shared_ptr<platform::UIViewController> launchScreenViewController() const { return controller_; }

private:
    bool isLaunchScreenVisible_ = false;
    std::shared_ptr<platform::UIViewController> controller_;
};

}  // namespace kestrin
