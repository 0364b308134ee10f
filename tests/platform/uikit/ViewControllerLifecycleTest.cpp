/*
 * Pins down the order in which view controllers are told about loading, appearing and moving
 * between parents, and how the navigation bar lays out its titles. Each lifecycle test builds
 * logging controllers, puts them in a window, clears the log, makes one change and compares the
 * whole log, so an extra or missing call fails as surely as a wrong order. The navigation bar
 * tests lay the bar out and measure frames instead. Expected calls are in the log as soon as the
 * change returns, even for animated ones, so no test here waits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIView.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

// One log is shared by the controllers of a test. With a log for each, the order of calls between
// two screens, which is what most tests compare, would be lost.
class ViewControllerLifecycleTest : public UIKitTestCase {
protected:
    std::shared_ptr<Log> log = std::make_shared<Log>();
    // The name becomes the prefix of each entry, as in "A.viewDidLoad".
    std::shared_ptr<LoggingViewController> make(const std::string& name) {
        return std::make_shared<LoggingViewController>(name, log);
    }
};

TEST_F(ViewControllerLifecycleTest, RootOfVisibleWindowLoadsThenAppears) {
    auto a = make("A");
    auto window = showInWindow(a);
    // There are no parent entries: a window's root has no parent controller.
    EXPECT_EQ(*log, (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
    EXPECT_EQ(a->appearState(), UIViewController::AppearState::Appeared);
    EXPECT_EQ(a->view()->window(), window);
}

TEST_F(ViewControllerLifecycleTest, PushAndPopOrder) {
    auto a = make("A");
    auto nav = std::make_shared<UINavigationController>(a);
    auto window = showInWindow(nav);
    // Drops the entries from showing the first screen, so the next comparison covers the push
    // alone.
    log->clear();

    auto b = make("B");
    nav->pushViewController(b, true);
    // The new view is loaded before the old screen starts to leave, both "will" calls come before
    // either "did" call, and the parent calls enclose it all.
    EXPECT_EQ(*log, (Log{"B.willMoveToParent", "B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                         "A.viewDidDisappear", "B.viewDidAppear", "B.didMoveToParent"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_EQ(b->parentViewController(), nav);
    EXPECT_FALSE(a->view()->window());  // the covered screen leaves the window

    log->clear();
    auto popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, b);
    // A pop mirrors the push, with the parent calls now made with nil. There is no A.viewDidLoad,
    // because A kept its loaded view while it was covered.
    EXPECT_EQ(*log, (Log{"B.willMoveToNil", "B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear",
                         "A.viewDidAppear", "B.didMoveToNil"}));
    EXPECT_FALSE(b->parentViewController());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
}

TEST_F(ViewControllerLifecycleTest, PushWhileOffScreenMakesNoAppearanceCalls) {
    auto a = make("A");
    auto nav = std::make_shared<UINavigationController>(a);
    auto b = make("B");
    // The navigation controller is not in a window yet, so a push only changes parents; not even
    // the view is loaded.
    nav->pushViewController(b, false);
    EXPECT_EQ(*log, (Log{"A.willMoveToParent", "A.didMoveToParent", "B.willMoveToParent", "B.didMoveToParent"}));
    log->clear();
    showInWindow(nav);
    // Only the top screen appears.
    EXPECT_EQ(*log, (Log{"B.viewDidLoad", "B.viewWillAppear", "B.viewDidAppear"}));
}

TEST_F(ViewControllerLifecycleTest, NavigationBarFollowsTheStack) {
    auto a = make("A");
    a->setTitle("Items");
    auto nav = std::make_shared<UINavigationController>(a);
    showInWindow(nav);
    // The root has no screen below it to go back to, so there is no back title at all, which is
    // different from an empty one.
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), std::nullopt);
    auto b = make("B");
    b->setTitle("Detail");
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->navigationBar()->topItem(), b->navigationItem());
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), std::optional<std::string>("Items"));
    // The back button is described by the screen it leads to, so the item is set on A while B is
    // on top. It wins over A's title, a single space counts as a title, and the bar follows
    // without another push.
    a->navigationItem()->setBackBarButtonItem(std::make_shared<UIBarButtonItem>(" ", UIBarButtonItemStyle::Plain));
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), std::optional<std::string>(" "));
    // Hiding is asked for by the screen on top, not by the one below whose title the button shows.
    b->navigationItem()->setHidesBackButton(true);
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), std::nullopt);
}

TEST_F(ViewControllerLifecycleTest, TheTitleKeepsTheMiddleOfTheBarWhenItFits) {
    struct Case {
        const char* title;
        std::vector<UIBarButtonSystemItem> leftItems;
        bool centred;
    };
    // Two items on the left take room on one side only, yet a short title must still stand in the
    // middle. Only a title that would run into them there may move.
    for (const auto& c : std::vector<Case>{{"Categories", {}, true},
                                           {"Categories", {UIBarButtonSystemItem::Edit, UIBarButtonSystemItem::Add}, true},
                                           {"A title far too long for the middle of a phone's bar",
                                            {UIBarButtonSystemItem::Edit, UIBarButtonSystemItem::Add}, false}}) {
        auto screen = make("A");
        screen->setTitle(c.title);
        std::vector<std::shared_ptr<UIBarButtonItem>> items;
        for (auto item : c.leftItems) items.push_back(std::make_shared<UIBarButtonItem>(item));
        screen->navigationItem()->setLeftBarButtonItems(items);
        auto nav = std::make_shared<UINavigationController>(screen);
        showInWindow(nav);
        auto bar = nav->navigationBar();
        // Lays the bar out directly, so the frames read below belong to the items just set.
        bar->layoutSubviews();
        auto title = bar->titleLabel();
        ASSERT_TRUE(title) << c.title;
        const auto frame = title->frame();
        const double middle = frame.origin.x + frame.size.width / 2;
        // Half a point of slack allows for rounding: on a bar 320 wide the title's middle must lie
        // between 159.5 and 160.5. The comparison with c.centred also fails if a title expected to
        // move stays in the middle.
        EXPECT_EQ(std::abs(middle - bar->bounds().size.width / 2) < 0.5, c.centred)
            << c.title << " at " << frame.origin.x << " wide " << frame.size.width << " in " << bar->bounds().size.width;
        // These cases have items on the left only, so each item has to end before the title
        // starts.
        for (const auto& view : bar->subviews()) {
            if (!std::dynamic_pointer_cast<UIBarItemView>(view)) continue;
            EXPECT_LE(view->frame().origin.x + view->frame().size.width, frame.origin.x) << c.title << ": no overlap";
        }
    }
}

// The back button shows its whole title when the screen's own title still
// fits whole beside it; otherwise it keeps to a third of the bar.
TEST_F(ViewControllerLifecycleTest, TheBackButtonKeepsItsWholeTitleWhereTheBarHasRoom) {
    struct Case {
        const char* backTitle;
        const char* screenTitle;
        bool wholeBackTitle;
    };
    // The cases are no title to make room for, a title that fits beside the whole back title, and
    // one that does not.
    for (const auto& c : std::vector<Case>{{"Synchronization", "", true},
                                           {"Import Backup", "iTunes File Sharing", true},
                                           {"Synchronization", "A title far too long for the bar", false}}) {
        SCOPED_TRACE(std::string(c.backTitle) + " / " + c.screenTitle);
        auto first = make("A");
        first->setTitle(c.backTitle);
        auto nav = std::make_shared<UINavigationController>(first);
        showInWindow(nav);
        auto screen = make("B");
        screen->setTitle(c.screenTitle);
        nav->pushViewController(screen, false);
        auto bar = nav->navigationBar();
        bar->layoutSubviews();
        // The back button is found by its kind, as other bar items have the same view class.
        std::shared_ptr<UIBarItemView> back;
        for (const auto& view : bar->subviews())
            if (auto item = std::dynamic_pointer_cast<UIBarItemView>(view); item && item->kind() == UIBarItemView::Kind::Back)
                back = item;
        ASSERT_TRUE(back);
        // The chevron, the title and a little room after it.
        const double needed = 16 + UIStringDrawing::sizeWithFont(c.backTitle, UIFont::systemFontOfSize(17)).width + 4;
        // Compares two truths, so it also fails when the back title is whole where it should have
        // been held to its share.
        EXPECT_EQ(back->frame().size.width >= needed, c.wholeBackTitle) << back->frame().size.width << " for " << needed;
        // The button may be wider than a third of the bar only as far as its title needs. On a bar
        // 320 wide, a button needing 150 may take 150, while one needing 80 must stay within
        // 106.67.
        EXPECT_LE(back->frame().size.width, std::max(needed, bar->bounds().size.width / 3));
        auto title = bar->titleLabel();
        ASSERT_TRUE(title);
        // An empty title has no width to protect, so the checks on room beside the button have
        // nothing to say.
        if (std::string(c.screenTitle).empty()) continue;
        EXPECT_LE(back->frame().origin.x + back->frame().size.width, title->frame().origin.x) << "no overlap";
        if (c.wholeBackTitle) {
            // Measured in the label's own font, this alone would also pass for a title set
            // smaller; the size check after it rules that out.
            EXPECT_GE(title->frame().size.width, std::ceil(UIStringDrawing::sizeWithFont(c.screenTitle, title->font()).width));
            EXPECT_EQ(title->font().pointSize, 17) << "the screen's title stays whole at its size";
        }
    }
}

TEST_F(ViewControllerLifecycleTest, ATitleTooWideForItsRoomIsSetSmallerBeforeItIsCut) {
    struct Case {
        const char* title;
        bool wholeTitle;
    };
    // Between a back button and two titled items on the right of a phone's bar.
    for (const auto& c : std::vector<Case>{{"Report", true},
                                           {"Break-in Report", true},
                                           {"A title far too long for any size of the bar's font", false}}) {
        auto first = make("Back");
        auto nav = std::make_shared<UINavigationController>(first);
        showInWindow(nav);
        auto screen = make("B");
        screen->setTitle(c.title);
        // Two items on the right and the back button on the left narrow the title's room from both
        // sides.
        screen->navigationItem()->setRightBarButtonItems(
            {std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Trash),
             std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Action)});
        nav->pushViewController(screen, false);
        auto bar = nav->navigationBar();
        bar->layoutSubviews();
        auto title = bar->titleLabel();
        ASSERT_TRUE(title) << c.title;
        // Measured in the font the bar chose, after any shrinking, so the comparison asks whether
        // the title is whole at that size and not at 17 points.
        const double natural = std::ceil(UIStringDrawing::sizeWithFont(c.title, title->font()).width);
        EXPECT_EQ(natural <= title->frame().size.width, c.wholeTitle)
            << c.title << " in " << title->font().pointSize << " points";
        // "Break-in Report" has to shrink and then fits whole; the longest title shrinks as well
        // and is still cut.
        if (std::string(c.title) == "Report") EXPECT_EQ(title->font().pointSize, 17) << "a title that fits keeps its size";
        else EXPECT_LT(title->font().pointSize, 17) << c.title;
        // The font does not go below 13 points; past that the title is cut instead.
        EXPECT_GE(title->font().pointSize, 13) << c.title;
        for (const auto& view : bar->subviews()) {
            // Skips views that are not bar items and those that start left of the title, such as
            // the back button. What remains stands on the right and must begin where the title
            // ends or later.
            if (!std::dynamic_pointer_cast<UIBarItemView>(view) || view->frame().origin.x < title->frame().origin.x) continue;
            EXPECT_GE(view->frame().origin.x, title->frame().origin.x + title->frame().size.width) << c.title << ": no overlap";
        }
    }
}

TEST_F(ViewControllerLifecycleTest, PopToRootSkipsTheMiddleScreens) {
    auto a = make("A");
    auto nav = std::make_shared<UINavigationController>(a);
    showInWindow(nav);
    auto b = make("B");
    auto c = make("C");
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    log->clear();
    auto popped = nav->popToRootViewControllerAnimated(true);
    // The popped screens come in stack order, lowest first, and without the root, which stays.
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], b);
    EXPECT_EQ(popped[1], c);
    // B and C both lose their parent, but only C, which was on show, and A, which comes back, get
    // appearance calls. B was covered all along, so it must not appear for a moment on the way.
    EXPECT_EQ(*log, (Log{"B.willMoveToNil", "C.willMoveToNil", "C.viewWillDisappear", "A.viewWillAppear",
                         "C.viewDidDisappear", "A.viewDidAppear", "B.didMoveToNil", "C.didMoveToNil"}));
}

TEST_F(ViewControllerLifecycleTest, PresentAndDismissFullScreen) {
    auto a = make("A");
    showInWindow(a);
    log->clear();
    auto c = make("C");
    bool presented = false;
    // The completion writes to the same log, which proves that it runs after both screens have had
    // their "did" calls.
    a->presentViewController(c, true, [&] {
        presented = true;
        log->push_back("completion");
    });
    EXPECT_TRUE(presented);
    // Presenting does not make C a child of A, so unlike a push it logs no parent calls.
    EXPECT_EQ(*log, (Log{"C.viewDidLoad", "A.viewWillDisappear", "C.viewWillAppear", "A.viewDidDisappear",
                         "C.viewDidAppear", "completion"}));
    EXPECT_EQ(a->presentedViewController(), c);
    EXPECT_EQ(c->presentingViewController(), a);

    log->clear();
    // Called on the presented screen, which passes the dismissal on to its presenter; A appears
    // again.
    c->dismissViewControllerAnimated(true, [&] { log->push_back("completion"); });
    EXPECT_EQ(*log, (Log{"C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear",
                         "completion"}));
    EXPECT_FALSE(a->presentedViewController());
    EXPECT_FALSE(c->presentingViewController());
    EXPECT_FALSE(c->view()->window());
}

TEST_F(ViewControllerLifecycleTest, ChildOfNavigationPresentsThroughItsContainer) {
    auto a = make("A");
    auto nav = std::make_shared<UINavigationController>(a);
    showInWindow(nav);
    auto c = make("C");
    a->presentViewController(c, false);
    // A is only a child, so the presentation belongs to the navigation controller around it, and
    // both links name that container.
    EXPECT_EQ(nav->presentedViewController(), c);
    EXPECT_EQ(c->presentingViewController(), nav);
    // The presented screen's own child can dismiss the whole presentation.
    auto inner = make("Inner");
    auto presentedNav = std::make_shared<UINavigationController>(inner);
    // C has to go first: a presenter that already shows a screen refuses another.
    c->dismissViewControllerAnimated(false);
    nav->presentViewController(presentedNav, false);
    // Inner was not presented itself. The answer comes from the navigation controller that holds
    // it, and its dismissal reaches the same one.
    EXPECT_EQ(inner->presentingViewController(), nav);
    inner->dismissViewControllerAnimated(false);
    EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(ViewControllerLifecycleTest, SecondPresentationOnTheSamePresenterIsRefused) {
    auto a = make("A");
    showInWindow(a);
    auto first = make("First");
    auto second = make("Second");
    a->presentViewController(first, false);
    bool called = false;
    // A refusal leaves the first presentation as it was and does not run the completion, so
    // callers cannot count on the completion to learn of it.
    a->presentViewController(second, false, [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(a->presentedViewController(), first);
    // The presented one may present on its own.
    first->presentViewController(second, false);
    EXPECT_EQ(first->presentedViewController(), second);
    // Dismissing from the root takes both away.
    log->clear();
    // A presents First and First presents Second; dismissing at A takes down the whole chain, not
    // just the topmost screen.
    a->dismissViewControllerAnimated(false);
    EXPECT_FALSE(a->presentedViewController());
    EXPECT_FALSE(second->view()->window());
    EXPECT_EQ(a->appearState(), UIViewController::AppearState::Appeared);
}

TEST_F(ViewControllerLifecycleTest, PresentingFromOutsideAWindowDoesNothing) {
    auto a = make("A");
    auto c = make("C");
    bool called = false;
    // A is in no window, so the call is dropped without running the completion and no link to C is
    // left behind.
    a->presentViewController(c, false, [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(a->presentedViewController());
}

TEST_F(ViewControllerLifecycleTest, FormSheetOnTabletLeavesThePresenterOnScreen) {
    // The device decides how a form sheet is shown, so it is chosen before anything goes on
    // screen.
    useTablet();
    auto a = make("A");
    showInWindow(a);
    auto sheet = make("Sheet");
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    log->clear();
    a->presentViewController(sheet, true);
    // A has no entries: the sheet covers only part of the screen, so its presenter never
    // disappears.
    EXPECT_EQ(*log, (Log{"Sheet.viewDidLoad", "Sheet.viewWillAppear", "Sheet.viewDidAppear"}));
    EXPECT_EQ(sheet->view()->frame().size, (CGSize{540, 620}));
}

TEST_F(ViewControllerLifecycleTest, FormSheetOnPhoneBecomesFullScreen) {
    auto a = make("A");
    showInWindow(a);
    auto sheet = make("Sheet");
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    log->clear();
    a->presentViewController(sheet, true);
    // The style asked for is still FormSheet, but on a phone the calls are those of a full-screen
    // presentation, so A does disappear.
    EXPECT_EQ(*log, (Log{"Sheet.viewDidLoad", "A.viewWillDisappear", "Sheet.viewWillAppear", "A.viewDidDisappear",
                         "Sheet.viewDidAppear"}));
}

TEST_F(ViewControllerLifecycleTest, TabSwitchMovesAppearance) {
    auto a = make("A");
    auto b = make("B");
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({a, b});
    showInWindow(tabs);
    // Both tabs get their parent calls when they are set, but only the selected one is loaded and
    // shown. B is loaded on its first selection below.
    EXPECT_EQ(*log, (Log{"A.willMoveToParent", "A.didMoveToParent", "B.willMoveToParent", "B.didMoveToParent",
                         "A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
    log->clear();
    tabs->setSelectedIndex(1);
    EXPECT_EQ(*log, (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear",
                         "B.viewDidAppear"}));
    EXPECT_EQ(b->tabBarController(), tabs);
}

// Shows which calls the container must make itself. Adding a child sends willMoveToParent for it
// but leaves didMoveToParent to the caller; removing is the other way round, with the caller
// sending the "will" call and removeFromParentViewController the "did" call.
TEST_F(ViewControllerLifecycleTest, ChildAddedToAVisibleParentAppearsWithItsView) {
    auto parent = make("Parent");
    showInWindow(parent);
    log->clear();
    auto child = make("Child");
    parent->addChildViewController(child);
    // Asking for the child's view loads it, and putting it under a view already on show makes the
    // child appear.
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
    EXPECT_EQ(*log, (Log{"Child.willMoveToParent", "Child.viewDidLoad", "Child.viewWillAppear", "Child.viewDidAppear",
                         "Child.didMoveToParent"}));
    log->clear();
    child->willMoveToParentViewController(nullptr);
    // Taking the view out is what makes the child disappear, so it comes between the two parent
    // calls.
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(*log, (Log{"Child.willMoveToNil", "Child.viewWillDisappear", "Child.viewDidDisappear",
                         "Child.didMoveToNil"}));
}

TEST_F(ViewControllerLifecycleTest, HidingTheWindowMakesEverythingDisappear) {
    auto a = make("A");
    auto window = showInWindow(a);
    log->clear();
    // The controller stays the window's root and its view is not removed; hiding the window is
    // enough for the appearance calls.
    window->setHidden(true);
    EXPECT_EQ(*log, (Log{"A.viewWillDisappear", "A.viewDidDisappear"}));
}

}  // namespace
}  // namespace kestrin::test
