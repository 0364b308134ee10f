#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIScrollViewDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIBarButtonItem;
class UILabel;
class UIPageControl;
class UIScrollView;
}  // namespace platform

namespace kestrin {

// The paged welcome of "NoAdsWelcomeStoryboard" (inside a navigation
// controller with a clear bar): three pages of 320 points side by side, a page
// control and the app's version. "Next" moves one page on; on the last page
// it becomes "Done", which records "NoAdsWelcomeScreenAlreadyShown" on disk
// and dismisses the screen. Main thread.
class NoAdsWelcomeViewController : public platform::UIViewController, public platform::UIScrollViewDelegate {
public:
    static constexpr const char* kStoryboardName = "NoAdsWelcomeStoryboard";
    static constexpr const char* kSceneIdentifier = "NoAdsWelcome";
    static constexpr double kPageWidth = 320;
    static constexpr long kPageCount = 3;

    // Registers the screen, in its navigation controller, as the storyboard's
    // initial scene.
    static void registerStoryboard();
    // The page shown at a horizontal offset: 0 up to 160 points, 1 up to
    // 480, 2 beyond.
    static long pageForOffset(double x);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;

    // Scrolls one page on, animated.
    void nextButtonPressed();
    // Records that the welcome was seen and dismisses it.
    void doneButtonPressed();

    std::shared_ptr<platform::UIScrollView> mainScrollView() const { return mainScrollView_; }
    std::shared_ptr<platform::UIPageControl> pageControl() const { return pageControl_; }
    std::shared_ptr<platform::UILabel> versionLabel() const { return versionLabel_; }

private:
    void showPage(long page);

    std::shared_ptr<platform::UILabel> titleView_;
    std::shared_ptr<platform::UIScrollView> mainScrollView_;
    std::shared_ptr<platform::UIPageControl> pageControl_;
    std::shared_ptr<platform::UILabel> versionLabel_;
    std::shared_ptr<platform::UIBarButtonItem> nextButton_;
    std::shared_ptr<platform::UIBarButtonItem> doneButton_;
    long shownPage_ = -1;
};

}  // namespace kestrin
