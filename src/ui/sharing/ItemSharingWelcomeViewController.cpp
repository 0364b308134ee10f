/*
 * Builds a paged introduction in code, with sizes chosen at construction for tablet or phone. The
 * scroll offset decides everything that changes with the page: scrollViewDidScroll turns it into a
 * page number, then updates the page dots and the right-hand button. The Next button only scrolls
 * and leaves those updates to that callback, while Done records that the introduction was seen and
 * closes it. The storyboard scenes have to be registered before they can be instantiated by name.
 */
#include "ui/sharing/ItemSharingWelcomeViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include <algorithm>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

namespace {

struct WelcomePage {
    const char* heading;
    const char* body;
};

// kPageCount sizes this array, so raising it without adding an entry leaves null texts, from which
// no std::string can be built. The content width and page limits in metricsForTablet have to
// change with it.
constexpr WelcomePage kWelcomePages[ItemSharingWelcomeViewController::kPageCount] = {
    {"Share securely", "Choose items in a list, tap Share and pick Secured Sharing."},
    {"Protected by a key", "The items travel encrypted; your recipients open them with a six-digit key."},
    {"Gone after import", "Shared items stay available for the time you choose, then they are destroyed."},
};

}  // namespace

// Each set follows from its page width. Three tablet pages of 540 make 1620, with limits after
// half a page, 270, and after one and a half, 810; a phone page of 320 gives 960, 160 and 480 in
// the same way.
ItemSharingWelcomeViewController::Metrics ItemSharingWelcomeViewController::metricsForTablet(bool tablet) {
    if (tablet) return {540, 1620, 270, 810};
    return {320, 960, 160, 480};
}

// The page changes once the offset passes the halfway point. On a phone 160 is still page 0 and
// 161 is page 1; 480 is page 1 and 481 is page 2. Negative offsets from bouncing give 0, and
// offsets past the end give 2.
long ItemSharingWelcomeViewController::pageForOffset(double x, const Metrics& metrics) {
    if (x <= metrics.page0Limit) return 0;
    if (x <= metrics.page1Limit) return 1;
    return 2;
}

void ItemSharingWelcomeViewController::registerStoryboards() {
    // Both storyboards use the same scene identifier, so the storyboard name alone selects the
    // layout. The factory captures the flag by value because it runs after the loop has ended.
    for (const bool tablet : {false, true}) {
        platform::UIStoryboard::registerScene(
            tablet ? kTabletStoryboardName : kStoryboardName, kSceneIdentifier,
            [tablet](platform::UIStoryboard&) -> std::shared_ptr<platform::UIViewController> {
                // Wrapped in a navigation controller because the Next and Done buttons sit in its
                // bar.
                return std::make_shared<platform::UINavigationController>(
                    std::make_shared<ItemSharingWelcomeViewController>(tablet));
            },
            true);
    }
}

ItemSharingWelcomeViewController::ItemSharingWelcomeViewController(bool tablet) : metrics_(metricsForTablet(tablet)) {}

void ItemSharingWelcomeViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        bar->setTranslucent(true);
        // UIKit uses a custom shadow image only together with a custom background image, so both
        // are set.
        bar->shadowImage = platform::UIImage::imageWithSize(platform::CGSize{1, 1});
        bar->setBackgroundImage(platform::UIImage::imageWithSize(platform::CGSize{1, 1}), platform::UIBarMetrics::Default);
    }
    // The scroll callback sets the button only once the user scrolls, so the first page needs it
    // here.
    setRightButtonForPage(0);

    auto root = view();
    const platform::CGRect bounds = root->bounds();
    root->setBackgroundColor(platform::UIColor::whiteColor());
    const double width = metrics_.pageWidth;
    // Centres the page column: a view 768 wide with 540 pages leaves 114 on each side. A view
    // narrower than a page starts at 0 instead of a negative position.
    const double left = std::max(0.0, (bounds.size.width - width) / 2);
    kestrinImageView = std::make_shared<platform::UIImageView>(platform::CGRectMake(left, 70, width, 60));
    root->addSubview(kestrinImageView);
    auto heading = std::make_shared<platform::UILabel>(platform::CGRectMake(left, 80, width, 40));
    heading->setText(std::string("Item Sharing"));
    heading->setFont(platform::UIFont::boldSystemFontOfSize(28));
    heading->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(heading);

    const double top = 140;
    // The 110 leaves room below for the page dots and the version label, which end 74 under the
    // scroll view. A view 568 high gives 318; very low views get 200.
    const double height = std::max(200.0, bounds.size.height - top - 110);
    mainScrollView = std::make_shared<platform::UIScrollView>(platform::CGRectMake(left, top, width, height));
    // Paging stops at multiples of the scroll view's own width, so that width must equal the page
    // width used to place the labels.
    mainScrollView->setPagingEnabled(true);
    for (long page = 0; page < kPageCount; ++page) {
        // Pages lie side by side: on a tablet they start at 0, 540 and 1080, and the labels are
        // inset by 16 on both sides.
        const double x = page * width;
        auto title = std::make_shared<platform::UILabel>(platform::CGRectMake(x + 16, 10, width - 32, 34));
        title->setText(std::string(kWelcomePages[page].heading));
        title->setFont(platform::UIFont::boldSystemFontOfSize(20));
        title->setTextAlignment(platform::NSTextAlignment::Center);
        title->setAdjustsFontSizeToFitWidth(true);
        mainScrollView->addSubview(title);
        auto body = std::make_shared<platform::UILabel>(platform::CGRectMake(x + 16, 56, width - 32, 150));
        body->setText(std::string(kWelcomePages[page].body));
        body->setNumberOfLines(0);
        body->setTextAlignment(platform::NSTextAlignment::Center);
        mainScrollView->addSubview(body);
    }
    // The content is exactly as high as the frame, so it scrolls only sideways.
    mainScrollView->setContentSize(platform::CGSize{metrics_.contentWidth, mainScrollView->frame().size.height});
    mainScrollView->setClipsToBounds(true);
    mainScrollView->setDelegate(sharedAs<ItemSharingWelcomeViewController>());
    root->addSubview(mainScrollView);

    // Must exist before the first scroll event, because scrollViewDidScroll uses it directly.
    pageControl = std::make_shared<platform::UIPageControl>(platform::CGRectMake(left, top + height + 10, width, 30));
    pageControl->setNumberOfPages(kPageCount);
    root->addSubview(pageControl);
    versionLabel = std::make_shared<platform::UILabel>(platform::CGRectMake(left, top + height + 50, width, 24));
    versionLabel->setTextAlignment(platform::NSTextAlignment::Center);
    versionLabel->setFont(platform::UIFont::systemFontOfSize(13));
    root->addSubview(versionLabel);
    // Comes last, when the labels have been given their texts and added to the view.
    UTIL::translateView(root);
}

void ItemSharingWelcomeViewController::setRightButtonForPage(long page) {
    // Weak because the controller's navigation item holds the button, and a strong capture would
    // form a cycle.
    std::weak_ptr<ItemSharingWelcomeViewController> weak = sharedAs<ItemSharingWelcomeViewController>();
    std::shared_ptr<platform::UIBarButtonItem> button;
    // Pages count from 0, so the last of three is 2.
    if (page == kPageCount - 1) {
        button = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
        button->setTargetAction({}, "doneButtonPressed", [weak](platform::UIBarButtonItem&) {
            if (auto self = weak.lock()) self->doneButtonPressed();
        });
    } else {
        button = std::make_shared<platform::UIBarButtonItem>(
            std::optional<std::string>(platform::NSLocalizedString("Next")), platform::UIBarButtonItemStyle::Plain);
        button->setTargetAction({}, "goToNextScreen", [weak](platform::UIBarButtonItem&) {
            if (auto self = weak.lock()) self->goToNextScreen();
        });
    }
    navigationItem()->setRightBarButtonItem(button);
}

void ItemSharingWelcomeViewController::scrollViewDidScroll(platform::UIScrollView& scrollView) {
    // Runs for every scroll movement, dragged or animated, so dots and button switch halfway
    // through a swipe rather than at its end.
    const long page = pageForOffset(scrollView.contentOffset().x, metrics_);
    pageControl->setCurrentPage(page);
    setRightButtonForPage(page);
}

void ItemSharingWelcomeViewController::goToNextScreen() {
    // From the first phone page the target starts at 320. The page is not updated here, as the
    // animated scroll reports back through scrollViewDidScroll.
    const double x = mainScrollView->contentOffset().x + metrics_.pageWidth;
    mainScrollView->scrollRectToVisible(
        platform::CGRectMake(x, 0, metrics_.pageWidth, mainScrollView->frame().size.height), true);
}

void ItemSharingWelcomeViewController::doneButtonPressed() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Set only by Done; swiping to the last page does not count as having seen the introduction.
    defaults->setBool(true, kAlreadyShownKey);
    defaults->synchronize();
    dismissViewControllerAnimated(true);
}

}  // namespace kestrin
