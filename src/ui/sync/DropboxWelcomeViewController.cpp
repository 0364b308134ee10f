/*
 * Builds a paged introduction in code and keeps its page indicator and right-hand button in step
 * with the scroll position. The scroll offset is the single source of truth: swipes and the Next
 * button both move the scroll view, and its delegate callback then derives the page and picks Next
 * or Done. Views must exist before the delegate is set, as the callback writes to the page
 * control. Done dismisses whatever presented the screen and stores the already-shown flag.
 */
#include "ui/sync/DropboxWelcomeViewController.h"

#include <algorithm>

#include "common/DeviceUtil.h"
#include "common/SystemVersionManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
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

// The texts of one page. They are kept untranslated and point to string literals, so copies stay
// valid for the whole run.
struct Page {
    const char* title;
    const char* text;
};

// The three pages' texts.
constexpr Page kPages[DropboxWelcomeViewController::kPageCount] = {
    {"Your vault in Dropbox", "Keep your categories and items in step on every device linked to your Dropbox account."},
    {"Encrypted on your device", "Items reach Dropbox exactly as they are encrypted here: Dropbox never sees them in clear."},
    {"Always at hand", "Changes made on one device reach the others; a copy stays on each device for when you are offline."},
};

}  // namespace

// Wraps the screen in a navigation controller under both names, because its buttons live in the
// navigation item and would have no bar to appear in otherwise.
void DropboxWelcomeViewController::registerStoryboards() {
    for (const char* name : {kStoryboardName, kTabletStoryboardName}) {
        platform::UIStoryboard::registerScene(
            name, "DropboxWelcome",
            [](platform::UIStoryboard&) -> std::shared_ptr<platform::UIViewController> {
                return std::make_shared<platform::UINavigationController>(
                    std::make_shared<DropboxWelcomeViewController>());
            },
            true);
    }
}

double DropboxWelcomeViewController::pageWidth() {
    return DeviceUtil::isCurrentDeviceiPad() ? kTabletPageWidth : kPhonePageWidth;
}

// Switches page at the halfway point between two pages. With a width of 320, offsets up to 160
// give page 0, those above 160 and up to 480 give page 1, and larger ones give page 2. Bouncing
// past either end therefore stays within 0 to 2.
long DropboxWelcomeViewController::pageForOffset(double offset, double width) {
    if (offset <= width / 2) return 0;
    if (offset <= width * 1.5) return 1;
    return 2;
}

void DropboxWelcomeViewController::buildViews() {
    const auto bounds = view()->bounds();
    const double width = pageWidth();
    // Centres the page column: a view 768 wide with pages of 540 gives a margin of 114. A view
    // narrower than a page starts at 0 instead of a negative position.
    const double left = std::max(0.0, (bounds.size.width - width) / 2);
    // Leaves 64 points at the top and 60 at the bottom for the page control, so a view 568 high
    // gives a scroll view of 444. The height is held at zero or more for very small bounds.
    mainScrollView_ = std::make_shared<platform::UIScrollView>(
        platform::CGRectMake(left, 64, width, std::max(0.0, bounds.size.height - 64 - 60)));
    mainScrollView_->setPagingEnabled(true);
    for (int page = 0; page < kPageCount; ++page) {
        // Pages lie side by side with a margin of 20 on both sides: at a width of 320, the labels
        // of page 1 start at 340 and are 280 wide.
        auto title = std::make_shared<platform::UILabel>(platform::CGRectMake(page * width + 20, 40, width - 40, 60));
        title->setText(kPages[page].title);
        title->setTextAlignment(platform::NSTextAlignment::Center);
        title->setNumberOfLines(2);
        auto text = std::make_shared<platform::UILabel>(platform::CGRectMake(page * width + 20, 110, width - 40, 120));
        text->setText(kPages[page].text);
        text->setTextAlignment(platform::NSTextAlignment::Center);
        // Zero lifts the line limit, so the text wraps as far as its frame allows.
        text->setNumberOfLines(0);
        mainScrollView_->addSubview(title);
        mainScrollView_->addSubview(text);
    }
    separatorView_ = std::make_shared<platform::UIView>(
        platform::CGRectMake(0, bounds.size.height - 60, bounds.size.width, 1));
    separatorView_->setBackgroundColor(platform::UIColor::lightGrayColor());
    pageControl_ = std::make_shared<platform::UIPageControl>();
    pageControl_->setFrame(platform::CGRectMake(0, bounds.size.height - 50, bounds.size.width, 37));
    pageControl_->setNumberOfPages(kPageCount);
    pageControl_->setCurrentPage(0);
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    view()->addSubview(mainScrollView_);
    view()->addSubview(separatorView_);
    view()->addSubview(pageControl_);
}

void DropboxWelcomeViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    buildViews();
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        bar->setTranslucent(true);
        // UINavigationBar uses a custom shadow image only together with a custom background image,
        // hence both are set.
        bar->shadowImage = platform::UIImage::imageWithSize({1, 1});
        bar->setBackgroundImage(platform::UIImage::imageWithSize({1, 1}), platform::UIBarMetrics::Default);
    }
    showNextButton();
    // Three page widths, 960 on a phone and 1620 on a tablet, give paging exactly three stops. It
    // must match the width used in buildViews.
    mainScrollView_->setContentSize({pageWidth() * kPageCount, mainScrollView_->bounds().size.height});
    mainScrollView_->setClipsToBounds(true);
    // Set after buildViews, since scrollViewDidScroll uses pageControl_ without a check.
    mainScrollView_->setDelegate(sharedAs<DropboxWelcomeViewController>());
    if (!SystemVersionManager::is4InchesDisplay()) separatorView_->setHidden(true);
    // Comes after the labels have been added, as it is given just the root view.
    UTIL::translateView(view());
}

// Puts a new button in place of the current one. The action holds the screen weakly, because the
// screen owns the navigation item, which owns the button; a strong reference would close a cycle
// and keep the screen alive.
void DropboxWelcomeViewController::showNextButton() {
    auto next = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString(kNextTitle),
                                                            platform::UIBarButtonItemStyle::Plain);
    std::weak_ptr<DropboxWelcomeViewController> weak = sharedAs<DropboxWelcomeViewController>();
    next->setTargetAction(weak, "goToNextScreen", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->goToNextScreen();
    });
    navigationItem()->setRightBarButtonItem(next);
}

void DropboxWelcomeViewController::showDoneButton() {
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    std::weak_ptr<DropboxWelcomeViewController> weak = sharedAs<DropboxWelcomeViewController>();
    done->setTargetAction(weak, "doneButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->doneButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(done);
}

// Runs for swipes and for the animated move of goToNextScreen alike. Swiping back from the last
// page brings Next back in place of Done.
void DropboxWelcomeViewController::scrollViewDidScroll(platform::UIScrollView& scrollView) {
    const long page = pageForOffset(scrollView.contentOffset().x, pageWidth());
    pageControl_->setCurrentPage(page);
    if (page < 2) showNextButton();
    else showDoneButton();
}

// Asks for the page to the right of the current offset: from 320 at a width of 320, the rectangle
// starts at 640. The indicator and button are left to scrollViewDidScroll, which follows the
// animation.
void DropboxWelcomeViewController::goToNextScreen() {
    const double width = pageWidth();
    mainScrollView_->scrollRectToVisible(platform::CGRectMake(mainScrollView_->contentOffset().x + width, 0, width,
                                                              mainScrollView_->bounds().size.height),
                                         true);
}

void DropboxWelcomeViewController::doneButtonPressed() {
    auto presenter = presentingViewController();
    // Captures nothing, so it can run after the dismissal even if the screen has been released by
    // then.
    auto finish = [] {
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->setBool(true, kAlreadyShownKey);
        defaults->synchronize();
    };
    auto navigation = navigationController();
    // The navigation controller is tried first, since it is the presented one when the screen
    // comes from its storyboard. A screen presented by itself is dismissed directly, and one that
    // nobody presented just stores the flag.
    if (navigation && navigation->presentingViewController()) navigation->dismissViewControllerAnimated(true, finish);
    else if (presenter) dismissViewControllerAnimated(true, finish);
    else finish();
}

}  // namespace kestrin
