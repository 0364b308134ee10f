// The tablet's background behind the main interface: the current category's
// picture blurred light, cross-dissolving when the category changes, with the
// strip under the bars drawn again once the last change has ended.

#include <gtest/gtest.h>

#include "items/CurrentCategoryManager.h"
#include "items/CategoryInteractionController.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "shell/DoorApplicationBackground.h"
#include "tests/shell/DoorAppFixture.h"
#include "ui/common/BlurImageManager.h"

namespace kestrin::test {
namespace {

constexpr const char* kOtherBackground = "All_WT_Landscape_ItemsBg.jpg";

class DoorApplicationBackgroundTest : public DoorAppTest {
protected:
    // The category opened last now shows that background, as opening one records it.
    void openCategoryWithBackground(const std::string& name) {
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(name),
                                                                    CurrentCategoryManager::kBackgroundImageLastOpen);
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kChangedCurrentCategory);
    }
    // The app on a tablet, unlocked: its background behind the interface.
    std::shared_ptr<DoorApplicationBackground> openTablet() {
        useTablet();
        launch();
        unlock();
        return door ? door->applicationBackground() : nullptr;
    }
    static std::shared_ptr<platform::UIImage> blurred(const std::string& name) {
        return BlurImageManager::imageNamed(name, DoorApplicationBackground::kBlurStyle);
    }
};

TEST_F(DoorApplicationBackgroundTest, APhoneHasNone) {
    launch();
    EXPECT_FALSE(door->applicationBackground());
}

TEST_F(DoorApplicationBackgroundTest, ATabletShowsTheCategoryBackgroundWithTheStripOnTop) {
    const auto background = openTablet();
    ASSERT_TRUE(background);
    const auto& view = background->applicationBackgroundView();
    const auto& strip = background->gradientImageView();
    EXPECT_EQ(view->superview(), door->view());
    EXPECT_EQ(door->view()->subviews().front(), view) << "under everything";
    EXPECT_EQ(view->image(), blurred(CurrentCategoryManager::sharedInstance()->backgroundImageName()));
    EXPECT_EQ(background->changeBackgroundCount(), 0);
    // The strip: 10 points of the background under the bars, faded out by its mask.
    EXPECT_EQ(strip->frame(), (platform::CGRect{{0, 64}, {door->view()->bounds().size.width, 10}}));
    ASSERT_TRUE(strip->image());
    EXPECT_EQ(strip->image()->size(), strip->frame().size);
    ASSERT_TRUE(strip->layer()->mask);
    EXPECT_TRUE(strip->layer()->mask->contents);
    EXPECT_EQ(strip->alpha(), 1.0);
    picture("tablet-background.png");

    // Another category: the strip hides while the picture cross-dissolves.
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Clock);
    openCategoryWithBackground(kOtherBackground);
    EXPECT_EQ(background->changeBackgroundCount(), 1);
    EXPECT_EQ(strip->alpha(), 0.0);
    settle(DoorApplicationBackground::kCrossDissolveDuration + 0.1);
    EXPECT_EQ(view->image(), blurred(kOtherBackground));
    EXPECT_EQ(background->changeBackgroundCount(), 0);
    EXPECT_EQ(strip->alpha(), 1.0);
    picture("tablet-background-changed.png");

    // The same picture again changes nothing.
    openCategoryWithBackground(kOtherBackground);
    EXPECT_EQ(background->changeBackgroundCount(), 0);
}

TEST_F(DoorApplicationBackgroundTest, OnlyTheLastOfQuickChangesDrawsTheStripAgain) {
    const auto background = openTablet();
    ASSERT_TRUE(background);
    const auto& strip = background->gradientImageView();
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Clock);
    openCategoryWithBackground(kOtherBackground);
    openCategoryWithBackground(CurrentCategoryManager::kDefaultBackground);
    EXPECT_EQ(background->changeBackgroundCount(), 2);
    EXPECT_EQ(strip->alpha(), 0.0);
    settle(DoorApplicationBackground::kCrossDissolveDuration + 0.1);
    EXPECT_EQ(background->changeBackgroundCount(), 0);
    EXPECT_EQ(strip->alpha(), 1.0);
    EXPECT_EQ(background->applicationBackgroundView()->image(), blurred(CurrentCategoryManager::kDefaultBackground));
}

// Turning the tablet: the strip takes the new width at once and is drawn
// again from the background 0.5 s later, at its new size.
TEST_F(DoorApplicationBackgroundTest, TurningTheTabletDrawsTheStripAgainHalfASecondLater) {
    const auto background = openTablet();
    ASSERT_TRUE(background);
    const auto& strip = background->gradientImageView();
    ASSERT_TRUE(strip->image());
    const double portraitWidth = strip->frame().size.width;
    struct Restore {
        ~Restore() { platform::UIDevice::currentDevice()->setOrientation(platform::UIDeviceOrientation::Portrait); }
    } restore;
    struct Step {
        const char* name;
        double after;       // seconds since the turn
        double drawnWidth;  // of the strip's picture
    };
    platform::UIDevice::currentDevice()->setOrientation(platform::UIDeviceOrientation::LandscapeLeft);
    const double landscapeWidth = door->view()->bounds().size.width;
    ASSERT_GT(landscapeWidth, portraitWidth);
    const Step steps[] = {
        {"just turned", 0, portraitWidth},
        {"not yet", DoorViewController::kGradientRedrawDelay - 0.1, portraitWidth},
        {"drawn again", DoorViewController::kGradientRedrawDelay + 0.1, landscapeWidth},
    };
    double at = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        settle(step.after - at);
        at = step.after;
        EXPECT_EQ(strip->frame().size.width, landscapeWidth);
        ASSERT_TRUE(strip->image());
        EXPECT_EQ(strip->image()->size().width, step.drawnWidth);
    }
}

}  // namespace
}  // namespace kestrin::test
