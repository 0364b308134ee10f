/*
 * Checks the progress HUD, its variants with a check mark or cross, the messages that replace it,
 * and the separate waiting overlay. The HUD tests share one HUD object, whose visibility, content
 * view and superview are read after each step. Delays are tested from both sides by settling to
 * just before the deadline and then past it. Where a fade matters, the animation timing is put in
 * Clock mode, so that the state during the fade can be seen.
 */
#include "ZMExtensions/UIViewController+HUD.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/LoadingView.h"
#include "ZMExtensions/ProgressHUD.h"
#include "ZMExtensions/ProgressHUDProgressView.h"
#include "ZMExtensions/ProgressHUDSubtitleView.h"
#include "ZMExtensions/ProgressHUDTitleView.h"
#include "ZMExtensions/UIView+Extensions.h"
#include "ZMTestSupport.h"
#include "ZMUITestCase.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewAnimationTiming.h"

namespace {

using platform::UIAlertController;
using platform::UIViewController;
using zm::ProgressHUD;

// Offers two views of the HUD's state that can disagree: isVisible() turns false as soon as hiding
// starts, while hudOnScreen() stays true until a fade has ended.
class HUDTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        ZMUITestCase::SetUp();
        controller_ = std::make_shared<UIViewController>();
        window_ = showInWindow(controller_);
    }

    static std::shared_ptr<ProgressHUD> hud() { return ProgressHUD::sharedHUD(); }
    // True only when the HUD is a direct subview of this test's window, so a HUD left in another
    // window does not count.
    bool hudOnScreen() const { return hud()->superview() == window_; }
    std::shared_ptr<UIAlertController> shownAlert() const {
        // Null unless an alert is presented, which lets a test also check that there is none.
        return std::dynamic_pointer_cast<UIAlertController>(controller_->presentedViewController());
    }

    std::shared_ptr<UIViewController> controller_;
    std::shared_ptr<platform::UIWindow> window_;
};

TEST_F(HUDTest, ProgressHUDShowsAProgressViewInFrontAndCallsTheClosureAtOnce) {
    auto other = std::make_shared<platform::UIView>();
    // Added before the HUD so that there is a sibling to be in front of; in an otherwise empty
    // window the check on back() would prove little.
    window_->addSubview(other);
    int calls = 0;
    zm::showProgressHUD(*controller_, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hud()->isVisible());
    EXPECT_TRUE(hudOnScreen());
    EXPECT_EQ(window_->subviews().back(), hud());
    EXPECT_TRUE(std::dynamic_pointer_cast<zm::ProgressHUDProgressView>(hud()->contentView()));
    // Hidden without animation, so the removal from the window can be checked at once, with no
    // settle().
    zm::hideHUD(*controller_, false);
    EXPECT_FALSE(hud()->isVisible());
    EXPECT_FALSE(hud()->superview());
}

TEST_F(HUDTest, TitleHUDShowsTheTitleOverTheBuiltInCheckMarkWithoutAnAppImage) {
    zm::showTitleHUD(*controller_, "Saved", {});
    auto content = std::dynamic_pointer_cast<zm::ProgressHUDTitleView>(hud()->contentView());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->titleLabel()->text(), "Saved");
    EXPECT_EQ(content->imageView()->image(), ProgressHUD::checkmarkImage());
    EXPECT_TRUE(hud()->isVisible());
}

TEST_F(HUDTest, AppImagesReplaceTheCheckMarkAndCross) {
    zm::test::TempFolder resources;
    zm::test::writeFile(resources.path() / "checkmark.png", zm::test::pngHeader(20, 20));
    zm::test::writeFile(resources.path() / "cross.png", zm::test::pngHeader(20, 20));
    zm::test::MainBundleOverride bundle(resources.path());
    // Images are compared by pointer, so this holds only if looking up the same name twice gives
    // the same object.
    EXPECT_EQ(zm::hudCheckmarkImage(), platform::UIImage::imageNamed("checkmark"));
    EXPECT_NE(zm::hudCheckmarkImage(), ProgressHUD::checkmarkImage());
    EXPECT_EQ(zm::hudCrossImage(), platform::UIImage::imageNamed("cross"));
}

TEST_F(HUDTest, BuiltInPicturesAreDrawnAndDistinct) {
    // Counts the pixels that are not fully transparent. A missing image or bitmap counts as 0, so
    // it fails the checks below instead of crashing.
    const auto inked = [](const std::shared_ptr<platform::UIImage>& image) {
        auto bitmap = image ? image->cgImage() : nullptr;
        int count = 0;
        for (size_t y = 0; bitmap && y < bitmap->height(); ++y)
            for (size_t x = 0; x < bitmap->width(); ++x) count += bitmap->pixelAt(x, y).alpha > 0;
        return count;
    };
    EXPECT_GT(inked(ProgressHUD::checkmarkImage()), 0);
    EXPECT_GT(inked(ProgressHUD::crossImage()), 0);
    EXPECT_GT(inked(ProgressHUD::progressImage()), 0);
    EXPECT_NE(ProgressHUD::checkmarkImage(), ProgressHUD::crossImage());
    // Repeated calls have to return the same object, because other tests compare a view's image
    // with it by pointer.
    EXPECT_EQ(ProgressHUD::checkmarkImage(), ProgressHUD::checkmarkImage());
}

TEST_F(HUDTest, SubtitleHUDSaysErrorUnderTheCrossInEveryLanguage) {
    zm::test::TempFolder resources;
    // The translation is there to be ignored: a label that was looked up would read "Erreur".
    zm::test::writeFile(resources.path() / "Localizable.strings", "\"Error\" = \"Erreur\";\n");
    zm::test::MainBundleOverride bundle(resources.path());
    zm::showSubtitleHUD(*controller_, {});
    auto content = std::dynamic_pointer_cast<zm::ProgressHUDSubtitleView>(hud()->contentView());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->subtitleLabel()->text(), "Error");
    EXPECT_EQ(content->imageView()->image(), ProgressHUD::crossImage());
}

TEST_F(HUDTest, QuickCheckSwapsTheContentAndHidesAfterThreeTenths) {
    zm::showProgressHUD(*controller_, {});
    std::vector<std::string> events;
    // Records the HUD's state at the moment of the call, which gives the order of hiding and
    // calling and not just that both happened.
    zm::showQuickCheckAndHide(*controller_, [&] { events.push_back(hud()->isVisible() ? "visible" : "hidden"); });
    auto content = std::dynamic_pointer_cast<zm::ProgressHUDTitleView>(hud()->contentView());
    ASSERT_TRUE(content);
    // The quick check shows the picture alone, so the label has no text at all.
    EXPECT_FALSE(content->titleLabel()->text());
    EXPECT_EQ(content->imageView()->image(), ProgressHUD::checkmarkImage());
    EXPECT_TRUE(hud()->isVisible());
    // 0.29 s is just short of the 0.3 s delay; the further 0.02 s passes it.
    settle(0.29);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(hud()->isVisible());
    settle(0.02);
    // Hidden first, then the closure.
    EXPECT_EQ(events, std::vector<std::string>{"hidden"});
    EXPECT_FALSE(hudOnScreen());
}

TEST_F(HUDTest, QuickCheckWithoutAVisibleHUDShowsNothingAndStillCalls) {
    int calls = 0;
    zm::showQuickCheckAndHide(*controller_, [&] { ++calls; });
    EXPECT_FALSE(hud()->isVisible());
    EXPECT_FALSE(hud()->superview());
    // The closure keeps its 0.3 s delay although there is no HUD to hide, so callers can rely on
    // the same timing either way.
    settle(0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(hud()->superview());
}

TEST_F(HUDTest, CheckAndHideWithAnErrorHidesAtOnceShowsTheAlertAndNeverSucceeds) {
    // In Clock mode an animated hide would leave the HUD in the window for a while. Finding it
    // gone right after the call therefore proves that the hide was not animated.
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Clock);
    zm::showProgressHUD(*controller_, {});
    int successes = 0;
    zm::showCheckAndHide(*controller_, platform::Error::withDescription("Test", 1, "Could not save."),
                         [&] { ++successes; });
    // Not animated: gone at once.
    EXPECT_FALSE(hud()->isVisible());
    EXPECT_FALSE(hud()->superview());
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Could not save.");
    // Well past the 0.3 s after which the success path would have called the closure.
    settle(1);
    EXPECT_EQ(successes, 0);
}

TEST_F(HUDTest, CheckAndHideWithoutAnErrorChecksThenHidesAndSucceeds) {
    zm::showProgressHUD(*controller_, {});
    int successes = 0;
    zm::showCheckAndHide(*controller_, std::nullopt, [&] { ++successes; });
    EXPECT_TRUE(std::dynamic_pointer_cast<zm::ProgressHUDTitleView>(hud()->contentView()));
    EXPECT_FALSE(shownAlert());
    // Without an error the quick check is used, with its delay of 0.3 s.
    settle(0.3);
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(hud()->isVisible());
}

TEST_F(HUDTest, AnimatedHideFadesOnTheClockAndAShowInBetweenKeepsTheHUD) {
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Clock);
    zm::showProgressHUD(*controller_, {});
    zm::hideHUD(*controller_, true);
    EXPECT_FALSE(hud()->isVisible());
    EXPECT_TRUE(hudOnScreen());  // still fading
    // The fade has to run its full length before the HUD leaves the window.
    settle(ProgressHUD::kFadeDuration);
    EXPECT_FALSE(hudOnScreen());

    zm::showProgressHUD(*controller_, {});
    zm::hideHUD(*controller_, true);
    // Shown again while the earlier fade is still pending. The end of that fade must not remove
    // the HUD, which is why a whole second is let pass before looking.
    zm::showProgressHUD(*controller_, {});
    settle(1);
    EXPECT_TRUE(hud()->isVisible());
    EXPECT_TRUE(hudOnScreen());
}

TEST_F(HUDTest, MessageWithoutErrorHidesAndShowsAnUntitledAlertWhoseOKRunsTheBlock) {
    zm::showProgressHUD(*controller_, {});
    int calls = 0;
    zm::showMessage(*controller_, std::nullopt, std::nullopt, "All done", [&] { ++calls; });
    EXPECT_FALSE(hud()->superview());
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(alert->message(), "All done");
    // Showing the alert is not enough; the block waits for the tap on OK.
    EXPECT_EQ(calls, 0);
    alert->actionTapped(alert->actions().front());
    settle();
    EXPECT_EQ(calls, 1);
}

TEST_F(HUDTest, MessageWithAnErrorShowsTheErrorAndIgnoresTitleMessageAndBlock) {
    zm::showProgressHUD(*controller_, {});
    int calls = 0;
    // With an error present, the title "T", the message "M" and the block all have to be left out.
    zm::showMessage(*controller_, platform::Error::withDescription("Test", 2, "Broken"), std::string("T"), "M",
                    [&] { ++calls; });
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(alert->message(), "Broken");
    alert->actionTapped(alert->actions().front());
    settle();
    // Still 0 after the tap: the error alert's button is not connected to the block.
    EXPECT_EQ(calls, 0);
}

TEST_F(HUDTest, TimedHUDWaitsOnATimerWithoutHoldingTheMainThread) {
    int calls = 0;
    const double before = platform::Clock::now();
    zm::showHUDWithClosure(*controller_, 2.0, [&] { ++calls; });
    // The call returns at once: no time passed.
    EXPECT_EQ(platform::Clock::now(), before);
    EXPECT_TRUE(hud()->isVisible());
    EXPECT_EQ(calls, 0);
    // 1.9 s of the 2.0 s have passed, so the closure must still be waiting.
    settle(1.9);
    EXPECT_EQ(calls, 0);
    settle(0.1);
    EXPECT_EQ(calls, 1);

    // A zero delay still goes through the queue: the count stays 1 until settle() lets the work
    // run.
    zm::showHUDWithClosure(*controller_, 0.0, [&] { ++calls; });
    EXPECT_EQ(calls, 1);  // never inside the call
    settle();
    EXPECT_EQ(calls, 2);
}

TEST_F(HUDTest, TopViewIsTheNavigationControllersViewWhenThereIsOne) {
    auto inner = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<platform::UINavigationController>(inner);
    const auto navigationView = navigation->view();  // the stack is in place once the view loads
    // The inner controller's own view is passed over in favour of the view of the navigation
    // controller around it.
    EXPECT_EQ(zm::topView(*inner), navigationView);
    EXPECT_EQ(zm::topView(*controller_), controller_->view());
}

TEST_F(HUDTest, WaitingOverlayIsAddedOnceAndRemovedOnce) {
    auto inner = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<platform::UINavigationController>(inner);
    navigation->view();
    zm::showWaiting(*inner);
    // The second call must find the overlay that is already there and not stack another, or one
    // hideWaiting() would leave a copy behind.
    zm::showWaiting(*inner);
    int overlays = 0;
    // Adds 1 for each direct subview with the overlay's tag. viewWithTag() would not do, since it
    // returns a single match and would hide a duplicate.
    for (const auto& v : navigation->view()->subviews()) overlays += v->tag() == zm::kLoadingViewTag;
    EXPECT_EQ(overlays, 1);
    // The overlay belongs to the top view, here the navigation controller's, so the inner view
    // must not contain it.
    EXPECT_FALSE(inner->view()->viewWithTag(zm::kLoadingViewTag));
    zm::hideWaiting(*inner);
    EXPECT_FALSE(navigation->view()->viewWithTag(zm::kLoadingViewTag));
    // Nothing to hide: nothing happens.
    zm::hideWaiting(*inner);
}

TEST_F(HUDTest, HideWaitingRemovesAnOverlayOfTheLibrarysShowLoading) {
    // Both ways of showing an overlay use the same tag, and hiding goes by that tag, so the two
    // can be mixed.
    zm::ZMshowLoading(controller_->view());
    ASSERT_TRUE(controller_->view()->viewWithTag(zm::kLoadingViewTag));
    zm::hideWaiting(*controller_);
    EXPECT_FALSE(controller_->view()->viewWithTag(zm::kLoadingViewTag));
}

TEST_F(HUDTest, HideWaitingFadesOutOnTheClockBeforeRemoving) {
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Clock);
    zm::showWaiting(*controller_);
    // Holding the overlay keeps it alive after its removal, so that its superview can still be
    // asked for at the end.
    auto overlay = controller_->view()->viewWithTag(zm::kLoadingViewTag);
    ASSERT_TRUE(overlay);
    zm::hideWaiting(*controller_);
    EXPECT_EQ(overlay->superview(), controller_->view());
    // Alpha and scale already read as their end values while the overlay is still attached; only
    // the removal waits for the 0.7 s to pass.
    EXPECT_DOUBLE_EQ(overlay->alpha(), 0);
    EXPECT_EQ(overlay->transform(), platform::CGAffineTransformMakeScale(3, 3));
    settle(0.7);
    EXPECT_FALSE(overlay->superview());
}

TEST_F(HUDTest, WaitingClosureRunsLaterEvenWhenTheOverlayWasHidden) {
    int calls = 0;
    zm::showWaiting(*controller_, [&] { ++calls; });
    EXPECT_TRUE(controller_->view()->viewWithTag(zm::kLoadingViewTag));
    // Hidden before the 0.3 s are over. The closure is not tied to the overlay, so hiding does not
    // cancel it.
    zm::hideWaiting(*controller_);
    settle(0.29);
    EXPECT_EQ(calls, 0);
    settle(0.01);
    EXPECT_EQ(calls, 1);
}

}  // namespace
