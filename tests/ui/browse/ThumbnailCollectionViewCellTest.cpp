/*
 * Drives one thumbnail cell and reads the outcome back from its card view: subviews, layer
 * animations, transform and title text. Two hooks steer the cell. The randomBelow function
 * replaces the random draw behind the jiggle tilt, and the recording delegate decides whether a
 * jiggle may run and notes which cell a menu action came from. Several tests depend on call order,
 * because the jiggle flag outlives a pause and decides what later calls do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/UIFont.h"
#include "platform/uikit/CABasicAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UILabel.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/cards/CardView.h"
#include "ui/browse/ThumbnailCollectionViewCell.h"
#include "ui/common/iconFont.h"

namespace kestrin::test {

namespace {

class RecordingMenuDelegate : public MyMenuDelegate {
public:
    void copyPasswordForCell(const std::shared_ptr<ThumbnailCollectionViewCell>& cell) override {
        // Kept as a bare address for an identity check; the fixture owns the cell for as long as
        // the test reads it.
        copied = cell.get();
    }
    bool shouldPauseJigglingAnimation() override { return pause; }
    const ThumbnailCollectionViewCell* copied = nullptr;
    bool pause = false;
};

class ThumbnailCollectionViewCellTest : public UIKitTestCase {
protected:
    // A new fixture object is built for each test, so checks, animations and delegates never carry
    // over.
    std::shared_ptr<ThumbnailCollectionViewCell> cell_ = ThumbnailCollectionViewCell::make({{0, 0}, {159, 130}}, true);
};

TEST_F(ThumbnailCollectionViewCellTest, TheSelectionMarkIsOneWhiteDiscCentredOnTheCard) {
    // Red here makes the later check for a white background meaningful: the disc must not take
    // this colour.
    cell_->checkColor = platform::UIColor::redColor();
    cell_->setIsChecked(true);
    auto first = cell_->checkedView();
    ASSERT_TRUE(first);
    // Checked again without unchecking. The pointer in first keeps the old disc alive, so the new
    // one cannot reuse its address and the inequality below is reliable.
    cell_->setIsChecked(true);
    ASSERT_TRUE(cell_->checkedView());
    EXPECT_NE(cell_->checkedView(), first);
    long marks = 0;
    for (const auto& view : cell_->cardView()->subviews()) marks += view == cell_->checkedView() ? 1 : 0;
    EXPECT_EQ(marks, 1);
    EXPECT_FALSE(first->superview()) << "checking twice leaves one mark";
    const auto disc = cell_->checkedView();
    EXPECT_EQ(disc->backgroundColor(), platform::UIColor::whiteColor());
    // A radius of half the height turns a square view into a circle.
    EXPECT_DOUBLE_EQ(disc->layer()->cornerRadius, disc->frame().size.height / 2);
    // The disc's centre is in the card's own coordinates, so the card's origin plays no part.
    EXPECT_DOUBLE_EQ(disc->center().x, cell_->cardView()->frame().size.width / 2);
    EXPECT_DOUBLE_EQ(disc->center().y, cell_->cardView()->frame().size.height / 2);
    ASSERT_EQ(disc->subviews().size(), 1u);
    // The local disc pointer keeps the removed view alive, so its missing superview can still be
    // read.
    cell_->setIsChecked(false);
    EXPECT_FALSE(cell_->checkedView());
    EXPECT_FALSE(disc->superview());
}

TEST_F(ThumbnailCollectionViewCellTest, TheJiggleTiltStaysWithinItsRangeAndEachCellDrawsItsOwn) {
    struct Case {
        unsigned drawn;
        double degrees;
    };
    // The tilt is 0.7 degrees plus the drawn number / 500: 250 gives 0.7 + 0.5 = 1.2, and 499, the
    // largest possible draw, gives 1.698.
    for (const auto& c : std::vector<Case>{{0, 0.7}, {250, 1.2}, {499, 1.698}}) {
        cell_->randomBelow = [&](unsigned bound) {
            EXPECT_EQ(bound, 500u);
            return c.drawn;
        };
        cell_->startJiggling();
        EXPECT_NEAR(cell_->lastJiggleDegrees(), c.degrees, 1e-6);
        // The jiggle is restarted in each pass without a stop, so the animation under this key has
        // to be the newest one for the angles to match.
        auto animation = std::dynamic_pointer_cast<platform::CABasicAnimation>(
            cell_->cardView()->layer()->animationForKey(ThumbnailCollectionViewCell::kJiggleAnimationKey));
        ASSERT_TRUE(animation);
        // This is one way only; with the reversal a full swing takes 0.2 seconds.
        EXPECT_DOUBLE_EQ(animation->duration, 0.1);
        EXPECT_TRUE(animation->autoreverses);
        EXPECT_GT(animation->repeatCount, 1e18f);
        // The layer rotates in radians, so 1.2 degrees becomes about 0.02094, swinging equally far
        // to both sides of upright.
        EXPECT_NEAR(std::any_cast<double>(animation->toValue), c.degrees * std::numbers::pi / 180, 1e-6);
        EXPECT_NEAR(std::any_cast<double>(animation->fromValue), -c.degrees * std::numbers::pi / 180, 1e-6);
    }
    // With the default generator every tilt lies in [0.7, 1.7) degrees.
    cell_->randomBelow = nullptr;
    for (int i = 0; i < 200; ++i) {
        cell_->startJiggling();
        EXPECT_GE(cell_->lastJiggleDegrees(), 0.7 - 1e-6);
        EXPECT_LT(cell_->lastJiggleDegrees(), 1.7);
    }
}

TEST_F(ThumbnailCollectionViewCellTest, APausedJiggleKeepsItsFlagAndStartsAgainWhenUnpaused) {
    auto owner = std::make_shared<RecordingMenuDelegate>();
    cell_->delegate = owner;
    owner->pause = true;
    // The request is remembered although the delegate holds it back, which is why unPauseJiggling
    // can start it later without another startJiggling.
    cell_->startJiggling();
    EXPECT_TRUE(cell_->isJiggling());
    EXPECT_TRUE(cell_->cardView()->layer()->animationKeys().empty()) << "the delegate asked to wait";
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(cell_->cardView()->transform()));
    owner->pause = false;
    cell_->unPauseJiggling();
    EXPECT_FALSE(cell_->cardView()->layer()->animationKeys().empty());
    EXPECT_FALSE(platform::CGAffineTransformIsIdentity(cell_->cardView()->transform()));
    // Pausing removes the animation but keeps the flag, whereas stopJiggling clears both. That
    // difference lets setHidden(false) resume here and keeps the last unPauseJiggling without
    // effect.
    cell_->pauseJiggling();
    EXPECT_TRUE(cell_->isJiggling());
    EXPECT_TRUE(cell_->cardView()->layer()->animationKeys().empty());
    // A cell shown again after a drag resumes.
    cell_->setHidden(false);
    EXPECT_FALSE(cell_->cardView()->layer()->animationKeys().empty());
    cell_->stopJiggling();
    EXPECT_FALSE(cell_->isJiggling());
    EXPECT_TRUE(cell_->cardView()->layer()->animationKeys().empty());
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(cell_->cardView()->transform()));
    cell_->unPauseJiggling();
    EXPECT_TRUE(cell_->cardView()->layer()->animationKeys().empty());
}

TEST_F(ThumbnailCollectionViewCellTest, AFavouriteTitleEndsWithAYellowStarInTheIconFont) {
    const auto star = iconFont::stringForIconName("icon-star");
    // Must hold before the table below dereferences the star.
    ASSERT_TRUE(star);
    struct Case {
        std::optional<std::string> title;
        bool favorite;
        std::string shown;
    };
    // A missing title counts as empty, but the space before the star stays.
    for (const auto& c : std::vector<Case>{{"Bank", true, "Bank " + *star},
                                           {"Bank", false, "Bank"},
                                           {std::nullopt, true, " " + *star},
                                           {std::nullopt, false, ""}}) {
        cell_->setTitle(c.title);
        cell_->setFavorite(c.favorite);
        const auto text = cell_->titleAttributedString();
        EXPECT_EQ(text.string(), c.shown);
        EXPECT_EQ(cell_->titleLabel()->attributedText()->string(), c.shown);
        // The last row shows an empty text, where length() - 1 would name no character.
        if (!c.favorite) continue;
        const size_t last = text.length() - 1;
        EXPECT_EQ(std::any_cast<platform::UIColor>(text.attributeAtIndex(platform::NSForegroundColorAttributeName, last)),
                  platform::UIColor::yellowColor());
        const auto font = std::any_cast<platform::UIFont>(text.attributeAtIndex(platform::NSFontAttributeName, last));
        // Size 12 only serves to obtain the font's name; the star's size has to follow the title
        // label instead.
        EXPECT_EQ(font.fontName, iconFont::iconFontAtSize(12)->fontName);
        EXPECT_DOUBLE_EQ(font.pointSize, cell_->titleLabel()->font().pointSize);
    }
}

TEST_F(ThumbnailCollectionViewCellTest, MenuActionsReachTheDelegateOnlyWhereItAnswers) {
    auto owner = std::make_shared<RecordingMenuDelegate>();
    cell_->delegate = owner;
    cell_->copyPassword();
    EXPECT_EQ(owner->copied, cell_.get());
    cell_->openPrivateBrowser();  // not answered: nothing happens
    cell_->viewInFullscreen();
    // Drops the test's own reference to the delegate; the call after it passes by simply
    // returning.
    owner.reset();
    cell_->copyPassword();  // no delegate left
}

}  // namespace

}  // namespace kestrin::test
