/*
 * Puts a small table screen through waits and progress bars and checks that its rows, title,
 * buttons and touch handling come back afterwards. The screen fills only the content hooks, while
 * the table talks to the base class, which hides the sections during a wait and translates the
 * texts on their way out. The screen is pushed over another one so that there is a back button to
 * watch. The number of sections is read again only on a reload, so tests reload after starting or
 * stopping a wait before they look at the rows. `disables` and `enables`, which come from the
 * shared fixture, must end up equal on every path.
 */
#include "ui/common/AdvancedTableViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/ui/common/WaitingScreensFixture.h"

namespace kestrin::test {
namespace {

using platform::NSIndexPath;

// A backup screen: two sections of rows in the source language.
class BackupsController : public AdvancedTableViewController {
public:
    // The title and the Save button are set before the base class runs, so that they are in place
    // when it does its own loading. The test of translated texts expects both to come out
    // translated.
    void viewDidLoad() override {
        setTitle("Backups");
        save = std::make_shared<platform::UIBarButtonItem>(std::optional<std::string>("Save"),
                                                           platform::UIBarButtonItemStyle::Done);
        navigationItem()->setRightBarButtonItem(save);
        AdvancedTableViewController::viewDidLoad();
    }

    // Kept so that tests can check that this very button returns after a wait, and not just one
    // that looks like it.
    std::shared_ptr<platform::UIBarButtonItem> save;
    // Given to the row "Shared" when set.
    std::shared_ptr<platform::UIView> ownAccessory;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    long numberOfRowsOfContent(platform::UITableView&, long section) override { return section == 0 ? 2 : 1; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const NSIndexPath& path) override {
        auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, "row");
        // Indexed by section and then row. The last entry only fills the array: the second section
        // has one row, so it is never read.
        static const char* titles[2][2] = {{"This device", "Shared"}, {"Drive", ""}};
        cell->textLabel()->setText(titles[path.section][path.row]);
        // Only the first row gets a detail text; the others leave it unset, so a test can see that
        // a missing text stays missing.
        if (path.section == 0 && path.row == 0) cell->detailTextLabel()->setText("Last backup");
        if (path.section == 0 && path.row == 1 && ownAccessory) cell->setAccessoryView(ownAccessory);
        return cell;
    }
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override {
        if (section == 0) return "On this device";
        return std::nullopt;
    }
};

class AdvancedTableViewControllerTest : public WaitingScreensFixture {
protected:
    void SetUp() override {
        WaitingScreensFixture::SetUp();
        // The screen under test must not be the root, since a root has no back button and could
        // not be left.
        auto home = std::make_shared<platform::UIViewController>();
        home->setTitle("Home");
        navigation = std::make_shared<platform::UINavigationController>(home);
        showInWindow(navigation);
        screen = std::make_shared<BackupsController>();
        navigation->pushViewController(screen, false);
        settle(1);
    }

    std::string screenText() {
        std::string text;
        for (const auto& line : lines()) text += line + "\n";
        return text;
    }
    std::shared_ptr<platform::UIView> backButton() {
        for (const auto& view : navigation->navigationBar()->itemViews()) {
            auto item = std::dynamic_pointer_cast<platform::UIBarItemView>(view);
            if (item && item->kind() == platform::UIBarItemView::Kind::Back) return item;
        }
        // Null when the bar shows no back button, which backEnabled() counts as not enabled.
        return nullptr;
    }
    bool backEnabled() {
        // The bar is laid out first, so that its items reflect the latest change to the navigation
        // item and not the previous layout.
        navigation->navigationBar()->layoutIfNeeded();
        auto back = std::dynamic_pointer_cast<platform::UIControl>(backButton());
        return back && back->isEnabled();
    }
    void reload() {
        screen->tableView()->reloadData();
        settle();
    }

    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<BackupsController> screen;
};

TEST_F(AdvancedTableViewControllerTest, WaitingShowsNoRowsASpinnerAndADisabledBackButton) {
    // The row is seen before the wait starts, so its absence further down is due to the wait.
    EXPECT_NE(screenText().find("This device"), std::string::npos);
    screen->waitWithActivityIndicatorAndMessage("Saving\u2026");
    reload();

    EXPECT_TRUE(screen->isWaiting());
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    EXPECT_EQ(screenText().find("This device"), std::string::npos);
    EXPECT_EQ(screen->navigationItem()->title(), std::optional<std::string>("Saving\u2026"));
    auto right = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right);
    // The spinner takes the place of the right button as the custom view of a new bar item, while
    // rightButton() keeps the screen's own button for later.
    auto spinner = std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(right->customView());
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(screen->rightButton(), screen->save);
    EXPECT_FALSE(backEnabled());
    // A person cannot leave the screen while it waits.
    run("back");
    settle(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    // One disable and no enable so far: touches stay blocked for the whole wait, and the failed
    // attempt to go back has not changed that.
    EXPECT_EQ(disables, 1);
    EXPECT_EQ(enables, 0);
    screenshot("table-waiting");

    screen->stopWait();
    reload();
    EXPECT_EQ(screen->navigationItem()->title(), std::optional<std::string>("Backups"));
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->save);
    EXPECT_TRUE(backEnabled());
    EXPECT_NE(screenText().find("This device"), std::string::npos);
    EXPECT_EQ(enables, 1);
    screenshot("table-after");
}

TEST_F(AdvancedTableViewControllerTest, NestedWaitsGiveBackTheScreensOwnTitleAndButton) {
    screen->waitWithActivityIndicatorAndMessage("Preparing");
    // The second wait starts while the title reads "Preparing" and the spinner is in the bar. Had
    // it saved those, the stop would bring them back instead of "Backups" and Save.
    screen->waitWithActivityIndicatorAndMessage("Uploading");
    EXPECT_EQ(screen->rightButton(), screen->save) << "the spinner is not saved as the screen's button";
    // A single stop ends both waits, so waits are not counted.
    screen->stopWait();
    reload();
    EXPECT_EQ(screen->navigationItem()->title(), std::optional<std::string>("Backups"));
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->save);
    // The saved title is cleared by the stop, so the next wait saves the title afresh.
    EXPECT_FALSE(screen->oldTitle());
    EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
    EXPECT_EQ(disables, enables);
}

TEST_F(AdvancedTableViewControllerTest, TouchScreenNotificationsBalanceOnEveryPath) {
    struct Case {
        const char* name;
        std::function<void()> steps;
        int expectedDisables;
    };
    // Each case gives the number of disables it should cause, and the same number of enables is
    // expected. Three starts in a row with one stop count as 1 and 1; a stop with no wait before
    // it counts as 0 and 0.
    const std::vector<Case> cases{
        {"wait and stop", [this] { screen->waitWithActivityIndicatorAndMessage("m"); screen->stopWait(); }, 1},
        {"nested waits",
         [this] {
             screen->waitWithActivityIndicatorAndMessage("a");
             screen->initWaiting();
             screen->waitWithActivityIndicatorAndMessage("b");
             screen->stopWait();
         },
         1},
        {"stop without a wait", [this] { screen->stopWait(); screen->endWaiting(); }, 0},
        {"progress removed",
         [this] {
             screen->initProgressBar();
             screen->setProgress(0.5);
             screen->removeTheProgressView();
         },
         1},
        {"progress, screen left",
         [this] {
             // The bar is never removed here, so leaving the screen has to end the progress and
             // enable touches again.
             screen->initProgressBar();
             navigation->popViewControllerAnimated(false);
             settle(1);
         },
         1},
        {"left while waiting",
         [this] {
             screen->waitWithActivityIndicatorAndMessage("m");
             navigation->popViewControllerAnimated(false);
             settle(1);
             // Drops the fixture's own hold on the screen after it has left the stack. If leaving
             // has already ended the wait, the release must not enable touches a second time.
             screen.reset();
         },
         1},
        {"released while waiting, never shown",
         [] {
             // This screen is never pushed, so it never disappears either, and only its
             // destruction can give the touches back.
             auto lone = std::make_shared<BackupsController>();
             lone->waitWithActivityIndicatorAndMessage("m");
             lone.reset();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is taken down and set up again for each case, so each starts with a new
        // screen and its own counts. The steps reach `screen` through `this`, and so use the new
        // one.
        TearDown();
        SetUp();
        c.steps();
        settle(1);
        EXPECT_EQ(disables, c.expectedDisables);
        EXPECT_EQ(enables, c.expectedDisables);
    }
}

TEST_F(AdvancedTableViewControllerTest, ScreenWithoutRightButtonHasNoneAfterAWait) {
    // The spinner still needs a bar item during the wait, so having no button must be remembered
    // as such: after the stop the place is empty again.
    screen->navigationItem()->setRightBarButtonItem(nullptr);
    screen->waitWithActivityIndicatorAndMessage("m");
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem());
    screen->stopWait();
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
}

TEST_F(AdvancedTableViewControllerTest, OnlyTheWaitsOwnSpinnerLeavesTheSelectedRow) {
    struct Case {
        const char* name;
        bool ownAccessory;
    };
    for (const Case& c : {Case{"plain row", false}, Case{"row with its own accessory", true}}) {
        SCOPED_TRACE(c.name);
        auto own = std::make_shared<platform::UILabel>();
        screen->ownAccessory = c.ownAccessory ? own : nullptr;
        reload();
        // The row comes first and the section second: this is "Shared", the one row that can be
        // given its own accessory.
        const NSIndexPath shared = NSIndexPath::indexPathForRow(1, 0);
        // The row has to be selected before the wait starts, because the spinner goes to the
        // selected row.
        screen->tableView()->selectRowAtIndexPath(shared, false, platform::UITableViewScrollPosition::None);
        screen->initWaiting();
        auto cell = screen->tableView()->cellForRowAtIndexPath(shared);
        ASSERT_TRUE(cell);
        if (c.ownAccessory) {
            EXPECT_EQ(cell->accessoryView(), own);
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(cell->accessoryView()));
        }
        screen->endWaiting();
        // Only a spinner put there by the wait is taken away. The plain row ends with no
        // accessory, while the other still has the label it had before. In both cases the row is
        // no longer selected.
        EXPECT_EQ(cell->accessoryView(), c.ownAccessory ? std::shared_ptr<platform::UIView>(own) : nullptr);
        EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
    }
}

TEST_F(AdvancedTableViewControllerTest, ProgressBarLiesAtTheTopAndIsKeptAndReset) {
    screen->initProgressBar();
    auto bar = screen->progressBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->superview(), screen->view());
    // The bar is one point high, as wide as the view and flush with its top.
    EXPECT_EQ(bar->frame(), (platform::CGRect{{0, 0}, {screen->view()->bounds().size.width, 1}}));
    EXPECT_EQ(bar->progressViewStyle(), platform::UIProgressViewStyle::Bar);
    ASSERT_TRUE(bar->trackTintColor);
    EXPECT_NEAR(bar->trackTintColor->alpha, 0.1, 1e-9);
    // During progress the back button is hidden, where a plain wait only disables it.
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    EXPECT_TRUE(screen->isProgressing());

    screen->setProgress(0.5);
    EXPECT_FLOAT_EQ(bar->progress(), 0.5f);
    screenshot("table-progressing");

    screen->initProgressBar();
    // Starting again while a bar is showing keeps that bar and sets it back from 0.5 to 0, so two
    // bars never lie on top of each other.
    EXPECT_EQ(screen->progressBar(), bar);
    EXPECT_EQ(bar->progress(), 0.0f);

    screen->removeTheProgressView();
    EXPECT_FALSE(screen->progressBar());
    // `bar` still holds the view after the screen has let go of it, which makes it possible to see
    // that it has left its parent.
    EXPECT_FALSE(bar->superview());
    EXPECT_FALSE(screen->isProgressing());
    EXPECT_FALSE(screen->navigationItem()->hidesBackButton());
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->save);
}

TEST_F(AdvancedTableViewControllerTest, TextsAreLocalisedAndMissingOnesStayMissing) {
    useStrings(
        "\"Backups\" = \"Sauvegardes\";\n\"Save\" = \"Enregistrer\";\n\"This device\" = \"Cet appareil\";\n"
        "\"Last backup\" = \"Derni\u00e8re sauvegarde\";\n\"On this device\" = \"Sur cet appareil\";\n");
    // The screen made in SetUp loaded before these strings were in place, so a new one is pushed
    // to pick them up.
    auto fresh = std::make_shared<BackupsController>();
    navigation->pushViewController(fresh, false);
    settle(1);
    EXPECT_EQ(fresh->navigationItem()->title(), std::optional<std::string>("Sauvegardes"));
    EXPECT_EQ(fresh->save->title(), std::optional<std::string>("Enregistrer"));
    auto& table = *fresh->tableView();
    // The base class's table methods are called directly, so the results are what the table would
    // receive, after translation.
    auto first = fresh->tableViewCellForRowAtIndexPath(table, NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(first->textLabel()->text(), std::optional<std::string>("Cet appareil"));
    EXPECT_EQ(first->detailTextLabel()->text(), std::optional<std::string>("Derni\u00e8re sauvegarde"));
    auto second = fresh->tableViewCellForRowAtIndexPath(table, NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(second->textLabel()->text(), std::optional<std::string>("Shared")) << "no translation: the key";
    // A missing detail text stays missing and does not turn into an empty one; the same holds for
    // the header and footer below.
    EXPECT_EQ(second->detailTextLabel()->text(), std::nullopt);
    EXPECT_EQ(fresh->tableViewTitleForHeaderInSection(table, 0), std::optional<std::string>("Sur cet appareil"));
    EXPECT_EQ(fresh->tableViewTitleForHeaderInSection(table, 1), std::nullopt);
    EXPECT_EQ(fresh->tableViewTitleForFooterInSection(table, 0), std::nullopt);
}

TEST_F(AdvancedTableViewControllerTest, TableScreensAnswerTheRotationDefaults) {
    // The answer depends on the device model: the first model may turn every way, the second is
    // held to portrait although it still answers that it rotates.
    useModel("iPhone7,1");
    EXPECT_EQ(screen->supportedInterfaceOrientations(), platform::UIInterfaceOrientationMaskAll);
    useModel("iPhone7,2");
    EXPECT_EQ(screen->supportedInterfaceOrientations(), platform::UIInterfaceOrientationMaskPortrait);
    EXPECT_TRUE(screen->shouldAutorotate());
    EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), platform::UIInterfaceOrientation::Portrait);
}

TEST_F(AdvancedTableViewControllerTest, OldWaitAndRunFormRunsTheBlockAfterTheStop) {
    bool ran = false;
    // Starts as true, so it can become false only if the block ran and found the wait over.
    bool waitingWhenRun = true;
    screen->DEPRECATEDexecuteBlockWithWaitingMessage(
        [&] {
            ran = true;
            waitingWhenRun = screen->isWaiting();
        },
        "Working");
    EXPECT_TRUE(screen->isWaiting());
    // The block is delayed: it has not run after 0.05 seconds but has after 0.15 in total, and the
    // wait is shown from the moment of the call.
    settle(0.05);
    EXPECT_FALSE(ran);
    settle(0.1);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(waitingWhenRun);
    EXPECT_EQ(disables, enables);
}

}  // namespace
}  // namespace kestrin::test
