/*
 * Checks the container controllers for tabs, navigation, split views and pages by what they do to
 * their children. Children made by make() write their appearance events into one shared log, and
 * delegate fakes keep lists of their own, so both the outcome and the order of calls can be
 * compared. User actions go through synthesized touches on laid-out bars and pages where possible.
 * The device matters: the split view shows columns on the tablet but is collapsed on the phone.
 */
#include <gtest/gtest.h>

#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPageViewController.h"
#include "platform/uikit/UIPageViewControllerDataSource.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITabBarControllerDelegate.h"
#include "platform/uikit/UITabBarItem.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

class ContainerControllersTest : public UIKitTestCase {
protected:
    // Shared by the controllers from make(), so events of different children appear in the order
    // in which they happened.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<LoggingViewController> make(const std::string& name) {
        auto c = std::make_shared<LoggingViewController>(name, log);
        c->setTitle(name);
        return c;
    }
    // Finds the view to tap by its title. Item views of another type are skipped by the cast, and
    // nullptr comes back when no title matches.
    static std::shared_ptr<UIView> tabView(UITabBar& bar, const std::string& title) {
        for (const auto& v : bar.itemViews()) {
            if (auto item = std::dynamic_pointer_cast<UIBarItemView>(v); item && item->title() == title) return v;
        }
        return nullptr;
    }
};

TEST_F(ContainerControllersTest, TappingATabAsksTheDelegateAndPopsTheSelectedNavigationToItsRoot) {
    struct Gate : UITabBarControllerDelegate {
        bool allow = true;
        Log seen;
        bool tabBarControllerShouldSelectViewController(UITabBarController&,
                                                        const std::shared_ptr<UIViewController>& c) override {
            // Noted before answering, so a refused tap leaves a "should" entry with no "did" after
            // it.
            seen.push_back("should " + c->title().value_or(""));
            return allow;
        }
        void tabBarControllerDidSelectViewController(UITabBarController&,
                                                     const std::shared_ptr<UIViewController>& c) override {
            seen.push_back("did " + c->title().value_or(""));
        }
    };
    auto first = make("First");
    auto nav = std::make_shared<UINavigationController>(first);
    // The tab is looked up by this title later. The navigation controller needs its own, since its
    // root is called "First".
    nav->setTitle("Items");
    auto settings = make("Settings");
    auto tabs = std::make_shared<UITabBarController>();
    auto gate = std::make_shared<Gate>();
    tabs->setDelegate(gate);
    tabs->setViewControllers({nav, settings});
    showInWindow(tabs);
    // The bar must be laid out before a tap can be aimed at one of its item views.
    tabs->view()->layoutIfNeeded();

    gate->allow = false;
    TouchSynthesizer().tapView(tabView(*tabs->tabBar(), "Settings"));
    // The refusal has to keep the old tab selected, not just suppress the "did" call.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    gate->allow = true;
    TouchSynthesizer().tapView(tabView(*tabs->tabBar(), "Settings"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(gate->seen, (Log{"should Settings", "should Settings", "did Settings"}));

    tabs->setSelectedIndex(0);
    nav->pushViewController(make("Deep"), false);
    tabs->view()->layoutIfNeeded();
    // "Items" is already the selected tab, so the tap changes no selection; instead it pops "Deep"
    // and leaves the root alone on the stack.
    TouchSynthesizer().tapView(tabView(*tabs->tabBar(), "Items"));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ContainerControllersTest, HidesBottomBarWhenPushed) {
    auto nav = std::make_shared<UINavigationController>(make("Root"));
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({nav});
    showInWindow(tabs);
    auto pushed = make("Pushed");
    pushed->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(pushed, false);
    // Marks the view as needing layout, so that the next call does a full pass even if the push
    // left it unmarked. The bar's hidden state is read only after that pass.
    tabs->view()->setNeedsLayout();
    tabs->view()->layoutIfNeeded();
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    nav->popViewControllerAnimated(false);
    tabs->view()->setNeedsLayout();
    tabs->view()->layoutIfNeeded();
    // The flag belongs to the pushed controller, so popping it must bring the bar back.
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(ContainerControllersTest, SplitViewOnATabletShowsColumnsByDisplayMode) {
    // Has to come before the split view is created and shown, because its size class decides
    // between columns and the collapsed form.
    useTablet();
    auto master = make("Master");
    auto detail = make("Detail");
    auto split = std::make_shared<UISplitViewController>();
    split->setViewControllers({master, detail});
    split->setPreferredDisplayMode(UISplitViewControllerDisplayMode::AllVisible);
    showInWindow(split);
    EXPECT_FALSE(split->isCollapsed());
    EXPECT_EQ(master->appearState(), UIViewController::AppearState::Appeared);
    // The detail starts to the right of the primary column here; once that column is hidden it
    // moves to 0.
    EXPECT_EQ(detail->view()->frame().origin.x, 321);

    // Drops the events of the first showing, so the list below holds just what hiding the column
    // causes.
    log->clear();
    split->setPreferredDisplayMode(UISplitViewControllerDisplayMode::PrimaryHidden);
    EXPECT_EQ(*log, (Log{"Master.viewWillDisappear", "Master.viewDidDisappear"}));
    EXPECT_EQ(detail->view()->frame().origin.x, 0);

    // The display-mode button shows the primary column over the detail.
    split->displayModeButtonItem()->performAction();
    EXPECT_EQ(split->displayMode(), UISplitViewControllerDisplayMode::PrimaryOverlay);
    EXPECT_EQ(master->appearState(), UIViewController::AppearState::Appeared);

    auto other = make("Other");
    // With columns on show the new detail replaces the last controller, and the old one must be
    // told that it disappeared.
    split->showDetailViewController(other, UISender());
    EXPECT_EQ(split->viewControllers().back(), other);
    EXPECT_EQ(detail->appearState(), UIViewController::AppearState::Disappeared);
}

TEST_F(ContainerControllersTest, SplitViewOnAPhoneIsCollapsedAndPushesDetails) {
    auto nav = std::make_shared<UINavigationController>(make("Master"));
    auto split = std::make_shared<UISplitViewController>();
    split->setViewControllers({nav, make("Detail")});
    showInWindow(split);
    EXPECT_TRUE(split->isCollapsed());
    auto shown = make("Shown");
    split->showDetailViewController(shown, UISender());
    // Collapsed, there is no detail column, so the controller is pushed onto the primary
    // navigation stack instead.
    EXPECT_EQ(nav->topViewController(), shown);
    // A container may make its split view regular on a phone.
    auto holder = std::make_shared<UIViewController>();
    auto inner = std::make_shared<UISplitViewController>();
    holder->addChildViewController(inner);
    // The override applies to a child, so inner is added to holder first. The regular width alone
    // is enough: inner is not put in a window here.
    holder->setOverrideTraitCollection(
        UITraitCollection::traitCollectionWithHorizontalSizeClass(UIUserInterfaceSizeClass::Regular), inner);
    EXPECT_FALSE(inner->isCollapsed());
}

class Pages : public UIPageViewControllerDataSource, public UIPageViewControllerDelegate {
public:
    std::vector<std::shared_ptr<UIViewController>> pages;
    Log seen;
    // Returns -1 for a controller that is not in the list; both lookups below depend on that.
    long indexOf(const std::shared_ptr<UIViewController>& c) const {
        auto it = std::find(pages.begin(), pages.end(), c);
        return it == pages.end() ? -1 : static_cast<long>(it - pages.begin());
    }
    std::shared_ptr<UIViewController> pageViewControllerViewControllerBeforeViewController(
        UIPageViewController&, const std::shared_ptr<UIViewController>& c) override {
        const long i = indexOf(c);
        // Covers the first page (0) and an unknown controller (-1) with one test.
        return i <= 0 ? nullptr : pages[static_cast<size_t>(i - 1)];
    }
    std::shared_ptr<UIViewController> pageViewControllerViewControllerAfterViewController(
        UIPageViewController&, const std::shared_ptr<UIViewController>& c) override {
        const long i = indexOf(c);
        // The check for i < 0 is needed: an unknown controller gives -1, and -1 + 1 = 0 would
        // otherwise hand out the first page.
        return i < 0 || i + 1 >= static_cast<long>(pages.size()) ? nullptr : pages[static_cast<size_t>(i + 1)];
    }
    void pageViewControllerWillTransitionToViewControllers(
        UIPageViewController&, const std::vector<std::shared_ptr<UIViewController>>& next) override {
        seen.push_back("will " + next.front()->title().value_or(""));
    }
    void pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
        UIPageViewController&, bool, const std::vector<std::shared_ptr<UIViewController>>& previous,
        bool completed) override {
        seen.push_back("did from " + previous.front()->title().value_or("") + (completed ? " completed" : ""));
    }
};

TEST_F(ContainerControllersTest, PageViewControllerTurnsPagesBySwipes) {
    auto pages = std::make_shared<Pages>();
    pages->pages = {make("P0"), make("P1"), make("P2")};
    auto pager = std::make_shared<UIPageViewController>(UIPageViewControllerTransitionStyle::Scroll);
    pager->setDataSource(pages);
    // One object is both data source and delegate, so the page order and the record of turns stay
    // together.
    pager->setDelegate(pages);
    pager->setViewControllers({pages->pages[0]}, UIPageViewControllerNavigationDirection::Forward, false);
    showInWindow(pager);
    EXPECT_TRUE(pages->seen.empty());  // setting a page by code tells nobody

    // A real swipe to the left over the page.
    TouchSynthesizer().swipe({300, 300}, {80, 300}, 0.1);
    EXPECT_EQ(pager->viewControllers().front(), pages->pages[1]);
    EXPECT_EQ(pages->seen, (Log{"will P1", "did from P0 completed"}));
    EXPECT_EQ(pages->pages[0]->appearState(), UIViewController::AppearState::Disappeared);
    EXPECT_EQ(pages->pages[1]->appearState(), UIViewController::AppearState::Appeared);

    // The first swipe goes from P1 to P2 and the second finds no page, so the pair is false. A
    // failing first swipe would give false too, which is why the current page is checked next.
    EXPECT_FALSE(pager->simulateUserSwipe(UIPageViewControllerNavigationDirection::Forward) &&
                 pager->simulateUserSwipe(UIPageViewControllerNavigationDirection::Forward));
    EXPECT_EQ(pager->viewControllers().front(), pages->pages[2]);  // no page after the last
    EXPECT_TRUE(pager->simulateUserSwipe(UIPageViewControllerNavigationDirection::Reverse));
    EXPECT_EQ(pager->viewControllers().front(), pages->pages[1]);
}

}  // namespace
}  // namespace kestrin::test
