/*
 * Checks a progress view that shows a text under a turning image: its subviews, animation and
 * layout, and where the image comes from. The app's "progress" picture is used if there is one,
 * otherwise the HUD's own, so the tests take care of the image cache or the main bundle.
 */
#include "ZMExtensions/ZMHUDProgressSubtitle.h"

#include <any>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "ZMExtensions/ProgressHUD.h"
#include "ZMTestSupport.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CABasicAnimation.h"

namespace {

using zm::ZMHUDProgressSubtitle;

TEST(ZMHUDProgressSubtitleTest, TextUnderATurningImageInTheStandardBox) {
    // A "progress" picture cached by an earlier test would be found here in place of the HUD's
    // own.
    platform::UIImage::clearNamedImageCache();
    auto view = ZMHUDProgressSubtitle::create(std::string("Saving"));
    EXPECT_EQ(view->frame(), (platform::CGRect{{0, 0}, {265, 200}}));
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews()[0], view->imageView());
    EXPECT_EQ(view->subviews()[1], view->titleLabel());  // above the image
    EXPECT_EQ(view->titleLabel()->text(), "Saving");
    EXPECT_EQ(view->titleLabel()->numberOfLines(), 0);
    EXPECT_TRUE(view->titleLabel()->font().bold);
    EXPECT_DOUBLE_EQ(view->titleLabel()->font().pointSize, 17);
    EXPECT_DOUBLE_EQ(view->titleLabel()->textColor().alpha, 0.85);
    EXPECT_EQ(view->imageView()->contentMode(), platform::UIViewContentMode::ScaleAspectFit);
    // Without the app's "progress" picture, the HUD's own.
    EXPECT_EQ(view->imageView()->image(), zm::ProgressHUD::progressImage());

    auto animation = std::dynamic_pointer_cast<platform::CABasicAnimation>(
        view->imageView()->layer()->animationForKey("transform.rotation.z"));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->keyPath, "transform.rotation.z");
    // One full turn in radians; with no fromValue it starts from the layer's current angle.
    EXPECT_FLOAT_EQ(std::any_cast<float>(animation->toValue), 6.2831855f);
    EXPECT_FALSE(animation->fromValue.has_value());
    EXPECT_DOUBLE_EQ(animation->duration, 1.2);
    EXPECT_TRUE(animation->cumulative);
    // At 1.2 seconds a turn, this many repeats last about 81 years, so in effect the image never
    // stops.
    EXPECT_FLOAT_EQ(animation->repeatCount, 2147483648.0f);

    view->layoutSubviews();
    // At height 200 the image gets three quarters less 10, or 140, and the label one quarter, or
    // 50. The label starts at 140 but the image ends at 150, so they overlap by 10 and the label
    // has to be on top.
    EXPECT_EQ(view->imageView()->frame(), (platform::CGRect{{0, 10}, {265, 140}}));
    EXPECT_EQ(view->titleLabel()->frame(), (platform::CGRect{{0, 140}, {265, 50}}));
}

TEST(ZMHUDProgressSubtitleTest, EmptyTextAndOtherHeights) {
    auto view = ZMHUDProgressSubtitle::create(std::string());
    EXPECT_EQ(view->titleLabel()->text(), "");
    view->setFrame({{0, 0}, {120, 100}});
    view->layoutSubviews();
    // The same shares at height 100: 75 - 10 = 65 for the image and 25 for the label.
    EXPECT_EQ(view->imageView()->frame(), (platform::CGRect{{0, 10}, {120, 65}}));
    EXPECT_EQ(view->titleLabel()->frame(), (platform::CGRect{{0, 65}, {120, 25}}));
}

TEST(ZMHUDProgressSubtitleTest, FromANibThereIsNoTextAndTheAppPictureIsUsed) {
    zm::test::TempFolder resources;
    zm::test::writeFile(resources.path() / "progress.png", zm::test::pngHeader(30, 30));
    zm::test::MainBundleOverride bundle(resources.path());
    auto view = ZMHUDProgressSubtitle::fromNib({{0, 0}, {200, 120}});
    EXPECT_FALSE(view->titleLabel()->text());
    EXPECT_EQ(view->imageView()->image(), platform::UIImage::imageNamed("progress"));
}

}  // namespace
