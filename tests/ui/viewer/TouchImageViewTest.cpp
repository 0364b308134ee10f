// The movable picture: fingers move, scale and turn it; the transform is
// checked by where it carries the points under the fingers.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/viewer/TouchImageView.h"
#include "ui/viewer/UITouch+TouchSorting.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"

namespace kestrin {
namespace {

using platform::CGAffineTransform;
using platform::CGPoint;

// A picture of 200 x 100 centred at (200, 150) in a 400 x 400 superview.
class TouchImageViewTest : public ::testing::Test {
protected:
    // Builds a fresh, untransformed picture. GoogleTest calls it before each test, and the gesture
    // table calls it again for each row, so no row starts from the transform of the last.
    void SetUp() override {
        parent = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 400, 400));
        picture = std::make_shared<TouchImageView>(platform::CGRectMake(100, 100, 200, 100));
        parent->addSubview(picture);
    }

    // Puts a finger on the picture and into the shared list, but tells the picture nothing: a test
    // must still pass it to begin.
    std::shared_ptr<platform::UITouch> finger(CGPoint at) {
        auto touch = std::make_shared<platform::UITouch>();
        touch->setView(picture);
        touch->setLocationInWindow(at);
        down.push_back(touch);
        return touch;
    }

    // The event lists all fingers that are down, while the set passed beside it holds just the
    // ones that changed. A resting finger therefore still reaches the picture through the event.
    platform::UIEvent event() const { return platform::UIEvent(platform::UIEventType::Touches, 0, down); }

    void begin(const platform::UITouchSet& touches) { picture->touchesBegan(touches, event()); }
    // All fingers get their new places before the single touchesMoved call. Sent one by one, a
    // two-finger gesture would pass through a half-moved pair.
    void move(const std::vector<std::pair<std::shared_ptr<platform::UITouch>, CGPoint>>& moves) {
        platform::UITouchSet moved;
        for (const auto& [touch, to] : moves) {
            touch->moveTo(to);
            moved.push_back(touch);
        }
        picture->touchesMoved(moved, event());
    }
    void lift(const std::shared_ptr<platform::UITouch>& touch, bool cancelled = false) {
        if (cancelled)
            picture->touchesCancelled({touch}, event());
        else
            picture->touchesEnded({touch}, event());
        // The finger leaves the list only after the call, so the event of its own end still
        // includes it.
        std::erase(down, touch);
    }

    // Where the picture's transform (about its centre) carries a point of the superview.
    CGPoint carried(CGPoint p, const CGAffineTransform& t) const {
        // The transform works about the centre, so the point is taken relative to it and shifted
        // back afterwards. At scale 2 with centre (200, 150), the point (150, 150) becomes (-50,
        // 0), then (-100, 0), and lands on (100, 150).
        const CGPoint c = picture->center();
        const CGPoint q = platform::CGPointApplyAffineTransform({p.x - c.x, p.y - c.y}, t);
        return {q.x + c.x, q.y + c.y};
    }

    std::shared_ptr<platform::UIView> parent;
    std::shared_ptr<TouchImageView> picture;
    platform::UITouchSet down;
};

// The text names the point at fault, since a failure is reported at these lines and not at the
// caller's.
void expectNear(CGPoint actual, CGPoint expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

TEST_F(TouchImageViewTest, StartsStillAndTakesEveryFinger) {
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(picture->originalTransform()));
    EXPECT_TRUE(picture->isUserInteractionEnabled());
    EXPECT_TRUE(picture->isMultipleTouchEnabled());
    // With no touches there is no movement to measure, and the result must be the identity.
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(picture->incrementalTransformWithTouches({})));
}

TEST_F(TouchImageViewTest, GesturesAsATable) {
    struct Case {
        std::string name;
        std::vector<CGPoint> from, to;
        double scale, angle;  // of the resulting transform
        CGPoint translation;
    };
    // In the spread, the distance grows from 100 to 200 and the midpoint stays at the centre (200,
    // 150), hence scale 2 and no translation. In the turn, the vector between the fingers goes
    // from (100, 0) to (0, 200), a quarter turn at twice the length. In the last row the fingers
    // start about 0.14 apart, too close for a usable ratio: the first finger's (20, 10) counts and
    // the second's long move does not.
    const std::vector<Case> cases = {
        {"one finger drags", {{150, 150}}, {{180, 170}}, 1, 0, {30, 20}},
        {"two fingers spread to twice their distance", {{150, 150}, {250, 150}}, {{100, 150}, {300, 150}}, 2, 0, {0, 0}},
        {"two fingers turned a quarter and spread", {{150, 150}, {250, 150}}, {{200, 50}, {200, 250}}, 2, M_PI / 2,
         {0, 0}},
        {"two fingers moved together translate", {{150, 150}, {250, 150}}, {{160, 140}, {260, 140}}, 1, 0, {10, -10}},
        {"near-coincident fingers only translate", {{150, 150}, {150.1, 150.1}}, {{170, 160}, {400, 400}}, 1, 0,
         {20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest ran this only once for the whole table, so each row asks for its own picture
        // and then drops the fingers of the row before.
        SetUp();
        down.clear();
        std::vector<std::shared_ptr<platform::UITouch>> touches;
        for (const auto& p : c.from) touches.push_back(finger(p));
        // With two fingers the pair is taken in touch order: give them their points in that order.
        const auto ordered = TouchSorting::sorted(touches);
        // The order follows the identity of the touch objects, not the order of creation. The
        // near-coincident row depends on it, as there the first finger alone sets the translation.
        // This must happen before begin, which takes the starting points.
        for (size_t i = 0; i < ordered.size(); ++i) ordered[i]->setLocationInWindow(c.from[i]);
        begin(touches);
        std::vector<std::pair<std::shared_ptr<platform::UITouch>, CGPoint>> moves;
        for (size_t i = 0; i < ordered.size(); ++i) moves.emplace_back(ordered[i], c.to[i]);
        move(moves);
        const auto t = picture->transform();
        // For a turn with even scaling, a is s * cos and b is s * sin, so their hypotenuse is the
        // scale and atan2(b, a) the angle. The quarter turn has a = 0 and b = 2, which gives 2 and
        // pi / 2.
        EXPECT_NEAR(std::hypot(t.a, t.b), c.scale, 1e-6);
        EXPECT_NEAR(std::atan2(t.b, t.a), c.angle, 1e-6);
        EXPECT_NEAR(t.tx, c.translation.x, 1e-6);
        EXPECT_NEAR(t.ty, c.translation.y, 1e-6);
        // The near-coincident row must be left out, since its second finger does not carry the
        // picture along.
        if (ordered.size() == 2 && c.scale != 1)
            for (size_t i = 0; i < 2; ++i)
                expectNear(carried(c.from[i], t), c.to[i], "the point under finger " + std::to_string(i));
    }
}

TEST_F(TouchImageViewTest, OneFingerDragsByItsMovementWhateverTheScale) {
    auto a = finger({150, 150});
    auto b = finger({250, 150});
    begin({a, b});
    const auto ordered = TouchSorting::sorted({a, b});
    // The fingers go from 100 to 200 apart about the centre, so the picture is at scale 2 with no
    // translation when one of them is lifted.
    move({{ordered[0], {100, 150}}, {ordered[1], {300, 150}}});
    lift(ordered[1]);
    const auto afterScale = picture->transform();
    EXPECT_NEAR(std::hypot(afterScale.a, afterScale.b), 2, 1e-6) << "lifting a finger keeps the picture";
    move({{ordered[0], {130, 170}}});
    const auto t = picture->transform();
    EXPECT_NEAR(t.a, afterScale.a, 1e-6);
    // The finger moves from (100, 150) to (130, 170), and the translation grows by that same (30,
    // 20), not by (60, 40) as it would if the scale of 2 were applied to it.
    EXPECT_NEAR(t.tx - afterScale.tx, 30, 1e-6);
    EXPECT_NEAR(t.ty - afterScale.ty, 20, 1e-6);
    lift(ordered[0], true);
    EXPECT_EQ(picture->activeTouchCount(), 0u);
    // The committed transform must match the one last drawn: cancelling does not roll the drag
    // back.
    EXPECT_NEAR(picture->originalTransform().tx, t.tx, 1e-6) << "a cancelled gesture stays where it was drawn";
}

TEST_F(TouchImageViewTest, AThirdFingerDoesNothingAndAFingerAddedLaterDoesNotJump) {
    auto a = finger({150, 150});
    begin({a});
    move({{a, {160, 150}}});
    const auto beforeSecond = picture->transform();
    auto b = finger({250, 150});
    begin({b});
    // The drag of 10 before the second finger must survive its arrival. No finger has moved since,
    // so the tolerance is tighter here.
    EXPECT_NEAR(picture->transform().tx, beforeSecond.tx, 1e-9) << "adding a finger commits, without a jump";
    auto c = finger({200, 300});
    begin({c});
    // Sorting picks the third finger by identity, so the one that moves below may be any of the
    // three, whatever the order in which they came down.
    const auto ordered = TouchSorting::sorted({a, b, c});
    // Only the third in touch order moves: the first two stay, so nothing changes.
    move({{ordered[2], {10, 10}}});
    const auto t = picture->transform();
    EXPECT_NEAR(t.a, 1, 1e-6);
    EXPECT_NEAR(t.b, 0, 1e-6);
    EXPECT_NEAR(t.tx, beforeSecond.tx, 1e-6);
}

TEST(TouchSortingTest, OrdersByIdentity) {
    auto a = std::make_shared<platform::UITouch>();
    auto b = std::make_shared<platform::UITouch>();
    EXPECT_EQ(TouchSorting::compareAddress(a.get(), a.get()), 0);
    // Which object has the lower address is up to the allocator, so the test asks only that
    // swapping the arguments flips the sign.
    EXPECT_EQ(TouchSorting::compareAddress(a.get(), b.get()), -TouchSorting::compareAddress(b.get(), a.get()));
    const auto sorted = TouchSorting::sorted({b, a});
    EXPECT_EQ(TouchSorting::compareAddress(sorted[0].get(), sorted[1].get()), -1);
}

}  // namespace
}  // namespace kestrin
