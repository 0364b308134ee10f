/*
 * Runs search controllers, popovers, action sheets and previews through a user's actions and
 * checks what they present, where, and which callbacks they make. A typical test puts a controller
 * in a window from the shared fixture, acts through the public controls, synthesized touches or
 * simulate calls, and then looks at the presented controller, a frame or a log of strings. The
 * logs are compared whole, so a missing, extra or misplaced callback fails the test. Appearance
 * defaults and the menu controller are shared beyond one test, so the test that changes them
 * resets them before and after.
 */
#include <gtest/gtest.h>

#include "platform/graphics/UIColor.h"
#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPopoverController.h"
#include "platform/uikit/UIPopoverDimmingView.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIPopoverPresentationControllerDelegate.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewControllerPreviewing.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

using SearchPopoverAndPreviewTest = UIKitTestCase;

// A table screen that owns a search controller and is its updater and delegate at once, so both
// kinds of callback land in one log in the order they arrive.
class SearchScreen : public UITableViewController, public UISearchResultsUpdating, public UISearchControllerDelegate {
public:
    Log log;
    // Stays null until the view has loaded, so a test has to show the screen before it uses this.
    std::shared_ptr<UISearchController> search;
    void viewDidLoad() override {
        search = std::make_shared<UISearchController>(std::make_shared<UIViewController>());
        // shared_from_this returns a pointer to a base type, hence the cast. It needs the screen
        // to be owned by a shared_ptr already, which holds because the tests create it with
        // make_shared.
        auto self = std::dynamic_pointer_cast<SearchScreen>(shared_from_this());
        search->setSearchResultsUpdater(self);
        search->setDelegate(self);
        tableView()->setTableHeaderView(search->searchBar());
        // Makes this screen the one that presents the search. Without it the presentation would go
        // to a controller further up, and the check on the screen's own presentedViewController
        // would fail.
        setDefinesPresentationContext(true);
    }
    void updateSearchResultsForSearchController(UISearchController& s) override {
        // The text is quoted so that an update with an empty field still shows up clearly in the
        // log.
        log.push_back("update '" + s.searchBar()->text() + "'");
    }
    void willPresentSearchController(UISearchController&) override { log.push_back("willPresent"); }
    void didDismissSearchController(UISearchController&) override { log.push_back("didDismiss"); }
};

TEST_F(SearchPopoverAndPreviewTest, SearchControllerPresentsWhileSearchingAndUpdatesOnTyping) {
    auto screen = std::make_shared<SearchScreen>();
    showInWindow(std::make_shared<UINavigationController>(screen));
    // Focusing the search bar is what starts the search; the test never sets it active itself.
    ASSERT_TRUE(screen->search->searchBar()->becomeFirstResponder());
    EXPECT_TRUE(screen->search->isActive());
    EXPECT_EQ(screen->presentedViewController(), screen->search);  // it defines the context
    screen->search->searchBar()->searchField()->insertText("m");
    screen->search->searchBar()->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(screen->search->isActive());
    EXPECT_FALSE(screen->presentedViewController());
    // Opening the search reports willPresent and then one update with the empty text. Typing gives
    // the second update. Cancelling clears the field, and that last update comes after didDismiss,
    // not before it.
    EXPECT_EQ(screen->log, (Log{"willPresent", "update ''", "update 'm'", "didDismiss", "update ''"}));
}

TEST_F(SearchPopoverAndPreviewTest, ResultsShowOnlyWhileTheFieldHoldsText) {
    auto screen = std::make_shared<SearchScreen>();
    showInWindow(std::make_shared<UINavigationController>(screen));
    auto& search = *screen->search;
    auto field = search.searchBar()->searchField();
    ASSERT_TRUE(search.searchBar()->becomeFirstResponder());
    auto results = search.searchResultsController()->view();
    // The results view is hidden and not removed, so the same pointer can be checked through the
    // whole test.
    EXPECT_TRUE(results->isHidden()) << "an empty field shows what lies under the search";
    field->insertText("m");
    EXPECT_FALSE(results->isHidden());
    field->deleteBackward();
    EXPECT_TRUE(results->isHidden()) << "emptied again";
    // A text set in code shows its results once the search is activated again.
    search.searchBar()->setText("mail");
    search.setActive(true);
    EXPECT_FALSE(results->isHidden());
}

TEST_F(SearchPopoverAndPreviewTest, PopoverControllerOnATabletAnchorsAtItsBarItem) {
    useTablet();
    auto root = std::make_shared<UIViewController>();
    auto item = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Add);
    root->navigationItem()->setRightBarButtonItem(item);
    auto nav = std::make_shared<UINavigationController>(root);
    showInWindow(nav);
    // The popover is placed from the bar item's position, so the bar has to be laid out before
    // anything is presented.
    nav->view()->layoutIfNeeded();
    auto content = std::make_shared<UIViewController>();
    content->setPreferredContentSize({200, 300});
    auto popover = std::make_shared<UIPopoverController>(content);
    popover->presentPopoverFromBarButtonItem(item, UIPopoverArrowDirectionAny, true);
    EXPECT_TRUE(popover->isPopoverVisible());
    // The size comes from the preferred content size set above; the position comes from the bar
    // item.
    const CGRect frame = content->view()->frame();
    EXPECT_EQ(frame.size, (CGSize{200, 300}));
    EXPECT_EQ(frame.origin.y, 64);  // under the bar item
    popover->simulateUserTapOutside();
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(SearchPopoverAndPreviewTest, APopoverClosesOnATapOutsideItWhenItsDelegateAgrees) {
    // Answers the question whether the popover may close and records the callbacks. The expected
    // logs show the order: "should" comes first, and "did" follows only if the answer was yes.
    struct Keeper : UIPopoverPresentationControllerDelegate {
        bool allow = true;
        Log log;
        UIModalPresentationStyle adaptivePresentationStyleForPresentationController(UIPresentationController&,
                                                                                    const UITraitCollection&) override {
            // None means do not adapt: without it a phone would turn the popover into a
            // full-screen presentation, and there would be no outside to tap.
            return UIModalPresentationStyle::None;
        }
        bool popoverPresentationControllerShouldDismissPopover(UIPopoverPresentationController&) override {
            log.push_back("should");
            return allow;
        }
        void popoverPresentationControllerDidDismissPopover(UIPopoverPresentationController&) override {
            log.push_back("did");
        }
    };
    struct Case {
        const char* name;
        bool tablet;
        bool allow;
        Log log;
    };
    for (const auto& c : std::vector<Case>{{"phone, kept as a popover", false, true, {"should", "did"}},
                                           {"tablet", true, true, {"should", "did"}},
                                           {"the delegate refuses", true, false, {"should"}}}) {
        SCOPED_TRACE(c.name);
        // Nothing in the loop switches back to a phone, so the phone row has to stand before the
        // tablet rows.
        if (c.tablet) useTablet();
        auto root = std::make_shared<UIViewController>();
        auto item = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Add);
        root->navigationItem()->setRightBarButtonItem(item);
        auto nav = std::make_shared<UINavigationController>(root);
        auto window = showInWindow(nav);
        nav->view()->layoutIfNeeded();
        auto content = std::make_shared<UIViewController>();
        content->setPreferredContentSize({200, 200});
        content->setModalPresentationStyle(UIModalPresentationStyle::Popover);
        // Held in a local variable so that the delegate lives for the whole round, whatever kind
        // of reference the popover keeps to it.
        auto keeper = std::make_shared<Keeper>();
        keeper->allow = c.allow;
        // The style is set to Popover before this call because the popover's controller belongs to
        // that style. The cast gives access to the bar item and the delegate.
        auto popover = std::dynamic_pointer_cast<UIPopoverPresentationController>(content->popoverPresentationController());
        ASSERT_TRUE(popover);
        popover->setBarButtonItem(item);
        popover->setDelegate(keeper);
        root->presentViewController(content, false, nullptr);
        // The root asks for the presentation, but the navigation controller around it carries it
        // out, since the root does not define a presentation context.
        ASSERT_EQ(nav->presentedViewController(), content);
        // A tap inside the popover leaves it; one outside asks the delegate.
        TouchSynthesizer().tapView(content->view());
        settle();
        EXPECT_EQ(nav->presentedViewController(), content);
        EXPECT_TRUE(keeper->log.empty());
        // Ten points in from the bottom left corner of the window. The popover is 200 x 200 and
        // hangs from an item at the top right, so this point is outside it.
        TouchSynthesizer().tapAtPoint({10, window->bounds().size.height - 10});
        settle(1);
        EXPECT_EQ(keeper->log, c.log);
        EXPECT_EQ(nav->presentedViewController() == nullptr, c.allow);
        // A refused popover is still open and has to be closed in code before the check below can
        // expect a clean window.
        if (!c.allow) nav->dismissViewControllerAnimated(false, nullptr);
        settle(1);
        // The dimming view sits directly in the window and would swallow later touches if it
        // stayed, so it must be gone whichever way the popover was closed.
        for (const auto& view : window->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<UIPopoverDimmingView>(view));
    }
}

// Keeps a popover a popover on a phone too.
struct PopoverKeeper : UIPopoverPresentationControllerDelegate {
    UIModalPresentationStyle adaptivePresentationStyleForPresentationController(UIPresentationController&,
                                                                                const UITraitCollection&) override {
        return UIModalPresentationStyle::None;
    }
};

TEST_F(SearchPopoverAndPreviewTest, APopoverSitsByItsAnchorOnThePermittedSideInsideTheWindow) {
    auto keeper = std::make_shared<PopoverKeeper>();
    struct Case {
        const char* name;
        // An arrow direction names the way the arrow points, from the popover to its anchor, so
        // Right puts the popover to the left of the anchor and Down puts it above.
        UIPopoverArrowDirection arrows;
        CGRect anchor;   // in the root view
        CGPoint origin;  // of the popover (200 x 100), in the window
    };
    auto root = std::make_shared<UIViewController>();
    auto window = showInWindow(root);
    const CGRect b = window->bounds();
    const double right = b.size.width - 20;  // an anchor 20 points wide at the right edge
    // The popover is centred on the anchor along the free axis and then pushed back inside the
    // window. In the first row the anchor's middle is x 80, so a width of 200 would start at -20
    // and becomes 0. In the second the middle is y 220, so a height of 100 starts at 170. In the
    // last the middle is y 10, and -40 becomes 0.
    for (const auto& c : std::vector<Case>{
             {"any: below, centred", UIPopoverArrowDirectionAny, {{60, 100}, {40, 20}}, {0, 120}},
             {"right: on the left, centred on the middle", UIPopoverArrowDirectionRight, {{right, 200}, {20, 40}},
              {right - 200, 170}},
             {"right, no room on the left: kept inside", UIPopoverArrowDirectionRight, {{10, 200}, {20, 40}}, {0, 170}},
             {"left: on the right", UIPopoverArrowDirectionLeft, {{10, 200}, {20, 40}}, {30, 170}},
             {"left or right: the right arrow when there is room", UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight,
              {{right, 200}, {20, 40}}, {right - 200, 170}},
             {"down: above", UIPopoverArrowDirectionDown, {{100, 300}, {40, 20}}, {20, 200}},
             {"right, by the top: kept inside", UIPopoverArrowDirectionRight, {{right, 0}, {20, 20}}, {right - 200, 0}}}) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<UIView>(c.anchor);
        root->view()->addSubview(source);
        auto content = std::make_shared<UIViewController>();
        content->setPreferredContentSize({200, 100});
        content->setModalPresentationStyle(UIModalPresentationStyle::Popover);
        auto popover = std::dynamic_pointer_cast<UIPopoverPresentationController>(content->popoverPresentationController());
        ASSERT_TRUE(popover);
        popover->setPermittedArrowDirections(c.arrows);
        popover->setSourceView(root->view());
        // The rectangle is read in the coordinates of the source view set on the line above, here
        // the root view.
        popover->setSourceRect(c.anchor);
        popover->setDelegate(keeper);
        root->presentViewController(content, false, nullptr);
        ASSERT_EQ(root->presentedViewController(), content);
        // The content's frame is relative to its own superview, so its bounds are converted to the
        // window, where the expected origins are given.
        const CGRect frame = content->view()->convertRectToView(content->view()->bounds(), window.get());
        EXPECT_EQ(frame.origin.x, c.origin.x);
        EXPECT_EQ(frame.origin.y, c.origin.y);
        EXPECT_EQ(frame.size.width, 200);
        EXPECT_EQ(frame.size.height, 100);
        // All rows share one root and one window, so each round has to close its popover and take
        // its view out again before the next one presents.
        root->dismissViewControllerAnimated(false, nullptr);
        settle(1);
        source->removeFromSuperview();
    }
}

// On a phone a popover whose delegate does not keep it becomes a full-screen
// presentation: the whole window, not a box by its anchor.
TEST_F(SearchPopoverAndPreviewTest, APopoverAdaptedOnAPhoneTakesTheWholeWindow) {
    auto root = std::make_shared<UIViewController>();
    auto window = showInWindow(root);
    auto content = std::make_shared<UIViewController>();
    content->setPreferredContentSize({200, 100});
    // No delegate is set in this test, so nothing prevents the adaptation, and neither the
    // preferred size nor the anchor should have any effect on the result.
    content->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    auto popover = std::dynamic_pointer_cast<UIPopoverPresentationController>(content->popoverPresentationController());
    ASSERT_TRUE(popover);
    popover->setSourceView(root->view());
    popover->setSourceRect({{100, 300}, {40, 20}});
    root->presentViewController(content, false, nullptr);
    ASSERT_EQ(root->presentedViewController(), content);
    // This is the style actually used. The controller itself was asked for a popover, so the
    // change shows in the presentation controller.
    EXPECT_EQ(popover->presentationStyle(), UIModalPresentationStyle::FullScreen);
    EXPECT_EQ(content->view()->convertRectToView(content->view()->bounds(), window.get()), window->bounds());
    root->dismissViewControllerAnimated(false, nullptr);
    settle(1);

    // A sheet of choices lies over the screen it was opened from, which stays.
    auto sheet = std::make_shared<UIActivityViewController>(std::vector<std::any>{std::string("text")},
                                                            std::vector<std::shared_ptr<UIActivity>>{});
    sheet->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    sheet->popoverPresentationController()->setSourceView(root->view());
    root->presentViewController(sheet, false, nullptr);
    ASSERT_EQ(root->presentedViewController(), sheet);
    // The over style covers the same area as full screen but leaves the presenter's view in place,
    // which is why the root's view must still have a window.
    EXPECT_EQ(sheet->presentationController()->presentationStyle(), UIModalPresentationStyle::OverFullScreen);
    EXPECT_EQ(sheet->view()->frame(), window->bounds());
    EXPECT_TRUE(root->view()->window());
    root->dismissViewControllerAnimated(false, nullptr);
    settle(1);
}

TEST_F(SearchPopoverAndPreviewTest, AnActionSheetClosedFromOutsideAnswersAsItsCancelButton) {
    useTablet();
    auto root = std::make_shared<UIViewController>();
    auto item = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Action);
    root->navigationItem()->setRightBarButtonItem(item);
    auto nav = std::make_shared<UINavigationController>(root);
    auto window = showInWindow(nav);
    nav->view()->layoutIfNeeded();
    // The action handlers capture the log by reference, so it is declared before the sheet and
    // outlives it.
    Log log;
    auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, std::nullopt, UIAlertControllerStyle::ActionSheet);
    sheet->addAction(UIAlertAction::actionWithTitle("Move", UIAlertActionStyle::Default, [&](UIAlertAction&) { log.push_back("move"); }));
    sheet->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel, [&](UIAlertAction&) { log.push_back("cancel"); }));
    sheet->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    auto popover = std::dynamic_pointer_cast<UIPopoverPresentationController>(sheet->popoverPresentationController());
    ASSERT_TRUE(popover);
    // The popover gets an anchor but no delegate, so there is no one to refuse when a tap lands
    // outside it.
    popover->setBarButtonItem(item);
    root->presentViewController(sheet, false, nullptr);
    ASSERT_EQ(nav->presentedViewController(), sheet);
    TouchSynthesizer().tapAtPoint({10, window->bounds().size.height - 10});
    settle(1);
    EXPECT_FALSE(nav->presentedViewController());
    // The exact match says that the cancel handler ran once and the other action did not run at
    // all.
    EXPECT_EQ(log, (Log{"cancel"}));
}

TEST_F(SearchPopoverAndPreviewTest, PeekPopAndQuickActions) {
    struct Detail : UIViewController {
        // Points at the previewer's log, so the preview's own action is recorded in the same
        // sequence as the delegate's callbacks.
        Log* log = nullptr;
        std::vector<std::shared_ptr<UIPreviewAction>> previewActionItems() override {
            // The handler captures a bare this, so the controller has to be alive when the action
            // runs. The test holds it through the pointer returned by the peek.
            return {UIPreviewAction::actionWithTitle("Favorite", UIPreviewActionStyle::Default,
                                                     [this](UIPreviewAction&, const std::shared_ptr<UIViewController>&) {
                                                         log->push_back("favorite");
                                                     })};
        }
    };
    struct Previewer : UIViewControllerPreviewingDelegate {
        Log log;
        std::shared_ptr<UIViewController> previewingContextViewControllerForLocation(UIViewControllerPreviewing&,
                                                                                     CGPoint p) override {
            log.push_back("peek at " + std::to_string(static_cast<int>(p.y)));
            auto d = std::make_shared<Detail>();
            // The log is a member of the previewer, so the previewer must outlive this
            // controller's use of it; the test keeps both in local variables.
            d->log = &log;
            return d;
        }
        void previewingContextCommitViewController(UIViewControllerPreviewing&,
                                                   const std::shared_ptr<UIViewController>&) override {
            log.push_back("pop");
        }
    };
    auto list = std::make_shared<UIViewController>();
    showInWindow(list);
    // The device reports no force touch, yet registering and the simulated peek below still work.
    EXPECT_EQ(list->traitCollection().forceTouchCapability, UIForceTouchCapability::Unavailable);
    auto previewer = std::make_shared<Previewer>();
    auto context = list->registerForPreviewingWithDelegate(previewer, list->view());
    auto peeked = context->simulateUserPeek({10, 120});
    ASSERT_TRUE(peeked);
    // The action is looked up by its title. A title that is not offered returns false and, as the
    // final log shows, triggers nothing.
    EXPECT_TRUE(UIViewControllerPreviewing::simulateUserPreviewAction(peeked, "Favorite"));
    EXPECT_FALSE(UIViewControllerPreviewing::simulateUserPreviewAction(peeked, "Delete"));
    context->simulateUserPop(peeked);
    EXPECT_EQ(previewer->log, (Log{"peek at 120", "favorite", "pop"}));
}

TEST_F(SearchPopoverAndPreviewTest, AppearanceDefaultsAndMenuItemsAreRecorded) {
    // The defaults are shared by the whole process, so the test clears whatever may have been set
    // earlier.
    UIAppearance::reset();
    UIAppearance::forClass("UINavigationBar").set("barTintColor", UIColor::redColor());
    UIAppearance::forClassWhenContainedIn("UIButton", {"UIAlertController"}).set("tintColor", UIColor::blueColor());
    ASSERT_TRUE(UIAppearance::forClass("UINavigationBar").getAs<UIColor>("barTintColor"));
    EXPECT_EQ(*UIAppearance::forClass("UINavigationBar").getAs<UIColor>("barTintColor"), UIColor::redColor());
    // A value set for buttons inside an alert controller is kept apart from the plain button
    // entry, so the lookup without a container finds nothing and the one with the same container
    // does.
    EXPECT_FALSE(UIAppearance::forClass("UIButton").get("tintColor"));
    EXPECT_TRUE(UIAppearance::forClassWhenContainedIn("UIButton", {"UIAlertController"}).get("tintColor"));
    UIAppearance::reset();

    auto& menu = UIMenuController::sharedMenuController();
    menu.reset();
    // Works on a copy of the list and sets it back, so entries that are already there are kept and
    // the new one comes last, where back() finds it.
    auto items = menu.menuItems();
    items.push_back({"Show in large type", "showTextInLargeType:"});
    menu.setMenuItems(items);
    EXPECT_EQ(UIMenuController::sharedMenuController().menuItems().back().action, "showTextInLargeType:");
    // The menu controller is shared as well, so the added item must not remain for other tests.
    menu.reset();
}

}  // namespace
}  // namespace kestrin::test
