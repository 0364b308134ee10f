/*
 * Lays out the welcome in code and keeps the page dots and the bar button in step with the scroll
 * position. Scrolling is the single source of the current page: a swipe and the Next button both
 * move the scroll view, whose callback turns the offset into a page and passes it to showPage. The
 * screen relies on a navigation controller around it, as its buttons sit in the navigation item.
 * Only the Done button records that the welcome was seen.
 */
#include "shell/NoAdsWelcomeViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIStoryboard.h"
#include "shell/CustomAdMessagesManager.h"
#include "shell/WorkflowAppearance.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

namespace {

struct Page {
    const char* title;
    const char* text;
};

// The array size is tied to kPageCount. Raising the count without adding a row would leave null
// texts, which viewDidLoad would turn into strings; an extra row does not compile.
constexpr Page kPages[NoAdsWelcomeViewController::kPageCount] = {
    {"No more ads", "Kestrin shows no advertising any more: your vault is yours alone."},
    {"Everything included", "Synchronisation, backups, sharing and the private browser come with the app."},
    {"Thank you", "Thank you for keeping your secrets with Kestrin. Tap Done to return to your vault."},
};

}  // namespace

void NoAdsWelcomeViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(
        kStoryboardName, kSceneIdentifier,
        [](platform::UIStoryboard&) -> std::shared_ptr<platform::UIViewController> {
            return std::make_shared<platform::UINavigationController>(std::make_shared<NoAdsWelcomeViewController>());
        },
        true);
}

// The switch comes halfway between pages: 160 still gives 0, 161 gives 1, 480 gives 1 and 481
// gives 2. A negative offset, as when the first page is pulled past its edge, gives 0. The three
// results are written out, so a change of kPageCount has to be followed here.
long NoAdsWelcomeViewController::pageForOffset(double x) {
    if (x <= kPageWidth / 2) return 0;
    if (x <= kPageWidth * 1.5) return 1;
    return 2;
}

void NoAdsWelcomeViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    root->setBackgroundColor(WorkflowAppearance::backgroundColor());
    // Centres the fixed-width column: a view 375 points wide gives 27.5, one of 320 gives 0.
    const double left = (bounds.size.width - kPageWidth) / 2;

    titleView_ = std::make_shared<platform::UILabel>(platform::CGRectMake(left, 80, kPageWidth, 40));
    titleView_->setText(std::string("Kestrin"));
    titleView_->setFont(platform::UIFont::boldSystemFontOfSize(30));
    titleView_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(titleView_);

    const double scrollTop = 140;
    // The scroll view ends 110 points above the bottom edge, 10 points above the page control. At
    // a height of 568 it is 318 high and ends at 458.
    const double scrollHeight = bounds.size.height - scrollTop - 110;
    mainScrollView_ = std::make_shared<platform::UIScrollView>(platform::CGRectMake(left, scrollTop, kPageWidth, scrollHeight));
    mainScrollView_->setContentSize(platform::CGSize{kPageWidth * kPageCount, scrollHeight});
    mainScrollView_->setClipsToBounds(true);
    // Paging stops at multiples of the scroll view's own width, so that width has to stay equal to
    // kPageWidth for the pages to line up.
    mainScrollView_->setPagingEnabled(true);
    for (long page = 0; page < kPageCount; ++page) {
        // Page 2, for example, starts at 640, and its labels run from 660 to 940, leaving 20
        // points free on each side.
        const double x = page * kPageWidth;
        auto title = std::make_shared<platform::UILabel>(platform::CGRectMake(x + 20, 10, kPageWidth - 40, 34));
        title->setText(std::string(kPages[page].title));
        title->setFont(platform::UIFont::boldSystemFontOfSize(22));
        title->setTextAlignment(platform::NSTextAlignment::Center);
        title->setAdjustsFontSizeToFitWidth(true);
        mainScrollView_->addSubview(title);
        auto text = std::make_shared<platform::UILabel>(platform::CGRectMake(x + 20, 60, kPageWidth - 40, 160));
        text->setText(std::string(kPages[page].text));
        text->setFont(WorkflowAppearance::bodyFont());
        text->setNumberOfLines(0);
        text->setTextAlignment(platform::NSTextAlignment::Center);
        mainScrollView_->addSubview(text);
    }
    root->addSubview(mainScrollView_);

    pageControl_ = std::make_shared<platform::UIPageControl>(platform::CGRectMake(left, bounds.size.height - 100, kPageWidth, 30));
    pageControl_->setNumberOfPages(kPageCount);
    pageControl_->currentPageIndicatorTintColor = WorkflowAppearance::mainTintColor();
    root->addSubview(pageControl_);

    versionLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(left, bounds.size.height - 60, kPageWidth, 24));
    // The pointer is null when the version is not available as a string; the label then shows the
    // word "Version" alone.
    const std::string* version =
        platform::NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString").string();
    versionLabel_->setText("Version " + (version ? *version : std::string()));
    versionLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    versionLabel_->setFont(platform::UIFont::systemFontOfSize(13));
    root->addSubview(versionLabel_);

    // The controller owns both bar buttons, so their handlers hold it weakly to avoid a cycle.
    std::weak_ptr<NoAdsWelcomeViewController> weak = sharedAs<NoAdsWelcomeViewController>();
    nextButton_ = std::make_shared<platform::UIBarButtonItem>(std::string("Next"), platform::UIBarButtonItemStyle::Plain);
    nextButton_->setTargetAction({}, "nextButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->nextButtonPressed();
    });
    doneButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    doneButton_->setTargetAction({}, "doneButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->doneButtonPressed();
    });
    // Set only now because a scroll callback leads to showPage, which uses the page control and
    // both buttons.
    mainScrollView_->setDelegate(sharedAs<NoAdsWelcomeViewController>());
    // shownPage_ starts at -1, so this first call is not taken for a repeat and installs the Next
    // button.
    showPage(0);
    // Comes after the labels have been added, so that the whole view tree is there to be
    // translated.
    UTIL::translateView(root);
}

void NoAdsWelcomeViewController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    // The bar is the navigation controller's, which holds the screen by now.
    if (auto navigation = navigationController()) WorkflowAppearance::makeBarTransparent(*navigation->navigationBar(), true);
}

// Runs for every movement, including each step of an animated scroll; showPage drops the calls
// that do not change the page.
void NoAdsWelcomeViewController::scrollViewDidScroll(platform::UIScrollView& scrollView) {
    showPage(pageForOffset(scrollView.contentOffset().x));
}

void NoAdsWelcomeViewController::showPage(long page) {
    if (page == shownPage_) return;
    shownPage_ = page;
    pageControl_->setCurrentPage(page);
    navigationItem()->setRightBarButtonItem(page == kPageCount - 1 ? doneButton_ : nextButton_);
}

// Only starts the scroll; the dots and the button follow through scrollViewDidScroll. The target
// is counted from the present offset, so 320 leads to 640. The rectangle is as wide as the scroll
// view, so making it visible brings in the full page.
void NoAdsWelcomeViewController::nextButtonPressed() {
    const platform::CGRect frame = mainScrollView_->frame();
    const double x = mainScrollView_->contentOffset().x + kPageWidth;
    mainScrollView_->scrollRectToVisible(platform::CGRectMake(x, 0, kPageWidth, frame.size.height), true);
}

// The flag is stored and synchronised before the dismissal, so it is already set when the screen
// goes away.
void NoAdsWelcomeViewController::doneButtonPressed() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(true, CustomAdMessagesManager::kNoAdsWelcomeScreenAlreadyShownKey);
    defaults->synchronize();
    dismissViewControllerAnimated(true);
}

}  // namespace kestrin
