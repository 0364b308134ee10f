/*
 * Drives the About screen, its credits page, its two mail composers and the product page through a
 * simulated device and checks what the user would see. Most tests put a screen in a hosted window,
 * act on it with text commands such as "tap Credits" or by calling the controller, then read back
 * the top screen, the presented controller, the opened addresses or the sent mail. Device profile,
 * mail availability and openable address schemes are shared state outside the controllers, so a
 * test sets them before the step that depends on them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIKitSingletons.h"
#include "settings/UIFont+kestrin.h"
#include "shell/AboutController.h"
#include "shell/AboutKestrinController.h"
#include "shell/CreditsTableViewController.h"
#include "shell/FeedbackMail.h"
#include "shell/FirstLaunchWorkflowStoryboard.h"
#include "tests/shell/FakeShellServices.h"
#include "tests/shell/HostedScreenFixture.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/SettleUntil.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin::test {
namespace {

using platform::NSIndexPath;
using platform::UITableViewCellAccessoryType;

// Tests that call showAbout work on `about`; the credits and product page tests build their own
// controller and leave it null.
class AboutControllerTest : public HostedScreenTest {
protected:
    void SetUp() override {
        HostedScreenTest::SetUp();
        // A tall phone: every row of the About screen is on screen.
        platform::DeviceProfile profile;
        profile.screenHeight = 812;
        platform::DeviceProfile::setCurrent(profile);
        // The profile is set first, so singletons made after this reset find the tall screen
        // rather than the earlier one.
        platform::UIKitSingletons::resetForTesting();
        // Both the Credits row and the credits test get their screen from this storyboard, so it
        // has to be registered before either asks for it.
        CreditsTableViewController::registerStoryboard();
    }
    // The lambda reads `statistics` when the screen calls it, not when the screen is made. A test
    // can therefore set the member after showAbout and the next tap on the row finds it.
    std::shared_ptr<AboutController> showAbout() {
        // The statistics screen is the test's `statistics`, none until it sets one.
        about = std::make_shared<AboutController>([this] { return statistics; });
        host(about);
        return about;
    }
    // Asks the controller for the cell directly instead of looking among the table's visible
    // cells. Call showAbout first, since `about` is null until then.
    std::shared_ptr<platform::UITableViewCell> cellAt(long section, long row) {
        return about->tableViewCellForRowAtIndexPath(*about->tableView(), NSIndexPath{section, row});
    }
    static std::vector<std::string> openedURLs() { return platform::UIApplication::sharedApplication()->openedURLs(); }

    std::shared_ptr<AboutController> about;
    // Null is a meaningful value here: the provider then answers null and tapping Usage Statistics
    // pushes nothing.
    std::shared_ptr<platform::UIViewController> statistics;
};

TEST_F(AboutControllerTest, ShowsTheBuildAndFourSectionsOfRowsWithDisclosureOnlyWherePushing) {
    showAbout();
    EXPECT_EQ(about->title().value_or(""), "About Kestrin");
    ASSERT_TRUE(about->appName());
    EXPECT_EQ(about->appName()->text().value_or(""), "This is Kestrin, v. 1") << "the bundle version";
    ASSERT_TRUE(about->copyrightLabel());
    EXPECT_FALSE(about->copyrightLabel()->text().value_or("").empty());
    EXPECT_EQ(about->tableView()->tableHeaderView()->frame().size.height, AboutController::kHeaderHeight);

    // One entry per expected row, addressed by section and row. Disclosure is true just for the
    // two rows that push a screen; the address and bug report rows show no accessory.
    const struct {
        long section, row;
        const char* title;
        const char* action;
        bool disclosure;
    } rows[] = {
        {0, 0, "Facebook Page", AboutController::kActionOpenUrlFullScreen, false},
        {0, 1, "Rate on App Store", AboutController::kActionOpenUrlFullScreen, false},
        {0, 2, "Subscribe to Kestrin mailing list", AboutController::kActionOpenUrlFullScreen, false},
        {1, 0, "Report Bug", AboutController::kActionBug, false},
        {2, 0, "Credits", AboutController::kActionCredit, true},
        {3, 0, "Usage Statistics", AboutController::kActionStatistics, true},
    };
    // An assertion, not an expectation, because the loops below index sections 0 to 3 and must not
    // run on a shorter list.
    ASSERT_EQ(about->sectionContent().size(), 4u);
    // 3 + 1 + 1 + 1 makes six, the number of entries in `rows`, so a row added to the screen
    // without an entry above fails here.
    const std::size_t counts[] = {3, 1, 1, 1};
    for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(about->sectionContent()[s].size(), counts[s]) << s;
    for (const auto& expected : rows) {
        SCOPED_TRACE(expected.title);
        const auto& row = about->sectionContent()[expected.section][expected.row];
        EXPECT_EQ(row.title, expected.title);
        EXPECT_EQ(row.action, expected.action);
        EXPECT_TRUE(row.iconColor.has_value());
        auto cell = cellAt(expected.section, expected.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text().value_or(""), expected.title);
        EXPECT_EQ(cell->accessoryType(), expected.disclosure ? UITableViewCellAccessoryType::DisclosureIndicator
                                                             : UITableViewCellAccessoryType::None);
        EXPECT_TRUE(onScreen(expected.title)) << screenText();
    }
    EXPECT_EQ(about->sectionContent()[0][1].url, "itms-apps://itunes.apple.com/app/id1000000001");
    screenshot("about");
}

TEST_F(AboutControllerTest, RowsDispatchToPagesCreditsAndStatistics) {
    showAbout();
    // Pages leave the app through the system; the screen stays.
    run("tap Facebook Page");
    run("tap Subscribe to Kestrin mailing list");
    // Compares the whole list, so order and count matter as well as the addresses: one entry per
    // tap, in the order tapped.
    EXPECT_EQ(openedURLs(), (std::vector<std::string>{AboutController::kFacebookPage, AboutController::kMailingListPage}));
    EXPECT_FALSE(about->tableView()->indexPathForSelectedRow()) << "those rows are deselected";
    // No app takes the store's scheme: nothing opens and nothing changes.
    run("tap Rate on App Store");
    // Still the two pages from before; a third entry would mean the store address was opened
    // although its scheme has no taker.
    EXPECT_EQ(openedURLs().size(), 2u);
    EXPECT_EQ(topScreen(), about);
    // The same tap now has to open the address, which shows that the row asks about the scheme at
    // each tap.
    platform::UIApplication::sharedApplication()->setCanOpenURLScheme("itms-apps", true);
    run("tap Rate on App Store");
    EXPECT_EQ(openedURLs().back(), AboutController::storePageAddress());

    // Credits pushes the storyboard's screen; back shows the row unselected.
    run("tap Credits");
    ASSERT_TRUE(std::dynamic_pointer_cast<CreditsTableViewController>(topScreen())) << screenText();
    run("back");
    EXPECT_EQ(topScreen(), about);
    EXPECT_FALSE(about->tableView()->indexPathForSelectedRow());

    // The statistics screen is not in this build yet: the row only logs.
    run("tap Usage Statistics");
    EXPECT_EQ(topScreen(), about);
    statistics = std::make_shared<platform::UIViewController>();
    run("tap Usage Statistics");
    EXPECT_EQ(topScreen(), statistics);
    // The controller was created without a title, so this text can only have been set on the way
    // to being shown. It differs from the row's own title, "Usage Statistics".
    EXPECT_EQ(statistics->title().value_or(""), "Usage Stats");
    run("back");
    EXPECT_FALSE(about->tableView()->indexPathForSelectedRow());
}

TEST_F(AboutControllerTest, ReportBugWithoutMailShowsTheNoMailAlertAndWithMailTheReport) {
    showAbout();
    // A static switch rather than a property of one composer, so it is set explicitly before each
    // half of the test.
    platform::MFMailComposeViewController::setCanSendMail(false);
    run("tap Report Bug");
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(presented());
    ASSERT_TRUE(alert) << screenText();
    EXPECT_EQ(alert->message().value_or(""), ErrorManagementIOSonly::kNoMailMessage);
    run("tap OK");
    EXPECT_FALSE(about->presentedViewController());

    platform::MFMailComposeViewController::setCanSendMail(true);
    run("tap Report Bug");
    std::shared_ptr<platform::MFMailComposeViewController> composer;
    // The composer need not be up when the tap returns, so the cast is retried until it succeeds
    // or the timeout passes. The lambda leaves the result in `composer`, and the assertion below
    // catches a timeout.
    settleUntil(
        [&] {
            composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(presented());
            return composer != nullptr;
        },
        kPumpTimeoutSeconds, 0.1);
    ASSERT_TRUE(composer) << screenText();
    EXPECT_EQ(composer->mail().subject, ErrorManagementIOSonly::kMailSubject);
    composer->userCancelled();
    settle(1);
}

TEST_F(AboutControllerTest, FeedbackMailFillsItsPlaceholdersEscapedAndGoesToTheOutbox) {
    // Starts from the current profile, so the tall screen from SetUp is kept and only the model
    // changes.
    platform::DeviceProfile profile = platform::DeviceProfile::current();
    // Holds all four characters the mail must escape: < > & and the double quote. The body is
    // expected to carry it as iPhone &lt;b&gt;&amp;&quot;x&quot;.
    profile.model = "iPhone <b>&\"x\"";
    platform::DeviceProfile::setCurrent(profile);
    showAbout();

    platform::MFMailComposeViewController::setCanSendMail(false);
    // None of the six rows leads to the feedback mail, so the test calls the controller's method
    // itself.
    about->displayFeedBackComposer();
    settle(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<platform::UIAlertController>(presented())) << "the no-mail alert";
    run("tap OK");

    platform::MFMailComposeViewController::setCanSendMail(true);
    about->displayFeedBackComposer();
    settle(1);
    auto composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(presented());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->modalPresentationStyle(), platform::UIModalPresentationStyle::PageSheet);
    const auto& mail = composer->mail();
    EXPECT_EQ(mail.subject, "Feedback Kestrin");
    EXPECT_EQ(mail.toRecipients, std::vector<std::string>{FeedbackMail::kFeedbackAddress});
    EXPECT_TRUE(mail.bodyIsHTML);
    // The expected width comes from the same facts the mail is filled with, so the test is not
    // tied to one device's number. The check for more than zero keeps a width of 0px from passing
    // as a match.
    const auto facts = FeedbackMail::currentFacts();
    EXPECT_GT(facts.tableWidth, 0);
    for (const std::string& part : {
             "table { width:" + std::to_string(facts.tableWidth) + "px;",
             std::string("Dear user,<br/>We hope you&#39;re enjoying"),
             std::string("iPhone &lt;b&gt;&amp;&quot;x&quot;"),
             std::string("Kestrin (0.1.0)"),
             std::string("Feature you&#39;d like to see in Kestrin</td><td></td>"),
             std::string("Thanks!<br/>Kestrin Team"),
         }) {
        EXPECT_NE(mail.body.find(part), std::string::npos) << part << "\n" << mail.body;
    }
    // The model put in unescaped would leave exactly this sequence in the body.
    EXPECT_EQ(mail.body.find("<b>&"), std::string::npos) << "the device name adds no markup";
    // A placeholder left unfilled would still stand in the text as %@ or %d.
    EXPECT_EQ(mail.body.find("%@"), std::string::npos);
    EXPECT_EQ(mail.body.find("%d"), std::string::npos);

    composer->userSent();
    settle(1);
    ASSERT_EQ(platform::MFMailComposeViewController::sentMails().size(), 1u);
    std::ifstream eml(platform::MFMailComposeViewController::sentMails()[0].file);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. The default-made iterator marks the end of the stream, so the whole file is
    // read.
    const std::string text((std::istreambuf_iterator<char>(eml)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Feedback Kestrin"), std::string::npos);
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::MFMailComposeViewController>(presented()))
        << "the delegate dismissed the composer";
}

TEST_F(AboutControllerTest, CreditsRowIsAsHighAsItsTextPlusTheRoomAroundIt) {
    auto board = platform::UIStoryboard::storyboardWithName(CreditsTableViewController::kStoryboardName);
    ASSERT_TRUE(board);
    auto credits = std::dynamic_pointer_cast<CreditsTableViewController>(board->instantiateInitialViewController());
    ASSERT_TRUE(credits);
    host(credits);
    auto& table = *credits->tableView();
    const double textHeight = credits->heightForText(credits->creditsLabel()->text().value_or(""));
    // Makes sure the real credits take more than one line; otherwise the row height check would
    // say nothing about wrapped text.
    EXPECT_GT(textHeight, credits->heightForText("Thanks")) << "the credits wrap over several lines";
    // The row follows the text: a text 100 points high would give a row of 286. The row in section
    // 1 keeps the fixed storyboard height instead.
    EXPECT_EQ(credits->tableViewHeightForRowAtIndexPath(table, NSIndexPath{0, 0}), textHeight + 186);
    EXPECT_EQ(credits->tableViewHeightForRowAtIndexPath(table, NSIndexPath{1, 0}),
              CreditsTableViewController::kStoryboardRowHeight);
    EXPECT_EQ(credits->creditsLabel()->font().pointSize, customBody().pointSize);
    EXPECT_EQ(credits->tripinLabel()->font().pointSize, customFootnote().pointSize);
    EXPECT_TRUE(onScreen("TriPin")) << screenText();
    screenshot("credits");

    // A one-line text still gets the room around it.
    credits->creditsLabel()->setText(std::string("Thanks"));
    const double oneLine = credits->heightForText("Thanks");
    EXPECT_GT(oneLine, 0);
    // The height is worked out from the label's present text at each call. A height remembered
    // from the long credits would fail here.
    EXPECT_EQ(credits->tableViewHeightForRowAtIndexPath(table, NSIndexPath{0, 0}), oneLine + 186);
}

TEST_F(AboutControllerTest, ProductPageShowsTheVersionAndHidesItsBarOnlyOnA480PointScreen) {
    // Registered once, before the loop: the lookup in each round still finds the storyboard after
    // the singletons are reset.
    FirstLaunchWorkflowStoryboard::registerStoryboard(std::make_shared<FakeShellServices>());
    const struct {
        double height;
        // 568 is the nearest taller height tried, so a rule that hid the bar on small screens in
        // general would fail there.
        bool barHidden;
    } screens[] = {{480, true}, {568, false}, {667, false}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.height);
        platform::DeviceProfile profile;
        profile.screenWidth = 320;
        profile.screenHeight = screen.height;
        platform::DeviceProfile::setCurrent(profile);
        platform::UIKitSingletons::resetForTesting();
        auto board = platform::UIStoryboard::storyboardWithName(FirstLaunchWorkflowStoryboard::kName);
        ASSERT_TRUE(board);
        auto page = std::dynamic_pointer_cast<AboutKestrinController>(
            board->instantiateViewControllerWithIdentifier(AboutKestrinController::kSceneIdentifier));
        ASSERT_TRUE(page);
        // An empty controller to present from. Its presentedViewController tells at the end of the
        // round whether Done really dismissed the page.
        auto root = std::make_shared<platform::UIViewController>();
        window = showInWindow(root);
        settle(1);
        navigation = std::make_shared<platform::UINavigationController>(page);
        root->presentViewController(navigation, false);
        settle(1);
        EXPECT_EQ(navigation->isNavigationBarHidden(), screen.barHidden);
        ASSERT_TRUE(page->versionLabel());
        EXPECT_EQ(page->versionLabel()->text().value_or(""), "This is Kestrin, v. 1");
        EXPECT_EQ(page->versionLabel()->font().pointSize, customHeadLine().pointSize);
        EXPECT_EQ(page->explanationLabel()->font().pointSize, customBody().pointSize);
        if (screen.height == 667) screenshot("product-page");
        // Done sits in the navigation bar; without the bar the page is closed from code.
        if (screen.barHidden) {
            page->DoneButtonPressed();
            settle(1);
        } else {
            run("tap Done");
        }
        EXPECT_FALSE(root->presentedViewController()) << "Done dismisses the page";
        // Each round builds its own window and navigation controller, so the old ones are let go
        // and settled before the next profile is set.
        window.reset();
        navigation.reset();
        settle(1);
    }
}

}  // namespace
}  // namespace kestrin::test
