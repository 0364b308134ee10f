#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIScrollViewDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIPageControl;
class UIScrollView;
class UIView;
}  // namespace platform

namespace kestrin {

// A three-page introduction to Dropbox synchronisation, the initial scene of
// "DropboxWelcomeStoryboard" ("DropboxWelcomeStoryboard_iPad" on a tablet).
// The pages scroll sideways; "Next" moves one page on and, on the last page,
// "Done" closes the screen and records that it was shown. Main thread.
class DropboxWelcomeViewController : public platform::UIViewController, public platform::UIScrollViewDelegate {
public:
    static constexpr const char* kStoryboardName = "DropboxWelcomeStoryboard";
    static constexpr const char* kTabletStoryboardName = "DropboxWelcomeStoryboard_iPad";
    static constexpr const char* kAlreadyShownKey = "DropboxWelcomeScreenAlreadyShown";
    static constexpr const char* kNextTitle = "Next";
    static constexpr double kPhonePageWidth = 320;
    static constexpr double kTabletPageWidth = 540;
    static constexpr int kPageCount = 3;

    // Registers both storyboards with this screen as their initial scene.
    static void registerStoryboards();

    void viewDidLoad() override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void goToNextScreen();
    void doneButtonPressed();

    // The page width of this device: a tablet's, else a phone's (also when
    // the device cannot tell).
    static double pageWidth();
    // The page an offset shows.
    static long pageForOffset(double offset, double pageWidth);

    const std::shared_ptr<platform::UIScrollView>& mainScrollView() const { return mainScrollView_; }
    const std::shared_ptr<platform::UIPageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<platform::UIView>& separatorView() const { return separatorView_; }

private:
    void buildViews();
    void showNextButton();
    void showDoneButton();

    std::shared_ptr<platform::UIScrollView> mainScrollView_;
    std::shared_ptr<platform::UIPageControl> pageControl_;
    std::shared_ptr<platform::UIView> separatorView_;
};

}  // namespace kestrin
