/*
 * Checks the launcher's item view, the class object, and the scroll view that holds such views. A
 * view is tested either alone, by calling its methods, or as one of six in a window, by sending
 * strokes through a terminal presenter. The views of a test report to one recording launcher,
 * whose list of calls is compared, order included, with what a gesture or change of state should
 * cause. A view gets its card from that launcher when it becomes visible, so setVisible comes
 * before the checks of card and caption.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/browse/LauncherFixture.h"
#include "ui/browse/LauncherScrollView.h"
#include "ui/browse/customButton.h"

namespace kestrin::test {

namespace {

class LauncherItemViewTest : public UIKitTestCase {
protected:
    // The default height of 146 is 126 for the card plus 20 for the caption at full scale, and the
    // expected frames below rely on it. The title is what the launcher's cardFor entries show.
    std::shared_ptr<object> itemView(const std::string& title, const platform::CGRect& frame = {{0, 0}, {200, 146}}) {
        auto view = object::initWithFrame(frame);
        view->item = LauncherItem::initWithTitleURL(title, "");
        view->setParentLauncherView(launcher);
        return view;
    }
    // A launcher screen: its scroll view holds the views three to a row.
    std::shared_ptr<LauncherScrollView> showLauncher(const std::vector<std::shared_ptr<object>>& views) {
        auto screen = std::make_shared<platform::UIViewController>();
        window_ = showInWindow(screen);
        auto scroll = std::make_shared<LauncherScrollView>(screen->view()->bounds());
        scroll->setBackgroundColor(platform::UIColor::whiteColor());
        screen->view()->addSubview(scroll);
        for (size_t i = 0; i < views.size(); ++i) {
            // Columns step by 242 and rows by 190, so view 1 starts at (284, 80) and view 4 at
            // (284, 270). The strokes of the tap test are worked out from these numbers and must
            // change with them.
            views[i]->setFrame({{42 + 242.0 * double(i % 3), 80 + 190.0 * double(i / 3)}, {200, 146}});
            views[i]->layoutViewsWithScalingFactor(1, 1, false);
            scroll->addSubview(views[i]);
        }
        // Adding 2 before the division rounds the rows up: 6 views give 8 / 3 = 2 rows and a
        // height of 460, while 7 would give 3 rows.
        scroll->setContentSize({screen->view()->bounds().size.width, 80 + 190.0 * double((views.size() + 2) / 3)});
        settle();
        return scroll;
    }
    void run(const std::string& command) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        settle();
    }

    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<platform::UIWindow> window_;
    // Declared before presenter, which is built from them: members are constructed in this order
    // and destroyed in reverse, so the streams outlive it.
    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
};

TEST_F(LauncherItemViewTest, TheCardAndCaptionScaleAndTheCaptionShowsOnATabletOnly) {
    struct Case {
        bool tablet;
        double factor;
        double captionHeight;
    };
    // The phone cases come first because nothing in the loop switches back once useTablet has been
    // called.
    for (const auto& c : std::vector<Case>{{false, 1, 0}, {false, 0.5, 0}, {true, 1, 20}, {true, 0.5, 10}}) {
        if (c.tablet) useTablet();
        auto view = itemView("Bank");
        view->setVisible(true);
        view->layoutViewsWithScalingFactor(c.factor, 0.5, false);
        ASSERT_TRUE(view->cardView());
        // The card shrinks towards the view's origin: 200 by 126 at factor 1, 100 by 63 at factor
        // 0.5. The second argument of the layout call, 0.5, comes back below as the caption's
        // alpha.
        EXPECT_EQ(view->cardView()->frame(), (platform::CGRect{{0, 0}, {200 * c.factor, 126 * c.factor}}));
        EXPECT_DOUBLE_EQ(view->textLabel()->frame().size.height, c.captionHeight);
        // The caption stays at the bottom edge of the unscaled view, so its top is at 126 when 20
        // high, at 136 when 10 high, and at 146 on a phone.
        EXPECT_DOUBLE_EQ(view->textLabel()->frame().origin.y, 146 - c.captionHeight);
        EXPECT_DOUBLE_EQ(view->textLabel()->font().pointSize, 16 * c.factor);
        EXPECT_DOUBLE_EQ(view->textLabel()->alpha(), 0.5);
        EXPECT_DOUBLE_EQ(view->currentScalingFactor(), c.factor);
        view->setText("Bank");
        EXPECT_EQ(view->textLabel()->text().has_value(), c.tablet) << "a caption on a tablet only";
    }
}

TEST_F(LauncherItemViewTest, BecomingVisibleAsksForTheCardAndHidingDropsIt) {
    auto view = itemView("Bank");
    view->setVisible(true);
    // The repeated call changes no state, so it must not ask the launcher for a second card.
    view->setVisible(true);
    EXPECT_EQ(launcher->calls, std::vector<std::string>{"cardFor Bank"}) << "asked once per change";
    ASSERT_TRUE(view->cardView());
    // A reload of a visible view does ask again, which makes the second entry; the reload after
    // hiding must leave the count at 2.
    view->reloadObject();
    EXPECT_EQ(launcher->calls.size(), 2u);
    view->setVisible(false);
    EXPECT_FALSE(view->cardView());
    view->reloadObject();
    EXPECT_EQ(launcher->calls.size(), 2u) << "an invisible view asks for nothing";
    launcher->giveCards = false;
    view->setVisible(true);
    EXPECT_FALSE(view->cardView()) << "a launcher without delegate leaves the view empty";
}

TEST_F(LauncherItemViewTest, TheProgressBarShowsOnlyPercentagesFrom0To100) {
    struct Case {
        std::optional<double> percent;
        bool shown;
        float progress;
    };
    auto view = itemView("Upload");
    view->setVisible(true);
    // A value that shows the bar is followed by one that must take it away again. Zero still shows
    // an empty bar, unlike -1 or no value at all.
    for (const auto& c : std::vector<Case>{{50, true, 0.5f}, {150, false, 0}, {100, true, 1}, {-1, false, 0},
                                           {0, true, 0}, {std::nullopt, false, 0}}) {
        view->updateProgressStatusWith(c.percent);
        EXPECT_EQ(view->progressView() != nullptr, c.shown) << c.percent.value_or(-999);
        if (!view->progressView()) continue;
        EXPECT_FLOAT_EQ(view->progressView()->progress(), c.progress);
        // The bar is 80 wide and centred in 200, which leaves 60 on either side, and its lower
        // edge stays 7 above the bottom of the 126 high card.
        const auto bar = view->progressView()->frame();
        EXPECT_DOUBLE_EQ(bar.origin.x, 60);
        EXPECT_DOUBLE_EQ(bar.size.width, 80);
        EXPECT_DOUBLE_EQ(bar.origin.y + bar.size.height, 126 - 7);
    }
}

TEST_F(LauncherItemViewTest, SpinnerAndDragLook) {
    auto view = itemView("Bank");
    view->setVisible(true);
    view->startAnimating(true);
    // Holding the spinner here keeps it alive after the view drops it, so the test can still see
    // that it has left its superview.
    auto spinner = view->activityView();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    // The middle of the card, 200 / 2 and 126 / 2, and not that of the whole view with its
    // caption.
    EXPECT_EQ(spinner->center(), (platform::CGPoint{100, 63}));
    view->startAnimating(false);
    EXPECT_FALSE(view->activityView());
    EXPECT_FALSE(spinner->superview());

    view->setDragging(true);
    EXPECT_EQ(view->transform(), platform::CGAffineTransformMakeScale(1.4, 1.4));
    platform::UITapGestureRecognizer tap;
    EXPECT_FALSE(view->gestureRecognizerShouldBegin(tap)) << "no tap while dragged";
    view->setDragging(false);
    EXPECT_EQ(view->transform(), platform::CGAffineTransformIdentity);
    EXPECT_TRUE(view->gestureRecognizerShouldBegin(tap));
}

TEST_F(LauncherItemViewTest, ATapReachesTheLauncherAndInEditModeTogglesTheSelection) {
    // Captions need a tablet, so the device is chosen before the views are built and laid out.
    useTablet();
    std::vector<std::shared_ptr<object>> views;
    for (const char* title : {"Bank", "Mail", "Notes", "Passport", "Wi-Fi", "Licence"}) {
        views.push_back(itemView(title));
    }
    showLauncher(views);
    for (const auto& view : views) {
        view->setVisible(true);
        view->setText(view->item->title);
    }
    views[4]->updateProgressStatusWith(40);
    views[5]->startAnimating(true);
    // View 1 enters edit mode already selected, so the later tap on it has a selection to take
    // away.
    views[1]->setEditing(true);
    views[1]->buttonSelectPressed();
    settle();
    const auto folder = screenshotsFolder() / "ui-browse";
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(presenter.writeScreenshot((folder / "launcher.png").string(), &error)) << error;

    // Drops the cardFor entries left by setVisible, so that the list holds the tap alone.
    launcher->calls.clear();
    run("stroke 142,143");
    // The launcher's scroll view pans alongside: the launcher hears an up-inside with no view first.
    EXPECT_EQ(launcher->calls, (std::vector<std::string>{"touchedDown", "upInside(none)", "invalidateLongTimePressure",
                                                         "singleTap", "ended", "upInside"}));

    // In edit mode the button over the view takes the tap and still lets the view see it.
    ASSERT_TRUE(views[1]->editionButton());
    EXPECT_TRUE(views[1]->isSelected());
    EXPECT_TRUE(views[1]->editionButton()->currentImage());
    // The last subview lies in front, which is how the button gets the touch before the view
    // beneath it.
    EXPECT_EQ(views[1]->subviews().back(), views[1]->editionButton());
    launcher->calls.clear();
    // The centre of view 1's card: 284 + 100 across and 80 + 63 down. The first stroke, 142,143,
    // is the same point of view 0.
    run("stroke 384,143");
    EXPECT_FALSE(views[1]->isSelected());
    EXPECT_FALSE(views[1]->editionButton()->currentImage());
    // Unlike the tap outside edit mode, this one brings no up-inside without a view and no
    // invalidateLongTimePressure.
    EXPECT_EQ(launcher->calls, (std::vector<std::string>{"touchedDown", "singleTap", "ended", "upInside"}));
    views[1]->setEditing(false);
    EXPECT_FALSE(views[1]->editionButton());
}

// One pan stands for both recognisers. The answer is yes in either state; what differs is the
// report, since a dragged view must not tell the launcher of an up-inside.
TEST_F(LauncherItemViewTest, APanAlongsideCancelsItselfWhileDragging) {
    auto view = itemView("Bank");
    auto pan = std::make_shared<platform::UIPanGestureRecognizer>();
    EXPECT_TRUE(view->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*pan, *pan));
    EXPECT_EQ(launcher->calls, std::vector<std::string>{"upInside(none)"});
    view->setDragging(true);
    launcher->calls.clear();
    EXPECT_TRUE(view->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*pan, *pan));
    EXPECT_TRUE(pan->isEnabled());
    EXPECT_TRUE(launcher->calls.empty());
}

TEST_F(LauncherItemViewTest, TheLauncherScrollViewCancelsContentTouchesOnlyWhenNotDelayed) {
    LauncherScrollView scroll;
    scroll.delaysContentTouches = true;
    EXPECT_FALSE(scroll.touchesShouldCancelInContentView(nullptr));
    scroll.delaysContentTouches = false;
    EXPECT_TRUE(scroll.touchesShouldCancelInContentView(nullptr));
}

}  // namespace

}  // namespace kestrin::test
