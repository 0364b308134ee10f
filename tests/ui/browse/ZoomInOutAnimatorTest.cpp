#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"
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
        askedFor = itemID;
        if (!card || itemID != "ITEM-1") return {view(), view()->bounds(), view()->center()};
        return {card, card->frame(), card->center()};
    }
    std::shared_ptr<platform::UIView> card;
    std::string askedFor;
};

// A detail with its card, a background, a field table and a play button.
class DetailSide : public platform::UIViewController, public ZoomInOutAnimatorControllerTarget {
public:
    void viewDidLoad() override {
        scroll = std::make_shared<platform::UIView>(view()->bounds());
        card = std::make_shared<platform::UIView>(CGRect{{0, 64}, {cardWidth, cardWidth * 0.63}});
        scroll->addSubview(card);
        background = std::make_shared<platform::UIView>(view()->bounds());
        fields = std::make_shared<platform::UIView>(CGRect{{0, 300}, {375, 300}});
        play = std::make_shared<platform::UIView>(CGRect{{150, 150}, {60, 60}});
        for (const auto& v : {background, scroll, fields, play}) view()->addSubview(v);
    }
    std::optional<ZoomingViewInfo> zoomingViewInfo() override { return ZoomingViewInfo{card, card->frame(), card->center()}; }
    std::string itemIDDisplayed() override { return "ITEM-1"; }
    std::shared_ptr<platform::UIView> backgroundScrollView() override { return scroll; }
    std::shared_ptr<platform::UIView> backgroundView() override { return background; }
    std::vector<std::shared_ptr<platform::UIView>> listOfViewsToMakeAppearAsAKeyboardDuringAnimation() override {
        return {fields};
    }
    std::vector<std::shared_ptr<platform::UIView>> listOfViewsToHideDuringAnimation() override { return {play}; }

    double cardWidth = 318;
    std::shared_ptr<platform::UIView> scroll, card, background, fields, play;
};

class ZoomInOutAnimatorTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        list = std::make_shared<ListSide>();
        window = showInWindow(list);
        list->card = std::make_shared<platform::UIView>(CGRect{{19, 100}, {159, 100}});
        list->view()->addSubview(list->card);
        detail = std::make_shared<DetailSide>();
        navigation = std::make_shared<platform::UINavigationController>(detail);
        container = std::make_shared<platform::UIView>(list->view()->bounds());
    }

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

TEST_F(ZoomInOutAnimatorTest, TheZoomTransformScalesByTheCardRatioAndMovesFromTheListCard) {
    struct Case {
        double s;
        CGPoint l, d, c;
        double tx, ty;
    };
    const std::vector<Case> cases = {
        {2, {100, 200}, {100, 200}, {100, 200}, 0, 105},          // one point: a scale, then 105 down
        {2, {98.5, 150}, {187.5, 164}, {187.5, 333.5}, 178, 302.5},
        {0.5, {300, 500}, {187.5, 200}, {187.5, 333.5}, -56.25, -111.75},
    };
    for (const auto& c : cases) {
        const auto z = ZoomInOutAnimator::zoomTransform(c.s, c.l, c.d, c.c);
        EXPECT_DOUBLE_EQ(z.a, c.s);
        EXPECT_DOUBLE_EQ(z.d, c.s);
        EXPECT_DOUBLE_EQ(z.tx, c.tx);
        EXPECT_DOUBLE_EQ(z.ty, c.ty);
        const auto back = ZoomInOutAnimator::inverted(z);
        const auto p = platform::CGPointApplyAffineTransform(platform::CGPointApplyAffineTransform({13, 7}, z), back);
        EXPECT_NEAR(p.x, 13, 1e-9);
        EXPECT_NEAR(p.y, 7, 1e-9);
    }
}

TEST_F(ZoomInOutAnimatorTest, ZoomingInEndsOnTheFullDetailWithItsHiddenViewsShownAgain) {
    auto context = run(false);
    EXPECT_EQ(list->askedFor, "ITEM-1");
    EXPECT_TRUE(context->isComplete());
    EXPECT_EQ(navigation->view()->superview(), container);
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(detail->scroll->transform()));
    EXPECT_DOUBLE_EQ(detail->scroll->alpha(), 1);
    EXPECT_DOUBLE_EQ(detail->background->alpha(), 1);
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(detail->fields->transform()));
    EXPECT_DOUBLE_EQ(detail->play->alpha(), 1) << "shown again after a zoom in";
    EXPECT_DOUBLE_EQ(navigation->navigationBar()->alpha(), 1);
}

TEST_F(ZoomInOutAnimatorTest, ZoomingOutShrinksTheDetailBackOntoTheListCard) {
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

TEST_F(ZoomInOutAnimatorTest, ACardOffScreenZoomsFromTheWholeListAndTheNestedDetailIsFound) {
    list->card.reset();
    auto context = run(false);
    EXPECT_TRUE(context->isComplete());
    // The info of a navigation controller is its top controller's.
    auto info = ZoomInOutAnimator::zoomingViewInfoFromController(navigation);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->view, detail->card);
    EXPECT_FALSE(ZoomInOutAnimator::zoomingViewInfoFromController(std::make_shared<platform::UIViewController>()));
}

}  // namespace

}  // namespace kestrin::test
