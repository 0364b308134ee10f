/*
 * Covers scenes and segues that are registered in code and looked up by storyboard name, and views
 * made by registered nib factories. A scene factory builds a controller, a segue joins a source
 * scene to a destination scene, and performing it instantiates the destination, hands it to
 * prepareForSegue and then shows it. The logging controllers write to one shared log, so tests can
 * compare the order of calls across several of them; they clear it after set-up steps whose
 * entries do not matter.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UIView.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

// Records what prepareForSegue is given, for the tests to inspect after the segue. The fields
// start at values that a correct run must change, so a test also fails when prepareForSegue is
// never called.
class ListController : public LoggingViewController {
public:
    using LoggingViewController::LoggingViewController;
    void prepareForSegue(UIStoryboardSegue& segue, const UISender& sender) override {
        add("prepare " + segue.identifier());
        destination = segue.destinationViewController();
        // The pointer form of any_cast gives null on a type mismatch, and the match is exact: a
        // sender holding an int would leave chosenRow at -1, which is why the test passes long(3).
        if (const auto* row = std::any_cast<long>(&sender)) chosenRow = *row;
        // The destination is not shown yet while it is prepared.
        destinationWasShown = destination && destination->parentViewController();
    }
    std::shared_ptr<UIViewController> destination;
    long chosenRow = -1;
    bool destinationWasShown = true;
};

// Registers the storyboard Main for each test: Nav is the initial scene and wraps a List, and two
// segues lead from List to Detail.
class UIStoryboardTest : public UIKitTestCase {
protected:
    std::shared_ptr<Log> log = std::make_shared<Log>();

    void SetUp() override {
        UIKitTestCase::SetUp();
        // A local copy lets the factories capture the shared pointer by value, so they hold the
        // log itself and not the fixture.
        auto log = this->log;
        UIStoryboard::registerScene("Main", "Nav", [log](UIStoryboard& board) {
            // Asking the board for List, rather than constructing it, gives the inner controller
            // its storyboard and identifier, without which it could not perform segues.
            return std::make_shared<UINavigationController>(board.instantiateViewControllerWithIdentifier("List"));
        }, true);
        UIStoryboard::registerScene("Main", "List", [log](UIStoryboard&) {
            return std::make_shared<ListController>("List", log);
        });
        UIStoryboard::registerScene("Main", "Detail", [log](UIStoryboard&) {
            return std::make_shared<LoggingViewController>("Detail", log);
        });
        UIStoryboard::registerSegue("Main", "showDetail", "List", UIStoryboardSegueKind::Show, "Detail");
        UIStoryboard::registerSegue("Main", "modal", "List", UIStoryboardSegueKind::PresentModally, "Detail");
    }
};

TEST_F(UIStoryboardTest, InitialAndIdentifiedScenesAreNewEachTime) {
    auto board = UIStoryboard::storyboardWithName("Main");
    ASSERT_TRUE(board);
    auto initial = board->instantiateInitialViewController();
    auto nav = std::dynamic_pointer_cast<UINavigationController>(initial);
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->storyboardIdentifier(), "Nav");
    auto list = nav->topViewController();
    EXPECT_EQ(list->storyboard()->name(), "Main");
    EXPECT_EQ(list->storyboardIdentifier(), "List");
    EXPECT_NE(board->instantiateViewControllerWithIdentifier("Detail"),
              board->instantiateViewControllerWithIdentifier("Detail"));
}

TEST_F(UIStoryboardTest, UnknownNamesAnswerNull) {
    EXPECT_FALSE(UIStoryboard::storyboardWithName("Missing"));
    EXPECT_FALSE(UIStoryboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("Missing"));
    // Registered without the initial flag, so the storyboard exists but has no scene to start
    // with.
    UIStoryboard::registerScene("NoInitial", "A", [](UIStoryboard&) { return std::make_shared<UIViewController>(); });
    EXPECT_FALSE(UIStoryboard::storyboardWithName("NoInitial")->instantiateInitialViewController());
}

TEST_F(UIStoryboardTest, SegueCallsPrepareWithItsDestinationThenShowsIt) {
    auto nav = std::static_pointer_cast<UINavigationController>(
        UIStoryboard::storyboardWithName("Main")->instantiateInitialViewController());
    showInWindow(nav);
    auto list = std::static_pointer_cast<ListController>(nav->topViewController());
    // Drops the entries from loading and appearing, so that front() below is the first call made
    // by the segue.
    log->clear();
    ASSERT_TRUE(list->performSegueWithIdentifier("showDetail", UISender(long(3))));
    EXPECT_EQ(list->chosenRow, 3);
    EXPECT_FALSE(list->destinationWasShown);
    ASSERT_TRUE(list->destination);
    EXPECT_EQ(nav->topViewController(), list->destination);
    EXPECT_EQ(log->front(), "List.prepare showDetail");
    EXPECT_EQ(list->destination->storyboardIdentifier(), "Detail");

    // Back to List, so that the modal segue starts from the top screen. The second prepareForSegue
    // replaces destination, and the presentation is read from the navigation controller around
    // List.
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(list->performSegueWithIdentifier("modal", UISender()));
    EXPECT_EQ(nav->presentedViewController(), list->destination);
}

TEST_F(UIStoryboardTest, UnknownSegueIsRefused) {
    auto list = UIStoryboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("List");
    showInWindow(list);
    EXPECT_FALSE(list->performSegueWithIdentifier("nowhere", UISender()));
    // Made without a storyboard, so even an identifier that Main knows finds no segue.
    auto plain = std::make_shared<UIViewController>();
    EXPECT_FALSE(plain->performSegueWithIdentifier("showDetail", UISender()));
}

TEST_F(UIStoryboardTest, EmbedSeguesRunWhileTheViewLoadsBeforeViewDidLoad) {
    auto log = this->log;
    UIStoryboard::registerScene("Door", "Door", [log](UIStoryboard&) {
        return std::make_shared<ListController>("Door", log);
    }, true);
    UIStoryboard::registerScene("Door", "Tabs", [log](UIStoryboard&) {
        return std::make_shared<LoggingViewController>("Tabs", log);
    });
    UIStoryboard::registerSegue("Door", "tabController", "Door", UIStoryboardSegueKind::Embed, "Tabs");
    auto door = std::static_pointer_cast<ListController>(
        UIStoryboard::storyboardWithName("Door")->instantiateInitialViewController());
    log->clear();
    // Asking for the view loads it, and that alone runs the embed segue; no
    // performSegueWithIdentifier call is made.
    door->view();
    EXPECT_EQ(*log, (Log{"Door.prepare tabController", "Tabs.willMoveToParent", "Tabs.viewDidLoad",
                         "Tabs.didMoveToParent", "Door.viewDidLoad"}));
    ASSERT_EQ(door->childViewControllers().size(), 1u);
    EXPECT_TRUE(door->childViewControllers()[0]->view()->isDescendantOfView(door->view().get()));
}

TEST_F(UIStoryboardTest, CustomSegueRunsItsCode) {
    std::string seen;
    UIStoryboard::SegueDefinition custom;
    custom.identifier = "custom";
    custom.sourceScene = "List";
    custom.kind = UIStoryboardSegueKind::Custom;
    custom.destinationScene = "Detail";
    // Runs in place of a push or presentation and writes to seen before performSegueWithIdentifier
    // returns, as the check right after it needs.
    custom.perform = [&](UIStoryboardSegue& segue) { seen = segue.destinationViewController()->storyboardIdentifier(); };
    UIStoryboard::registerSegue("Main", custom);
    auto list = UIStoryboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("List");
    EXPECT_TRUE(list->performSegueWithIdentifier("custom", UISender()));
    EXPECT_EQ(seen, "Detail");
}

class OutletView : public UIView {
public:
    void awakeFromNib() override { awoken = true; }
    bool awoken = false;
};

TEST_F(UIStoryboardTest, NibFactoryMakesAwokenViewsForItsOwner) {
    UINib::registerNib("Cell", [](const std::shared_ptr<UIResponder>& owner) {
        auto view = std::make_shared<OutletView>();
        view->setTag(owner ? 7 : 0);
        return std::vector<std::shared_ptr<UIView>>{view};
    });
    auto nib = UINib::nibWithNibName("Cell");
    ASSERT_TRUE(nib);
    auto owner = std::make_shared<UIViewController>();
    auto views = nib->instantiateWithOwner(owner);
    ASSERT_EQ(views.size(), 1u);
    // The factory does not call awakeFromNib itself, so the flag shows that instantiateWithOwner
    // sees to it.
    EXPECT_TRUE(std::static_pointer_cast<OutletView>(views[0])->awoken);
    EXPECT_EQ(views[0]->tag(), 7);
    EXPECT_FALSE(UINib::nibWithNibName("Other"));
    // A controller whose nib is registered gets its view from it.
    auto controller = std::make_shared<UIViewController>();
    controller->setNibName("Cell");
    // The tag is 7 and not 0, so an owner reaches the factory on this path too.
    EXPECT_EQ(controller->view()->tag(), 7);
}

}  // namespace
}  // namespace kestrin::test
