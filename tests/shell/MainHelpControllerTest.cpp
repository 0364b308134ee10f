/*
 * Checks the help screen's two layouts and its two buttons on a hosted controller. The first test
 * sends each orientation through refreshLayoutWithOrientation and reads the alpha and stacking
 * order of the portrait and landscape views. The second counts what reaches a recording delegate
 * and compares it with the URLs the shared application was asked to open.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "shell/MainHelpController.h"
#include "tests/shell/HostedScreenFixture.h"

namespace kestrin::test {
namespace {

// Counts the dismissal requests, so a test can tell one request from two.
class RecordingHelpDelegate : public MainHelpControllerDelegate {
public:
    void MainHelpDismiss(MainHelpController&) override { ++dismissals; }
    int dismissals = 0;
};

class MainHelpControllerTest : public HostedScreenTest {};

TEST_F(MainHelpControllerTest, OnlyPortraitOrientationsShowThePortraitLayout) {
    auto help = std::make_shared<MainHelpController>();
    host(help);
    EXPECT_EQ(help->portraitPlaceHolderView()->alpha(), 0) << "both start hidden";
    EXPECT_EQ(help->landscapePlaceHolderView()->alpha(), 0);
    EXPECT_FALSE(help->localisedLabels().empty());
    const struct {
        platform::UIInterfaceOrientation orientation;
        bool portrait;
    } cases[] = {
        {platform::UIInterfaceOrientation::Portrait, true},
        {platform::UIInterfaceOrientation::PortraitUpsideDown, true},
        {platform::UIInterfaceOrientation::LandscapeLeft, false},
        {platform::UIInterfaceOrientation::LandscapeRight, false},
        {platform::UIInterfaceOrientation::Unknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        // Each orientation is applied twice, first without and then with animation, and both ways
        // must end in the same state; settle lets the animation finish before the values are read.
        for (bool animated : {false, true}) {
            help->refreshLayoutWithOrientation(c.orientation, animated);
            settle(1);
            EXPECT_EQ(help->portraitPlaceHolderView()->alpha(), c.portrait ? 1 : 0);
            EXPECT_EQ(help->landscapePlaceHolderView()->alpha(), c.portrait ? 0 : 1);
            // UIKit draws the last subview on top, so the shown layout must also be the last one,
            // not just the opaque one.
            const auto& front = help->view()->subviews();
            const auto shown = c.portrait ? help->portraitPlaceHolderView() : help->landscapePlaceHolderView();
            EXPECT_EQ(front.back(), shown);
        }
    }
}

TEST_F(MainHelpControllerTest, ButtonsAskTheDelegateAndTheGuideOpensOutside) {
    auto help = std::make_shared<MainHelpController>();
    auto delegate = std::make_shared<RecordingHelpDelegate>();
    help->delegate = delegate;
    host(help);
    help->closeButtonPressed();
    EXPECT_EQ(delegate->dismissals, 1);
    EXPECT_TRUE(platform::UIApplication::sharedApplication()->openedURLs().empty());
    help->openOnlineDocumentation();
    // The count goes from 1 to 2: opening the guide also asks for dismissal, while the close
    // button opened no URL.
    EXPECT_EQ(delegate->dismissals, 2);
    EXPECT_EQ(platform::UIApplication::sharedApplication()->openedURLs(),
              std::vector<std::string>{MainHelpController::kDefaultGettingStartedPage});
}

}  // namespace
}  // namespace kestrin::test
