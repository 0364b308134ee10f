/*
 * Checks the zoom that opens a detail out of its card in a list and closes it back onto that card.
 * Two small controllers answer the animator: the detail names its item and hands over its views,
 * and the list gives the card for that item or, failing that, its whole view. The tests start a
 * transition with both and then read the views. Some look at the values left at the end, one holds
 * the completion back to cancel first, and the last two run on a clock and measure the card as
 * drawn. Throughout, isPresenting set to true goes with the closing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewAnimationFrames.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/browse/ZoomInOutAnimator.h"

namespace kestrin::test {

namespace {

using platform::CGPoint;
using platform::CGRect;

// A list with one card at a known place, or none on screen.
class ListSide : public platform::UIViewController, public ZoomInOutAnimatorControllerSource {
public:
    ZoomingViewInfo zoomingViewInfoForItemId(const std::string& itemID) override {
        // Kept so that a test can check that the id shown by the detail is the one the list is
        // asked for.
        askedFor = itemID;
        // Another id or a missing card gets the list's whole view, so the zoom still has a
        // rectangle to start from or end on.
        if (!card || itemID != "ITEM-1") return {view(), view()->bounds(), view()->center()};
        return {card, card->frame(), card->center()};
    }
    std::shared_ptr<platform::UIView> card;
    std::string askedFor;
};

// A detail with its card, a background, a field table and a play button.
class DetailSide : public platform::UIViewController, public ZoomInOutAnimatorControllerTarget {
public:
    // The views are made here, so scroll, card and the others are null until something calls
    // view(). The card sits inside scroll, so a transform or alpha set on scroll moves or fades
    // the card too. The other views are its siblings, added from back to front: background first,
    // play last. With the default width of 318 the card is about 200.34 high.
    void viewDidLoad() override {
        scroll = std::make_shared<platform::UIView>(view()->bounds());
        card = std::make_shared<platform::UIView>(CGRect{{0, 64}, {cardWidth, cardWidth * 0.63}});
        scroll->addSubview(card);
        background = std::make_shared<platform::UIView>(view()->bounds());
        fields = std::make_shared<platform::UIView>(CGRect{{0, 300}, {375, 300}});
        play = std::make_shared<platform::UIView>(CGRect{{150, 150}, {60, 60}});
        for (const auto& v : {background, scroll, fields, play}) view()->addSubview(v);
    }
    std::optional<ZoomingViewInfo> zoomingViewInfo() const override {
        return ZoomingViewInfo{card, card->frame(), card->center()};
    }
    // Has to be the id that ListSide knows; with another one the zooms would use the whole list
    // instead of the card.
    std::optional<std::string> itemIDDisplayed() const override { return "ITEM-1"; }
    std::shared_ptr<platform::UIView> backgroundScrollView() const override { return scroll; }
    std::shared_ptr<platform::UIView> backgroundView() const override { return background; }
    std::vector<std::shared_ptr<platform::UIView>> listOfViewsToMakeAppearAsAKeyboardDuringAnimation() const override {
        return {fields};
    }
    std::vector<std::shared_ptr<platform::UIView>> listOfViewsToHideDuringAnimation() const override { return {play}; }

    // Read by viewDidLoad, so a different width must be set before the view loads to shape the
    // card.
    double cardWidth = 318;
    std::shared_ptr<platform::UIView> scroll, card, background, fields, play;
};

class ZoomInOutAnimatorTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        list = std::make_shared<ListSide>();
        window = showInWindow(list);
        // Half as wide as the detail's card of 318, which makes the zoom's scale exactly 2. Its
        // centre is (98.5, 150), the list point in the second transform case below.
        list->card = std::make_shared<platform::UIView>(CGRect{{19, 100}, {159, 100}});
        list->view()->addSubview(list->card);
        detail = std::make_shared<DetailSide>();
        // The detail is wrapped, so the transition's context holds the navigation controller while
        // the animator is also given the detail itself.
        navigation = std::make_shared<platform::UINavigationController>(detail);
        container = std::make_shared<platform::UIView>(list->view()->bounds());
    }

    // Plays one whole zoom and returns its context for the test to inspect. True runs the closing,
    // from navigation to list, and false the opening, from list to navigation. The animator is
    // local to this call, so the zoom has to finish before the return: settling for 1 second goes
    // well past its 0.4.
    std::shared_ptr<platform::UIViewControllerContextTransitioning> run(bool presenting) {
        ZoomInOutAnimator animator;
        animator.setIsPresenting(presenting);
        animator.setMyCollectionViewController(list);
        animator.setMyDetailController(detail);
        auto context = presenting ? std::make_shared<platform::UIViewControllerContextTransitioning>(
                                        container, navigation, list, true, platform::UIModalPresentationStyle::Custom)
                                  : std::make_shared<platform::UIViewControllerContextTransitioning>(
                                        container, list, navigation, true, platform::UIModalPresentationStyle::Custom);
        EXPECT_DOUBLE_EQ(animator.transitionDuration(context), 0.4);
        animator.animateTransition(context);
        settle(1);
        return context;
    }

    std::shared_ptr<ListSide> list;
    std::shared_ptr<DetailSide> detail;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UIView> container;
    std::shared_ptr<platform::UIWindow> window;
};

// The transform scales by s about the centre c and carries the list point l onto the detail point
// d, so its translation is d - c - s * (l - c). The animator draws the detail over the list card
// with the inverse of this.
TEST_F(ZoomInOutAnimatorTest, TheZoomTransformScalesByTheCardRatioAndMovesFromTheListCard) {
    struct Case {
        double s;
        CGPoint l, d, c;
        double tx, ty;
    };
    // Second case: tx = 187.5 - 187.5 - 2 * (98.5 - 187.5) = 178 and ty = 164 - 333.5 - 2 * (150 -
    // 333.5) = 197.5. The third shrinks instead, for a list card twice as wide as the detail's: tx
    // = 0 - 0.5 * (300 - 187.5) = -56.25.
    const std::vector<Case> cases = {
        {2, {100, 200}, {100, 200}, {100, 200}, 0, 0},  // one point: a scale alone
        {2, {98.5, 150}, {187.5, 164}, {187.5, 333.5}, 178, 197.5},
        {0.5, {300, 500}, {187.5, 200}, {187.5, 333.5}, -56.25, -216.75},
    };
    for (const auto& c : cases) {
        const auto z = ZoomInOutAnimator::zoomTransform(c.s, c.l, c.d, c.c);
        EXPECT_DOUBLE_EQ(z.a, c.s);
        EXPECT_DOUBLE_EQ(z.d, c.s);
        EXPECT_DOUBLE_EQ(z.tx, c.tx);
        EXPECT_DOUBLE_EQ(z.ty, c.ty);
        // A point sent through the transform and its inverse must come back. In the second case
        // (13, 7) goes to (204, 211.5) and then returns to (13, 7).
        const auto back = ZoomInOutAnimator::inverted(z);
        const auto p = platform::CGPointApplyAffineTransform(platform::CGPointApplyAffineTransform({13, 7}, z), back);
        EXPECT_NEAR(p.x, 13, 1e-9);
        EXPECT_NEAR(p.y, 7, 1e-9);
    }
}

TEST_F(ZoomInOutAnimatorTest, ZoomingInEndsOnTheFullDetailWithItsHiddenViewsShownAgain) {
    // Nothing has loaded the detail's view yet, so this run also covers a detail whose views are
    // first made during the transition.
    auto context = run(false);
    EXPECT_EQ(list->askedFor, "ITEM-1");
    EXPECT_TRUE(context->isComplete());
    // It is the navigation controller's view that goes into the container, with the detail inside
    // it.
    EXPECT_EQ(navigation->view()->superview(), container);
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(detail->scroll->transform()));
    EXPECT_DOUBLE_EQ(detail->scroll->alpha(), 1);
    EXPECT_DOUBLE_EQ(detail->background->alpha(), 1);
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(detail->fields->transform()));
    EXPECT_DOUBLE_EQ(detail->play->alpha(), 1) << "shown again after a zoom in";
    EXPECT_DOUBLE_EQ(navigation->navigationBar()->alpha(), 1);
}

TEST_F(ZoomInOutAnimatorTest, ZoomingOutShrinksTheDetailBackOntoTheListCard) {
    // Loads the detail first, as a detail about to close has already been on screen.
    detail->view();
    auto context = run(true);
    EXPECT_TRUE(context->isComplete());
    // s = 318 / 159 = 2; the inverse brings the detail card over the list card.
    const auto t = detail->scroll->transform();
    EXPECT_DOUBLE_EQ(t.a, 0.5);
    EXPECT_DOUBLE_EQ(detail->scroll->alpha(), 0);
    EXPECT_DOUBLE_EQ(detail->background->alpha(), 0);
    EXPECT_DOUBLE_EQ(detail->play->alpha(), 0) << "stays hidden after a zoom out";
    // The keyboard-like views end one detail height below their place.
    EXPECT_DOUBLE_EQ(detail->fields->transform().ty, detail->view()->frame().size.height);
    EXPECT_DOUBLE_EQ(navigation->navigationBar()->alpha(), 0);
}

// A pull-down let go too early: the closing is cancelled, the transition
// reports it, and the detail that stays shows as it was before the zoom.
TEST_F(ZoomInOutAnimatorTest, ACancelledZoomOutLeavesTheDetailAsItWas) {
    detail->view();
    detail->play->setAlpha(1);
    ZoomInOutAnimator animator;
    animator.setIsPresenting(true);
    animator.setMyCollectionViewController(list);
    animator.setMyDetailController(detail);
    auto context = std::make_shared<platform::UIViewControllerContextTransitioning>(
        container, navigation, list, true, platform::UIModalPresentationStyle::Custom);
    context->setInteractive(true);
    // Capturing has to begin before the transition starts, so that its completion is handed to the
    // test instead of being run.
    platform::UIViewAnimationTiming::beginCapture();
    animator.animateTransition(context);
    auto held = platform::UIViewAnimationTiming::endCapture();
    ASSERT_EQ(held.size(), 1u);
    // The views already hold their end values although the completion has not run, so a cancel has
    // real changes to undo.
    EXPECT_DOUBLE_EQ(detail->scroll->alpha(), 0) << "on its way out";
    // The cancel must come before the completion, which then finds the context cancelled. The
    // completion is still passed true, so it is the context and not that argument that tells it to
    // restore the detail.
    context->cancelInteractiveTransition();
    held.front()(true);
    EXPECT_TRUE(context->isComplete());
    EXPECT_TRUE(context->transitionWasCancelled());
    EXPECT_DOUBLE_EQ(detail->scroll->alpha(), 1);
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(detail->scroll->transform()));
    EXPECT_DOUBLE_EQ(detail->background->alpha(), 1);
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(detail->fields->transform()));
    EXPECT_DOUBLE_EQ(detail->play->alpha(), 1);
    EXPECT_DOUBLE_EQ(navigation->navigationBar()->alpha(), 1);
}

TEST_F(ZoomInOutAnimatorTest, ACardOffScreenZoomsFromTheWholeListAndTheNestedDetailIsFound) {
    // Makes the list answer with its whole view.
    list->card.reset();
    auto context = run(false);
    EXPECT_TRUE(context->isComplete());
    // The info of a navigation controller is its top controller's.
    auto info = ZoomInOutAnimator::zoomingViewInfoFromController(navigation);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->view, detail->card);
    // A plain controller that is neither a source nor a target, nor a container of one, gives no
    // info.
    EXPECT_FALSE(ZoomInOutAnimator::zoomingViewInfoFromController(std::make_shared<platform::UIViewController>()));
}

// Where a view's bounds show in the window's picture: every transform on the
// way up as drawn at this instant (scales and moves only).
CGRect frameInPicture(const platform::UIView& view) {
    // Two opposite corners are enough because scales and moves keep the rectangle upright; a
    // rotation would need all four.
    CGPoint corners[2] = {view.bounds().origin,
                          {view.bounds().origin.x + view.bounds().size.width,
                           view.bounds().origin.y + view.bounds().size.height}};
    // Climbs one superview at a time and stops at the view that has none, so the result is in that
    // topmost view's coordinates.
    for (const platform::UIView* v = &view; v && v->superview(); v = v->superview().get()) {
        const auto b = v->bounds();
        const auto t = platform::UIViewAnimationFrames::presentationTransform(*v);
        for (auto& p : corners) {
            // A transform acts about the middle of a view, so each corner is first measured from
            // there, then transformed, then placed around the view's centre in its superview. For
            // an untransformed card at (28.5, 64) sized 318 by 200, the corner (0, 0) becomes
            // (-159, -100), and the centre (187.5, 164) brings it to (28.5, 64).
            const CGPoint local{p.x - (b.origin.x + b.size.width / 2), p.y - (b.origin.y + b.size.height / 2)};
            const auto moved = platform::CGPointApplyAffineTransform(local, t);
            p = {v->center().x + moved.x, v->center().y + moved.y};
        }
    }
    return {corners[0], {corners[1].x - corners[0].x, corners[1].y - corners[0].y}};
}

// The same centre and width (and height, unless the card keeps its own
// shape over a whole list).
void expectSameFrame(const CGRect& a, const CGRect& b, const char* what, bool height = true) {
    // Centres are compared rather than origins, because a card of another shape than the list has
    // a different top edge even when it is centred correctly. Scaled to a list 375 points wide, a
    // card of 318 by 200 is only about 236 high.
    EXPECT_NEAR(a.origin.x + a.size.width / 2, b.origin.x + b.size.width / 2, 1e-6) << what;
    EXPECT_NEAR(a.origin.y + a.size.height / 2, b.origin.y + b.size.height / 2, 1e-6) << what;
    EXPECT_NEAR(a.size.width, b.size.width, 1e-6) << what;
    if (height) {
        EXPECT_NEAR(a.size.height, b.size.height, 1e-6) << what;
    }
}

// The zoom followed frame by frame on the clock, the window as the
// transition's container, as in a real presentation.
TEST_F(ZoomInOutAnimatorTest, TheDetailCardStartsOnTheListCardAndEndsInItsPlaceAndBackOnClosing) {
    struct Case {
        const char* name;
        CGRect listCard;  // empty: the card is not on screen
        CGRect detailCard;
        double detailTop;  // where the detail's view starts, below the bars
    };
    // The list cards keep the detail card's shape, so heights can be compared as well: 106 by
    // 200/3 is a third of 318 by 200. The equal widths give a scale of 1, leaving a pure move. A
    // detailTop of 64 checks that the offset of the detail's view is counted.
    const std::vector<Case> cases = {
        {"a card half the detail's width", {{19, 100}, {159, 100}}, {{28.5, 64}, {318, 200}}, 0},
        {"a small card low in the list", {{200, 400}, {106, 200.0 / 3}}, {{28.5, 20}, {318, 200}}, 64},
        {"a card as wide as the detail's", {{28.5, 300}, {318, 200}}, {{28.5, 20}, {318, 200}}, 0},
        {"no card on screen: the whole list", {}, {{28.5, 20}, {318, 200}}, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Clock);
        list = std::make_shared<ListSide>();
        window = showInWindow(list);
        if (c.listCard.size.width > 0) {
            list->card = std::make_shared<platform::UIView>(c.listCard);
            list->view()->addSubview(list->card);
        }
        detail = std::make_shared<DetailSide>();
        // Set before view() is called below, since loading reads it. It also serves as the
        // detail's width in the half-way check.
        detail->cardWidth = c.detailCard.size.width;
        navigation = std::make_shared<platform::UINavigationController>(detail);
        detail->view()->setFrame({{0, c.detailTop}, {window->bounds().size.width, window->bounds().size.height - c.detailTop}});
        detail->scroll->setFrame(detail->view()->bounds());
        detail->card->setFrame(c.detailCard);
        // A frame is in its superview's coordinates, so the conversion starts from the superview;
        // a null target means the window. Both places are measured before any zoom puts a
        // transform on the views.
        const CGRect from = list->card ? list->card->superview()->convertRectToView(list->card->frame(), nullptr)
                                       : list->view()->superview()->convertRectToView(list->view()->frame(), nullptr);
        const bool cardOnScreen = list->card != nullptr;
        const CGRect full = detail->card->superview()->convertRectToView(detail->card->frame(), nullptr);

        // Opening comes first and closing continues with the same list and detail, so the closing
        // starts from the state the opening left. The animator and context are new each time.
        for (const bool closing : {false, true}) {
            SCOPED_TRACE(closing ? "closing" : "opening");
            ZoomInOutAnimator animator;
            animator.setIsPresenting(closing);
            animator.setMyCollectionViewController(list);
            animator.setMyDetailController(detail);
            auto context =
                closing ? std::make_shared<platform::UIViewControllerContextTransitioning>(
                              window, navigation, list, true, platform::UIModalPresentationStyle::Custom)
                        : std::make_shared<platform::UIViewControllerContextTransitioning>(
                              window, list, navigation, true, platform::UIModalPresentationStyle::Custom);
            animator.animateTransition(context);
            settle();
            // Nothing moved yet: the card where the zoom starts.
            if (!closing) {
                expectSameFrame(frameInPicture(*detail->card), from, "first frame over the list card", cardOnScreen);
                EXPECT_EQ(platform::UIViewAnimationFrames::presentationAlpha(*detail->scroll), 0);
            } else {
                expectSameFrame(frameInPicture(*detail->card), full, "first frame of the closing in the detail's place");
                EXPECT_EQ(platform::UIViewAnimationFrames::presentationAlpha(*detail->scroll), 1);
            }
            // Half-way: between the two sizes.
            settle(ZoomInOutAnimator::kDuration / 2);
            const double halfWidth = frameInPicture(*detail->card).size.width;
            // The small margins matter when both cards are 318 wide: the two limits are then
            // equal, and a strict comparison without them could not pass. For the 159-point card
            // the width must lie between 159 and 318.
            EXPECT_GT(halfWidth, std::min(from.size.width, detail->cardWidth) - 1e-9);
            EXPECT_LT(halfWidth, std::max(from.size.width, detail->cardWidth) + 1e-9);
            EXPECT_FALSE(context->isComplete());
            // The extra hundredth of a second carries the clock past the end of the zoom, so that
            // the completion has run before it is checked.
            settle(ZoomInOutAnimator::kDuration / 2 + 0.01);
            EXPECT_TRUE(context->isComplete());
            if (!closing) {
                expectSameFrame(frameInPicture(*detail->card), full, "last frame in the detail's place");
            } else {
                // Closing ends where opening started: on the list card.
                expectSameFrame(frameInPicture(*detail->card), from, "closing back onto the list card", cardOnScreen);
            }
        }
        window->setHidden(true);
    }
}

}  // namespace

}  // namespace kestrin::test

namespace kestrin::test {

namespace {

// Blends two frames evenly, giving a at p = 0 and b at p = 1. Half-way between {19, 100, 159, 100}
// and {28.5, 64, 318, 200} lies {23.75, 82, 238.5, 150}. This fits the zoom because its scale and
// translation both change linearly.
CGRect mixedFrame(const CGRect& a, const CGRect& b, double p) {
    auto mix = [p](double x, double y) { return x + (y - x) * p; };
    return {{mix(a.origin.x, b.origin.x), mix(a.origin.y, b.origin.y)},
            {mix(a.size.width, b.size.width), mix(a.size.height, b.size.height)}};
}

// The zoom's pictures at chosen points of its 0.4 s, both ways: the detail's
// card between the list card and its own place, the card and background
// fading, the field table one detail height below its place at the start of
// the opening and at the end of the closing, and the play button hidden
// while the zoom runs, shown again only after an opening.
TEST_F(ZoomInOutAnimatorTest, FramesAtChosenPointsOfTheZoomBothWays) {
    // The fixture's list card, 159 points wide, and a detail card of 318.
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Clock);
    // Loads the view and gives it the window's size. The card is then centred across a width of
    // 375: (375 - 318) / 2 = 28.5.
    detail->view()->setFrame(window->bounds());
    detail->scroll->setFrame(detail->view()->bounds());
    detail->card->setFrame({{28.5, 64}, {318, 200}});
    detail->fields->setFrame({{0, 300}, {375, 300}});
    const CGRect listCard = list->card->superview()->convertRectToView(list->card->frame(), nullptr);
    const CGRect detailCard = detail->card->superview()->convertRectToView(detail->card->frame(), nullptr);
    const double height = detail->view()->frame().size.height;

    struct Point {
        double progress;
        bool opening;
        double cardAlpha;      // the detail's card view and its background
        double fieldsOffset;   // below the field table's place
        double playAlpha;      // the view hidden during the zoom
    };
    // Progress 1 is read once the animation's completion has run.
    const Point points[] = {
        {0, true, 0, height, 0},       {0.25, true, 0.25, height * 0.75, 0}, {0.5, true, 0.5, height * 0.5, 0},
        {0.75, true, 0.75, height * 0.25, 0}, {1, true, 1, 0, 1},
        {0, false, 1, 0, 0},           {0.25, false, 0.75, height * 0.25, 0}, {0.5, false, 0.5, height * 0.5, 0},
        {0.75, false, 0.25, height * 0.75, 0}, {1, false, 0, height, 0},
    };
    // The context and animator live outside the loop because one zoom spans five rows.
    std::shared_ptr<platform::UIViewControllerContextTransitioning> context;
    std::unique_ptr<ZoomInOutAnimator> animator;
    // Time already played in the current zoom. Targets count from its start while settle takes a
    // step, so the difference is passed: progress 0.25 and 0.5 give targets 0.1 and 0.2 and two
    // steps of 0.1, and the last step goes from 0.3 to 0.41.
    double at = 0;
    for (const auto& point : points) {
        SCOPED_TRACE(testing::Message() << (point.opening ? "opening" : "closing") << " at " << point.progress);
        if (point.progress == 0) {
            animator = std::make_unique<ZoomInOutAnimator>();
            animator->setIsPresenting(!point.opening);
            animator->setMyCollectionViewController(list);
            animator->setMyDetailController(detail);
            context = point.opening ? std::make_shared<platform::UIViewControllerContextTransitioning>(
                                          window, list, navigation, true, platform::UIModalPresentationStyle::Custom)
                                    : std::make_shared<platform::UIViewControllerContextTransitioning>(
                                          window, navigation, list, true, platform::UIModalPresentationStyle::Custom);
            animator->animateTransition(context);
            settle();
            at = 0;
        } else {
            // Just past the end for the last point, so that the completion runs.
            const double target = point.progress * ZoomInOutAnimator::kDuration + (point.progress == 1 ? 0.01 : 0);
            settle(target - at);
            at = target;
        }
        const CGRect expected = point.opening ? mixedFrame(listCard, detailCard, point.progress)
                                              : mixedFrame(detailCard, listCard, point.progress);
        // The clock counts in whole microseconds: a thousandth of a point is exact enough.
        constexpr double kTolerance = 1e-3;
        const CGRect shown = frameInPicture(*detail->card);
        EXPECT_NEAR(shown.origin.x, expected.origin.x, kTolerance);
        EXPECT_NEAR(shown.origin.y, expected.origin.y, kTolerance);
        EXPECT_NEAR(shown.size.width, expected.size.width, kTolerance);
        EXPECT_NEAR(shown.size.height, expected.size.height, kTolerance);
        // The fade is read from scroll, which holds the card, and not from the card itself.
        EXPECT_NEAR(platform::UIViewAnimationFrames::presentationAlpha(*detail->scroll), point.cardAlpha, kTolerance);
        EXPECT_NEAR(platform::UIViewAnimationFrames::presentationAlpha(*detail->background), point.cardAlpha,
                    kTolerance);
        EXPECT_NEAR(platform::UIViewAnimationFrames::presentationTransform(*detail->fields).ty, point.fieldsOffset,
                    kTolerance);
        EXPECT_NEAR(platform::UIViewAnimationFrames::presentationAlpha(*detail->play), point.playAlpha, kTolerance);
        // Completion must be reported at the last point and at none before it, in both directions.
        EXPECT_EQ(context->isComplete(), point.progress == 1);
    }
    window->setHidden(true);
}

}  // namespace

}  // namespace kestrin::test
