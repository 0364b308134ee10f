/*
 * Checks the choices the util helpers make from the device and the kind of screen: orientation
 * defaults, the style of a modal wrapped in a navigation controller, and the index path a sender
 * stands for. A test sets the state first, with useModel for the device or showInWindow for the
 * screen, then calls the helper and reads the outcome back from the platform objects. Where
 * something may be presented, settle runs before presentedViewController is read.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewController.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/ui/common/WaitingScreensFixture.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin::test {
namespace {

using platform::UIInterfaceOrientation;

class PresentationDefaultsTest : public WaitingScreensFixture {};

TEST_F(PresentationDefaultsTest, OrientationDefaultsFollowTheDeviceProfile) {
    struct Case {
        const char* machine;
        bool tablet;
        platform::UIInterfaceOrientationMask mask;
        bool portraitFirst;
    };
    // Mask and preferred orientation are separate columns because they vary separately: iPhone7,1
    // supports every orientation yet still prefers portrait, while iPad4,1 has the same mask and
    // no portrait preference.
    const Case cases[] = {
        {"iPhone7,2", false, platform::UIInterfaceOrientationMaskPortrait, true},  // phone
        {"iPhone6,2", false, platform::UIInterfaceOrientationMaskPortrait, true},  // older phone
        {"iPhone8,1", false, platform::UIInterfaceOrientationMaskPortrait, true},  // later phone
        {"iPhone7,1", false, platform::UIInterfaceOrientationMaskAll, true},       // Plus
        {"iPhone8,2", false, platform::UIInterfaceOrientationMaskAll, true},       // Plus
        {"iPad4,1", true, platform::UIInterfaceOrientationMaskAll, false},         // tablet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        useModel(c.machine, c.tablet);
        EXPECT_TRUE(util::defaultShouldAutorotate());
        EXPECT_EQ(util::defaultSupportedInterfaceOrientations(), c.mask);
        // Pins the numeric value as well as the constant. Portrait is bit 1, so 1 << 1 = 2; the
        // four orientations together are 2 + 4 + 8 + 16 = 30.
        EXPECT_EQ(util::defaultSupportedInterfaceOrientations(), c.mask == 2 ? 2u : 30u);
        if (c.portraitFirst) {
            EXPECT_EQ(util::defaultPreferredInterfaceOrientationForPresentation(), UIInterfaceOrientation::Portrait);
        } else {
            // The tablet's expected value is read from the status bar at the time of the check, so
            // this row holds in whatever orientation the test application is.
            EXPECT_EQ(util::defaultPreferredInterfaceOrientationForPresentation(),
                      platform::UIApplication::sharedApplication()->statusBarOrientation());
        }
    }
}

TEST_F(PresentationDefaultsTest, ModalInNavigationControllerSuitsTheDevice) {
    struct Case {
        bool tablet;
        platform::UIModalPresentationStyle style;
        platform::UIModalTransitionStyle transition;
    };
    for (const Case& c : {Case{false, platform::UIModalPresentationStyle::FullScreen,
                               platform::UIModalTransitionStyle::CoverVertical},
                          Case{true, platform::UIModalPresentationStyle::FormSheet,
                               platform::UIModalTransitionStyle::CrossDissolve}}) {
        SCOPED_TRACE(c.tablet ? "tablet" : "phone");
        // The model has to be set before the helper is called, since the two rows differ in
        // nothing else that could change the style.
        useModel(c.tablet ? "iPad4,1" : "iPhone7,2", c.tablet);
        auto root = std::make_shared<platform::UIViewController>();
        showInWindow(root);
        auto shown = std::make_shared<platform::UIViewController>();
        // The helper gets the bare controller and does the wrapping itself, so the styles are
        // checked on the navigation controller, the object really presented.
        util::presentInNavControllerModalyFormSheetiPadFullScreeniPhoneViewController(*root, shown, false);
        settle(1);
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(root->presentedViewController());
        ASSERT_TRUE(navigation);
        EXPECT_EQ(navigation->topViewController(), shown);
        EXPECT_EQ(navigation->modalPresentationStyle(), c.style);
        EXPECT_EQ(navigation->modalTransitionStyle(), c.transition);
    }
}

TEST_F(PresentationDefaultsTest, LargeTypeWithoutItsScreenIsOnlyLogged) {
    auto root = std::make_shared<platform::UIViewController>();
    showInWindow(root);
    util::displayTextInLargeType(*root, "Secret words");
    // Gives a late presentation time to appear; without the wait the check below could pass merely
    // because it ran too early.
    settle(1);
    EXPECT_FALSE(root->presentedViewController());
}

// A table screen with two rows, the second selected.
class RowsController : public platform::UITableViewController {
public:
    // Answers two for whichever section is asked about. The selection is made by the test, after
    // the table is on screen.
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return 2; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override {
        return std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, "row");
    }
};

TEST_F(PresentationDefaultsTest, IndexPathForSenderByKindOfScreenAndSender) {
    auto table = std::make_shared<RowsController>();
    showInWindow(table);
    settle();
    const platform::NSIndexPath second = platform::NSIndexPath::indexPathForRow(1, 0);
    // Row 1 is selected while the cell below comes from row 0, so each result shows which route
    // was taken: a cell gives its own row, the table view gives the selected one.
    table->tableView()->selectRowAtIndexPath(second, false, platform::UITableViewScrollPosition::None);
    auto cell = table->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0));
    // UIKit answers null for a row that is not on screen, so this stops the test before a null
    // cell is used as the sender.
    ASSERT_TRUE(cell);
    EXPECT_EQ(util::indexPathForSender(*table, cell), platform::NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(util::indexPathForSender(*table, second), second);
    EXPECT_EQ(util::indexPathForSender(*table, table->tableView()), second);
    // A sender of an unrelated type and an empty sender both give no path, even though a row is
    // selected; the selection is not a general fallback.
    EXPECT_EQ(util::indexPathForSender(*table, std::string("text")), std::nullopt);
    EXPECT_EQ(util::indexPathForSender(*table, platform::UISender()), std::nullopt);

    auto collection = std::make_shared<platform::UICollectionViewController>(
        std::make_shared<platform::UICollectionViewFlowLayout>());
    // With no selection the result is empty, not a default such as item 0 of section 0.
    EXPECT_EQ(util::indexPathForSender(*collection, collection->collectionView()), std::nullopt)
        << "nothing selected";
    EXPECT_EQ(util::indexPathForSender(*collection, second), second);

    auto plain = std::make_shared<platform::UIViewController>();
    // The controller's kind counts too: an index path that the table and collection screens hand
    // back unchanged gives nothing on a plain screen.
    EXPECT_EQ(util::indexPathForSender(*plain, second), std::nullopt);
}

}  // namespace
}  // namespace kestrin::test
