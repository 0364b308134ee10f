#pragma once

#include <memory>

#include "platform/uikit/UIScrollViewDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIImageView;
class UILabel;
class UIPageControl;
class UIScrollView;
}  // namespace platform

namespace kestrin {

// The introduction to item sharing: three pages side by side, stepped
// through with "Next" and closed with "Done" on the last page, which records
// "ItemSharingWelcomeScreenAlreadyShown". Its storyboards are
// "ItemSharingWelcomeStoryboard" (phone) and
// "ItemSharingWelcomeStoryboard_iPad" (tablet), each a navigation controller
// over the screen. Main thread.
class ItemSharingWelcomeViewController : public platform::UIViewController, public platform::UIScrollViewDelegate {
public:
    static constexpr const char* kStoryboardName = "ItemSharingWelcomeStoryboard";
    static constexpr const char* kTabletStoryboardName = "ItemSharingWelcomeStoryboard_iPad";
    static constexpr const char* kSceneIdentifier = "ItemSharingWelcome";
    static constexpr const char* kAlreadyShownKey = "ItemSharingWelcomeScreenAlreadyShown";
    static constexpr long kPageCount = 3;

    // The page sizes of a device kind.
    struct Metrics {
        double pageWidth;
        double contentWidth;
        // The last offsets that still show page 0, respectively page 1.
        double page0Limit;
        double page1Limit;
    };
    static Metrics metricsForTablet(bool tablet);
    static long pageForOffset(double x, const Metrics& metrics);

    static void registerStoryboards();

    explicit ItemSharingWelcomeViewController(bool tablet);

    std::shared_ptr<platform::UIScrollView> mainScrollView;
    std::shared_ptr<platform::UIPageControl> pageControl;
    std::shared_ptr<platform::UILabel> versionLabel;
    std::shared_ptr<platform::UIImageView> kestrinImageView;

    void viewDidLoad() override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;

    void goToNextScreen();
    void doneButtonPressed();

private:
    void setRightButtonForPage(long page);

    Metrics metrics_;
};

}  // namespace kestrin
