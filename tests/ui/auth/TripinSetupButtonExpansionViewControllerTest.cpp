/*
 * Checks the overlay that lays one key over its cell, splits it into colour, digit and shape, and
 * hands the chosen part to a delegate. Each overlay test builds the controller through the fixture
 * and gives it a key and a cell index before anything is split or pressed. Moves and border
 * colours are animated, so the tests let 0.3 s pass before they look at the result. The last two
 * tests draw the ring and the dome on their own.
 */
#include "ui/auth/tripin/TripinSetupButtonExpansionViewController.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/auth/tripin/TripinDigitCircleView.h"
#include "ui/auth/tripin/TripinHalfCircle.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin::test {
namespace {

class RecordingPartDelegate : public TripinSetupButtonExpansionViewControllerDelegate {
public:
    // A cancel arrives as an empty optional; it is noted as "(none)" so that it keeps its place in
    // the order of the calls.
    void didChooseTripinPart(const std::optional<std::string>& part) override { parts.push_back(part.value_or("(none)")); }
    std::vector<std::string> parts;
};

class TripinSetupButtonExpansionViewControllerTest : public UIKitTestCase {
protected:
    std::shared_ptr<TripinSetupButtonExpansionViewController> overlay(bool dark) {
        auto controller = std::make_shared<TripinSetupButtonExpansionViewController>();
        controller->setIsDarkMode(dark);
        controller->setDelegate(delegate);
        controller->view()->setFrame(platform::CGRectMake(0, 0, 265, 340));
        return controller;
    }
    // Held by the fixture, so a test can read the parts after the controller has called back.
    std::shared_ptr<RecordingPartDelegate> delegate = std::make_shared<RecordingPartDelegate>();
    const TripinButtonComponent red{"D-0", "C-Red", "S-Clover"};
};

TEST_F(TripinSetupButtonExpansionViewControllerTest, TheKeyOfTheLastRowIsStackedOnItsCellAndSplitOnItsRow) {
    auto controller = overlay(false);
    controller->initWithTripinButton(red, 10);
    // The three parts rest side by side on their row. To stack them, the circle moves 94 to the
    // right and the shape 95 to the left, onto the digit, which stays where it is; all of them go
    // down 264 to the cell's row.
    EXPECT_EQ(controller->circleView()->transform().tx, 94);
    EXPECT_EQ(controller->circleView()->transform().ty, 264);
    EXPECT_EQ(controller->digitView()->transform().tx, 0);
    EXPECT_EQ(controller->shapeView()->transform().tx, -95);
    EXPECT_EQ(controller->circleButton()->transform().ty, 264);
    controller->applySplitModeOnComponents();
    // The split moves the parts sideways only: tx goes back to 0 and ty keeps the row. The check
    // on the button needs the animation to be over.
    settle(0.3);
    for (const auto& part : {controller->circleView(), controller->digitView(), controller->shapeView()}) {
        EXPECT_EQ(part->transform().tx, 0);
        EXPECT_EQ(part->transform().ty, 264);
    }
    EXPECT_FALSE(controller->circleButton()->isHidden()) << "the buttons show when the split ends";
    EXPECT_TRUE(controller->circleView()->isFull());
}

TEST_F(TripinSetupButtonExpansionViewControllerTest, EachButtonHandsOverItsPartAndCancelNothing) {
    auto controller = overlay(false);
    controller->initWithTripinButton(red, 10);
    controller->circleButtonPressed();
    controller->digitButtonPressed();
    controller->shapeButtonPressed();
    // Cancel also calls the delegate, so whoever opened the overlay hears of its end either way.
    controller->cancelButtonpressed();
    EXPECT_EQ(delegate->parts, (std::vector<std::string>{"C-Red", "D-0", "S-Clover", "(none)"}));
}

TEST_F(TripinSetupButtonExpansionViewControllerTest, SplitBordersAreBlackInDarkModeAndTheLastAnimationStartedWins) {
    struct Case {
        bool dark;
        platform::UIColor border;
    };
    for (const Case& c : {Case{false, platform::UIColor::whiteColor()}, Case{true, platform::UIColor::blackColor()}}) {
        SCOPED_TRACE(c.dark);
        auto controller = overlay(c.dark);
        controller->initWithTripinButton(red, 4);
        controller->applySplitModeOnComponents();
        settle(0.3);
        for (const auto& part : {controller->circleView(), controller->digitView(), controller->shapeView()})
            EXPECT_EQ(part->layer()->borderColor, c.border);
        // Folding back before the split's border animation ended: the key's colour wins.
        controller->applySplitModeOnComponents();
        // No time passes between the two calls, so two border animations overlap. Were the earlier
        // one to finish last, the border would stay white or black on a folded key.
        controller->applyNormalModeOnComponents();
        settle(0.3);
        for (const auto& part : {controller->circleView(), controller->digitView(), controller->shapeView()})
            EXPECT_EQ(part->layer()->borderColor, red.colorValue());
    }
}

TEST_F(TripinSetupButtonExpansionViewControllerTest, ARingShowsItsFillOnlyWhileFull) {
    auto ring = std::make_shared<TripinDigitCircleView>(platform::CGRectMake(0, 0, 76, 76));
    EXPECT_EQ(ring->layer()->borderWidth, 2.5);
    EXPECT_EQ(ring->layer()->borderColor, platform::UIColor::whiteColor());
    // Half of the 76 side, which rounds the square into a circle.
    EXPECT_EQ(ring->layer()->cornerRadius, 38);
    EXPECT_EQ(ring->backgroundColor(), platform::UIColor::clearColor());
    ring->setLayerBackgroundColor(platform::UIColor::redColor());
    // The fill is kept but not shown while the ring is not full; setIsFull(true) below brings out
    // the red that was set here.
    EXPECT_EQ(ring->backgroundColor(), platform::UIColor::clearColor());
    ring->setIsFull(true);
    EXPECT_EQ(ring->backgroundColor(), platform::UIColor::redColor());
}

TEST_F(TripinSetupButtonExpansionViewControllerTest, TheDomeCutsOutOnlyTheFirstLetter) {
    // Draws the dome into a PNG, so that two texts can be compared by the bytes of their pictures.
    // A failed picture gives empty bytes; if that happened for each text, the two checks for a
    // difference would fail.
    auto draw = [](std::optional<std::string> text) {
        auto dome = std::make_shared<TripinHalfCircle>(platform::CGRectMake(0, 0, 77, 39));
        dome->setText(std::move(text));
        dome->setColor(platform::UIColor::redColor());
        return platform::UIImagePNGRepresentation(Extras::captureView(dome)).value_or(platform::Bytes{});
    };
    EXPECT_EQ(draw("AB"), draw("A"));
    EXPECT_NE(draw("A"), draw("B"));
    EXPECT_NE(draw("A"), draw(""));
    // A missing text draws the same as an empty one.
    EXPECT_EQ(draw(""), draw(std::nullopt));
}

}  // namespace
}  // namespace kestrin::test
