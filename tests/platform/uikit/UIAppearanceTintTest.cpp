/*
 * Checks how a view finds its tint: its own value first, then the defaults held by UIAppearance
 * for its class or its containers, then the system tint. The defaults are shared state, so the
 * fixture clears them around each test. The first test builds its views before setting defaults,
 * which shows that the tint is looked up when read and not stored when a view is made. The second
 * reads the tint on another thread while the main thread keeps replacing the default.
 */
#include "platform/uikit/UIAppearance.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIToolbar.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace platform {
namespace {

class UIAppearanceTintTest : public kestrin::test::UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        // Clearing first keeps a default left behind by another suite out of the assertions that
        // expect the system tint.
        UIAppearance::reset();
    }
    void TearDown() override {
        UIAppearance::reset();
        UIKitTestCase::TearDown();
    }
    // A function static is initialised once even when two threads arrive together, which matters
    // because the drawing thread below calls this and green() too.
    static const UIColor& red() {
        static const UIColor colour = UIColor::redColor();
        return colour;
    }
    static const UIColor& green() {
        static const UIColor colour = UIColor::greenColor();
        return colour;
    }
};

TEST_F(UIAppearanceTintTest, ViewsTakeTheTintTheDefaultsGiveTheirClassOrTheirContainers) {
    auto bar = std::make_shared<UINavigationBar>();
    auto back = std::make_shared<UIBarItemView>(UIBarItemView::Kind::Back, "Back", [] {});
    bar->addSubview(back);
    auto toolbar = std::make_shared<UIToolbar>();
    auto button = std::make_shared<UIButton>(UIButtonType::System);
    // The root view of an alert contains the alert's views.
    auto alert = UIAlertController::alertControllerWithTitle(std::string("Title"), std::string("Message"),
                                                             UIAlertControllerStyle::Alert);
    auto alertRoot = alert->view();
    auto alertLabel = std::make_shared<UILabel>();
    auto alertButton = std::make_shared<UIButton>(UIButtonType::System);
    alertRoot->addSubview(alertLabel);
    alertRoot->addSubview(alertButton);
    auto plain = std::make_shared<UILabel>();

    // Nothing set: the system tint everywhere.
    for (const UIView* view : {static_cast<UIView*>(back.get()), static_cast<UIView*>(button.get()),
                               static_cast<UIView*>(alertLabel.get())})
        EXPECT_EQ(view->tintColor(), UIColor::systemTintColor());

    UIAppearance::forClass("UINavigationBar").set(UIAppearance::kTintColorProperty, red());
    // Two rules now fit alertButton: this one would make it black, the next one green. The table
    // expects green, so the rule that names a container wins over the plain class rule.
    UIAppearance::forClass("UIButton").set(UIAppearance::kTintColorProperty, UIColor::blackColor());
    // Naming the base class UIView covers labels and buttons alike, as long as they sit inside an
    // alert.
    UIAppearance::forClassWhenContainedIn("UIView", {"UIAlertController"})
        .set(UIAppearance::kTintColorProperty, green());
    struct Case {
        const char* what;
        const UIView* view;
        UIColor expected;
    };
    const std::vector<Case> cases = {
        {"the bar's back button, through the bar", back.get(), red()},
        {"a toolbar, which no default names", toolbar.get(), UIColor::systemTintColor()},
        {"a button anywhere", button.get(), UIColor::blackColor()},
        {"a label in an alert", alertLabel.get(), green()},
        {"a button in an alert: the alert's default first", alertButton.get(), green()},
        {"a label outside alerts", plain.get(), UIColor::systemTintColor()},
    };
    for (const Case& c : cases) EXPECT_EQ(c.view->tintColor(), c.expected) << c.what;

    // A view's own tint comes before the defaults, for it and its subviews.
    bar->setTintColor(UIColor::blueColor());
    EXPECT_EQ(back->tintColor(), UIColor::blueColor());
    // An empty value removes the bar's own tint. Left at blue, it would hide the default set next.
    bar->setTintColor(std::nullopt);

    // A change reaches the views at once; a reset takes the defaults away.
    UIAppearance::forClass("UINavigationBar").set(UIAppearance::kTintColorProperty, green());
    EXPECT_EQ(back->tintColor(), green());
    UIAppearance::reset();
    EXPECT_EQ(back->tintColor(), UIColor::systemTintColor());

}

TEST_F(UIAppearanceTintTest, ViewsDrawnOffTheMainThreadReadTheTintWhileTheDefaultsChange) {
    auto bar = std::make_shared<UINavigationBar>();
    auto back = std::make_shared<UIBarItemView>(UIBarItemView::Kind::Back, "Back", [] {});
    bar->addSubview(back);
    UIAppearance::forClass("UINavigationBar").set(UIAppearance::kTintColorProperty, red());

    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::thread drawer([&] {
        while (!stop) {
            const UIColor tint = back->tintColor();
            // Red is in place before the thread starts, so a read may give red or green and
            // nothing else. Misses are counted here and checked on the main thread after the join.
            if (!(tint == red()) && !(tint == green())) ++unexpected;
        }
    });
    // The first round sets green and the last, with i at 1999, sets red.
    for (int i = 0; i < 2000; ++i)
        UIAppearance::forClass("UINavigationBar").set(UIAppearance::kTintColorProperty, i % 2 ? red() : green());
    // The flag has to be raised before the join, or the loop in the thread would never end.
    stop = true;
    drawer.join();
    EXPECT_EQ(unexpected, 0);
}

}  // namespace
}  // namespace platform
