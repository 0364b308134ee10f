/*
 * Drives the progress HUD helpers over a navigation screen that SetUp puts in a window. Some
 * helpers return the HUD of a given view at once, some hand it to a completion later, and the
 * quick texts take their HUD away again after a duration. The tests look the HUD up on
 * util::topView or on the screen's own view, and move time forward with settle, so the order of
 * settle calls and checks is what proves the timing.
 */
#include "ui/common/UIViewController+util.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIRoundProgressView.h"
#include "tests/ui/common/WaitingScreensFixture.h"
#include "ui/common/BlurredProgressHUD.h"

namespace kestrin::test {
namespace {

using platform::UIProgressHUD;
using platform::UIProgressHUDMode;

// A screen with some text, so that the HUD's pictures show what lies under it.
class NotesController : public platform::UIViewController {
public:
    void viewDidLoad() override {
        setTitle("Notes");
        for (int i = 0; i < 6; ++i) {
            // Labels start at y = 90 and step by 60, so the sixth (i = 5) runs from 390 to 430 and
            // the text spreads behind the HUD's box.
            auto label = std::make_shared<platform::UILabel>(platform::CGRect{{20, 90.0 + 60 * i}, {335, 40}});
            label->setText("Line " + std::to_string(i + 1) + " of the screen under the HUD");
            view()->addSubview(label);
        }
    }
};

class HUDTest : public WaitingScreensFixture {
protected:
    void SetUp() override {
        // The base SetUp goes first, because showInWindow and settle below rely on the fixture it
        // prepares.
        WaitingScreensFixture::SetUp();
        screen = std::make_shared<NotesController>();
        window = showInWindow(std::make_shared<platform::UINavigationController>(screen));
        settle();
    }

    // Looks the top view up afresh on each call, so it counts on whichever view is in front at
    // that moment. It dereferences the result and therefore needs a window with a subview.
    size_t hudCount() { return UIProgressHUD::allHUDsForView(*util::topView()).size(); }

    std::shared_ptr<NotesController> screen;
    // Kept so that a test can compare the top view with this window's subviews and add a cover to
    // it.
    std::shared_ptr<platform::UIWindow> window;
};

TEST_F(HUDTest, TwoRequestsShowOneHUDAndBothCompletionsGetIt) {
    // The completions capture this local by reference and run later, so the test must wait for
    // both before it returns.
    std::vector<std::shared_ptr<UIProgressHUD>> received;
    util::displayHUDIndicatorWithText("Saving", [&](const auto& hud) { received.push_back(hud); });
    util::displayHUDIndicatorWithText("Second text", [&](const auto& hud) { received.push_back(hud); });
    // Never inside the call.
    EXPECT_TRUE(received.empty());
    // An assertion rather than an expectation, since received[0] and received[1] are indexed
    // below.
    ASSERT_TRUE(settleUntil([&] { return received.size() == 2; }));

    EXPECT_EQ(hudCount(), 1u);
    auto hud = UIProgressHUD::HUDForView(*util::topView());
    EXPECT_EQ(received[0], hud);
    EXPECT_EQ(received[1], hud);
    // The first request's text stays; the second request adds its completion but does not replace
    // the label.
    EXPECT_EQ(hud->labelText(), std::optional<std::string>("Saving"));
    EXPECT_EQ(hud->mode(), UIProgressHUDMode::Indeterminate);
    EXPECT_TRUE(hud->isShowing());
    // The app's look: blurred, white labels, black spinner, dark box.
    auto blurred = std::dynamic_pointer_cast<BlurredProgressHUD>(hud);
    ASSERT_TRUE(blurred);
    EXPECT_TRUE(blurred->blur);
    EXPECT_EQ(blurred->cornerRadius, 10);
    EXPECT_EQ(blurred->margin, 20);
    EXPECT_EQ(blurred->mainTintColor(), platform::UIColor::blackColor());

    screenshot("hud-indeterminate");
    ASSERT_TRUE(blurred->blurView()) << "made when the HUD is laid out";
    EXPECT_EQ(blurred->blurView()->frame().origin, blurred->boxFrame().origin);

    // Hiding is followed by a second of settling before the count, so the check does not depend on
    // the HUD vanishing inside the call.
    util::hideHUDIndicatorOnView(util::topView());
    settle(1);
    EXPECT_EQ(hudCount(), 0u);
}

TEST_F(HUDTest, DeterminateCompletionComesAtLeastThreeTenthsOfASecondLater) {
    // Taken before the call, so the difference checked below covers the whole wait as the caller
    // sees it.
    const double start = platform::Clock::now();
    std::shared_ptr<UIProgressHUD> received;
    double calledAt = 0;
    util::displayDeterminateCircularHUDIndicatorWithText("Exporting", "3 items", [&](const auto& hud) {
        received = hud;
        calledAt = platform::Clock::now();
    });
    // At 0.2 seconds the HUD is already on the view with its texts, but the completion has not
    // run. A caller must not take a visible HUD as a sign that its work has begun.
    settle(0.2);
    EXPECT_FALSE(received);
    auto hud = UIProgressHUD::HUDForView(*util::topView());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), UIProgressHUDMode::Determinate);
    EXPECT_EQ(hud->detailsLabelText(), std::optional<std::string>("3 items"));

    // Brings the settled time to 0.2 + 0.1 = 0.3 seconds, the earliest moment allowed; settleUntil
    // then absorbs a small delay beyond it.
    settle(0.1);
    ASSERT_TRUE(settleUntil([&] { return received != nullptr; }));
    EXPECT_EQ(received, hud);
    EXPECT_GE(calledAt - start, 0.3);
    EXPECT_EQ(received->progress(), 0.0f);

    // The caller moves the progress on the HUD it received.
    received->setProgress(0.4f);
    // Reads the value from the round indicator, not from the HUD, to prove that setProgress
    // reaches the part that is drawn.
    auto round = std::dynamic_pointer_cast<platform::UIRoundProgressView>(received->indicator());
    ASSERT_TRUE(round);
    EXPECT_FLOAT_EQ(round->progress(), 0.4f);
    screenshot("hud-determinate");
}

TEST_F(HUDTest, SecondRequestsReuseTheViewsHUD) {
    auto view = screen->view();
    // This form returns the HUD directly and puts it on the given view, here the screen's own view
    // and not the top view.
    auto first = util::displayDeterminateCircularHUDIndicatorOnView(view, "Copying", 0);
    // A spinner request keeps the determinate HUD and its text.
    EXPECT_EQ(util::displayHUDIndicatorOnView(view, "Other"), first);
    EXPECT_EQ(first->labelText(), std::optional<std::string>("Copying"));
    // A determinate request changes only the grace time.
    EXPECT_EQ(util::displayDeterminateCircularHUDIndicatorOnView(view, "Again", 2.5), first);
    EXPECT_EQ(first->graceTime, 2.5);
    EXPECT_EQ(first->labelText(), std::optional<std::string>("Copying"));
    EXPECT_EQ(UIProgressHUD::allHUDsForView(*view).size(), 1u);

    // Null views are answered with no HUD.
    EXPECT_FALSE(util::displayHUDIndicatorOnView(nullptr, "x"));
    EXPECT_FALSE(util::displayDeterminateCircularHUDIndicatorOnView(nullptr, "x", 0));

    util::clearAllHUDInView(view);
    EXPECT_TRUE(UIProgressHUD::allHUDsForView(*view).empty());
}

TEST_F(HUDTest, QuickTextOverAHUDIsDroppedAndSchedulesNoHide) {
    auto hud = util::displayHUDIndicatorOnView(util::topView(), "Working");
    // Its duration of 1.0 would matter only if the text were shown; the HUD already on the view
    // makes the call do nothing.
    util::displayQuicklyText("Copied", 1.0);
    EXPECT_EQ(hudCount(), 1u);
    EXPECT_EQ(hud->labelText(), std::optional<std::string>("Working"));
    // Nothing was scheduled: the working HUD stays as long as its caller wants.
    settle(5);
    EXPECT_EQ(hudCount(), 1u);
    EXPECT_TRUE(hud->isShowing());
}

TEST_F(HUDTest, QuickTextHidesItselfAfterItsDuration) {
    util::diplayQuicklyText("Copied");
    auto hud = UIProgressHUD::HUDForView(*util::topView());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), UIProgressHUDMode::Text);
    // Text mode has no spinner or progress ring, so there is no indicator to read.
    EXPECT_FALSE(hud->indicator());
    EXPECT_EQ(hud->labelText(), std::optional<std::string>("Copied"));
    screenshot("hud-text");
    // Brackets the duration used when none is passed: the HUD is still there after 0.29 seconds
    // and gone after 0.29 + 0.02 = 0.31.
    settle(0.29);
    EXPECT_EQ(hudCount(), 1u);
    settle(0.02);
    EXPECT_EQ(hudCount(), 0u);
}

TEST_F(HUDTest, QuickTextWithAPictureAlwaysAddsAHUD) {
    util::displayQuicklyTextWithImageName("Saved", "FavoriteButton", 1.0);
    screenshot("hud-custom-view");
    settle(1.1);
    EXPECT_EQ(hudCount(), 0u);

    auto working = util::displayHUDIndicatorOnView(util::topView(), "Working");
    util::displayQuicklyTextWithImageName("Saved", "FavoriteButton", 1.0);
    // The picture form does not give way to the working HUD as the plain text form does, so two
    // HUDs now share the view and the lookup below gives the newer one.
    ASSERT_EQ(hudCount(), 2u);
    auto pictured = UIProgressHUD::HUDForView(*util::topView());
    EXPECT_EQ(pictured->mode(), UIProgressHUDMode::CustomView);
    auto picture = std::dynamic_pointer_cast<platform::UIImageView>(pictured->customView());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->image());
    // The front-most HUD is the one hidden after the duration.
    settle(1.1);
    ASSERT_EQ(hudCount(), 1u);
    EXPECT_EQ(UIProgressHUD::HUDForView(*util::topView()), working);

    // A name that names no picture gives an empty custom view.
    util::clearAllHUDInView(util::topView());
    // The text may be absent as well. The view was cleared first, so the HUD looked up next can
    // only be the one made here.
    util::displayQuicklyTextWithImageName(std::nullopt, "no-such-picture", 1.0);
    auto empty = std::dynamic_pointer_cast<platform::UIImageView>(UIProgressHUD::HUDForView(*util::topView())->customView());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->image());
}

TEST_F(HUDTest, DarkBlurAndNoBlurDrawTheBoxDifferently) {
    struct Case {
        bool blur;
        bool dark;
        const char* picture;
    };
    for (const Case& c : {Case{true, true, "hud-dark-blur"}, Case{false, false, "hud-no-blur"}}) {
        SCOPED_TRACE(c.picture);
        auto hud = std::make_shared<BlurredProgressHUD>(util::topView());
        // The look is set before the HUD is added and shown, because the blur view is made at
        // layout. For the same reason blurView is checked after the screenshot.
        hud->blur = c.blur;
        hud->darkBlur = c.dark;
        hud->setLabelText("Loading");
        util::topView()->addSubview(hud);
        hud->show(false);
        screenshot(c.picture);
        // Only the blur flag decides whether a blur view exists; the dark row has one too.
        EXPECT_EQ(hud->blurView() != nullptr, c.blur);
        // Leaves the top view without a HUD, so the next picture does not show two boxes.
        util::clearAllHUDInView(util::topView());
    }
}

TEST_F(HUDTest, TopViewIsTheKeyWindowsFrontSubview) {
    EXPECT_EQ(util::topView(), window->subviews().back());
    // A plain view with no controller is enough: the top view is found by its place among the
    // window's subviews, not through the controllers.
    auto cover = std::make_shared<platform::UIView>(window->bounds());
    window->addSubview(cover);
    EXPECT_EQ(util::topView(), cover);
}

}  // namespace
}  // namespace kestrin::test
