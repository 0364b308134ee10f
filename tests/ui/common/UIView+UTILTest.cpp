/*
 * Checks two groups of view helpers: translating texts from string tables, and small changes to
 * views such as animation, shadow, centring and parallax. The translation tests write their own
 * tables into a bundle folder and point the main bundle at it for the length of one test. A lookup
 * goes to the named table first, then to the default table, and ends with the text itself; the
 * tests for view trees and controllers build on that. The other tests change a view through UTIL
 * and read its properties, or log the order in which callbacks run.
 */
#include "ui/common/UIView+UTIL.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIInterpolatingMotionEffect.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIMotionEffectGroup.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/common/UIViewController+CUSTOM_GUI.h"

namespace fs = std::filesystem;
using platform::CGRect;
using platform::UIView;

namespace kestrin::test {
namespace {

// A bundle whose default table and table "Settings" translate to French.
class TranslateViewTest : public UIKitTestCase {
protected:
    // The base set-up runs first because the folder is made under root(). The resource path is
    // shared by the whole process, so the old one is saved before it is replaced.
    void SetUp() override {
        UIKitTestCase::SetUp();
        original_ = platform::NSBundle::mainBundle().resourcePath();
        const auto bundle = root() / "bundle";
        fs::create_directories(bundle);
        // The stream is a temporary that closes at the end of the statement, so the table is
        // completely written before the bundle is pointed at it.
        std::ofstream(bundle / "Localizable.strings") << "\"Save\" = \"Enregistrer\";\n\"Cancel\" = \"Annuler\";\n"
                                                         "\"Same\" = \"Pareil\";\n\"Name\" = \"Nom\";\n";
        std::ofstream(bundle / "Settings.strings") << "/* the settings screens */\n\"Save\" = \"Sauver\";\n"
                                                      "\"Same\" = \"Same\";\n";
        platform::NSBundle::setResourcePath(bundle);
    }
    // Undone in reverse order: the bundle gets its old path back before the base class clears up.
    // This runs after a failed ASSERT too, so a broken test does not leave its tables to the next
    // one.
    void TearDown() override {
        platform::NSBundle::setResourcePath(original_);
        UIKitTestCase::TearDown();
    }

private:
    fs::path original_;
};

TEST_F(TranslateViewTest, TranslateStringFallsBackToTheDefaultTable) {
    struct Case {
        const char* text;
        std::optional<std::string> table;
        const char* expected;
    };
    // "Save" has a different translation in each table, so the answer tells which table was used.
    const Case cases[] = {
        {"Save", "Settings", "Sauver"},         // the named table
        {"Cancel", "Settings", "Annuler"},      // missing there: the default table
        {"Same", "Settings", "Pareil"},         // the table gives the text itself: the default table
        {"Save", "", "Enregistrer"},            // empty name: the default table only
        {"Save", std::nullopt, "Enregistrer"},  // no name: the default table
        {"Save", "Missing", "Enregistrer"},     // no such table
        {"Unknown", "Settings", "Unknown"},     // nowhere: the text itself
        {"", "Settings", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTIL::translateString(c.text, c.table), c.expected)
            << c.text << " in " << c.table.value_or("(none)");
    }
}

TEST_F(TranslateViewTest, ViewTreesAreLocalisedDepthFirst) {
    struct Case {
        const char* what;
        std::optional<std::string> table;
        const char* label;
        const char* placeholder;
        const char* button;
    };
    const Case cases[] = {
        {"settings table", "Settings", "Sauver", "Nom", "Annuler"},
        {"default table", "", "Enregistrer", "Nom", "Annuler"},
    };
    // The tree is built anew for each case, because translating overwrites the texts: a label that
    // reads "Sauver" is no longer a key in either table.
    for (const Case& c : cases) {
        auto root = std::make_shared<UIView>(CGRect{{0, 0}, {320, 200}});
        auto group = std::make_shared<UIView>(CGRect{{0, 0}, {320, 100}});
        auto label = std::make_shared<platform::UILabel>(CGRect{{0, 0}, {100, 20}});
        label->setText("Save");
        auto empty = std::make_shared<platform::UILabel>(CGRect{{0, 20}, {100, 20}});
        auto field = std::make_shared<platform::UITextField>(CGRect{{0, 40}, {100, 20}});
        field->setPlaceholder("Name");
        // "Save" is a key in both tables, so a translation of the typed text would be noticed.
        field->setText("Save");  // typed text is the user's, never translated
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
        button->setTitle("Cancel", platform::UIControlStateNormal);
        // The label and the field sit one level below the root, so they are reached only if
        // subviews of subviews are visited.
        group->addSubview(label);
        group->addSubview(field);
        root->addSubview(group);
        root->addSubview(empty);
        root->addSubview(button);
        UTIL::translateViewWithTable(root, c.table);
        EXPECT_EQ(label->text(), c.label) << c.what;
        EXPECT_EQ(empty->text(), "") << c.what;
        EXPECT_EQ(field->placeholder(), c.placeholder) << c.what;
        EXPECT_EQ(field->text(), "Save") << c.what;
        // Neither "Cancel" nor "Name" is in the settings table, so both cases expect the same
        // words here, found by falling back.
        EXPECT_EQ(button->titleForState(platform::UIControlStateNormal), c.button) << c.what;
    }
}

TEST_F(TranslateViewTest, ControllerTextsAreLocalised) {
    auto controller = std::make_shared<platform::UIViewController>();
    auto label = std::make_shared<platform::UILabel>(CGRect{{0, 0}, {100, 20}});
    label->setText("Cancel");
    controller->view()->addSubview(label);
    // No table is passed. "Cancel" is only in the default table.
    CUSTOM_GUI::translateAllTextInLabelAndButton(controller);
    EXPECT_EQ(label->text(), "Annuler");
}

class UIViewUTILTest : public UIKitTestCase {};

TEST_F(UIViewUTILTest, WithoutAnimationChangesAndCompletionRunBeforeReturning) {
    std::vector<std::string> log;
    // With animation off, both callbacks run inside the call and completion is told true, so
    // "done" comes before "returned". A deferred completion would change that order.
    UTIL::animate(false, 0.3, [&] { log.push_back("changes"); }, [&](bool finished) {
        log.push_back(finished ? "done" : "cut");
    });
    log.push_back("returned");
    EXPECT_EQ(log, (std::vector<std::string>{"changes", "done", "returned"}));
    // Neither changes nor completion are given here; the call has to cope with both being absent.
    UTIL::animate(false, 0.3, nullptr);  // nothing to run
    log.clear();
    // The longer form with spring settings keeps the same order. The log is cleared before each
    // part, so an entry from the call before cannot pass for a new one.
    UTIL::animate(false, 0.3, 0, 0.7, 0.2, 0, [&] { log.push_back("spring"); }, [&](bool) { log.push_back("end"); });
    EXPECT_EQ(log, (std::vector<std::string>{"spring", "end"}));
    log.clear();
    UTIL::animate(true, 0.3, [&] { log.push_back("animated"); }, [&](bool) { log.push_back("end"); });
    // Waits longer than the 0.3 seconds of the animation, so that completion has run before the
    // log is read. The callbacks hold the log by reference and must not outlive this test.
    settle(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"animated", "end"}));
}

TEST_F(UIViewUTILTest, ShadowsOnAndOff) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {50, 50}});
    view->setClipsToBounds(true);
    UTIL::setShadowLayer(view, true, platform::UIColor::redColor(), 6, 0.5);
    // Clipping has to go off with the shadow on, since a layer that clips to its bounds also cuts
    // off the shadow drawn outside them.
    EXPECT_FALSE(view->clipsToBounds());
    EXPECT_EQ(view->layer()->shadowRadius, 6);
    EXPECT_EQ(view->layer()->shadowColor, platform::UIColor::redColor());
    EXPECT_FLOAT_EQ(view->layer()->shadowOpacity, 0.5f);
    EXPECT_EQ(view->layer()->shadowOffset, (platform::CGSize{0, 0}));
    UTIL::setShadowLayer(view, false);
    // Switching off restores clipping and clears radius and opacity. The same view goes through
    // on, off and on again, so the last check starts from zeros and sees the defaults, 3 and 0.8,
    // really being set.
    EXPECT_TRUE(view->layer()->masksToBounds);
    EXPECT_EQ(view->layer()->shadowRadius, 0);
    EXPECT_FLOAT_EQ(view->layer()->shadowOpacity, 0);
    UTIL::setShadowLayer(view, true);
    EXPECT_EQ(view->layer()->shadowRadius, 3);
    EXPECT_FLOAT_EQ(view->layer()->shadowOpacity, 0.8f);
}

TEST_F(UIViewUTILTest, CentringAndParallax) {
    auto parent = std::make_shared<UIView>(CGRect{{10, 10}, {300, 200}});
    auto child = std::make_shared<UIView>(CGRect{{0, 0}, {20, 20}});
    parent->addSubview(child);
    UTIL::centerHorizontalyInSuperview(child);
    // The centre is in the parent's coordinates: half of 300 is 150, and the parent's own origin
    // of 10 is not added. The vertical 10 is the child's old centre, left alone.
    EXPECT_EQ(child->center(), (platform::CGPoint{150, 10}));
    UTIL::centerInSuperview(child);
    EXPECT_EQ(child->center(), (platform::CGPoint{150, 100}));
    auto orphan = std::make_shared<UIView>(CGRect{{0, 0}, {20, 20}});
    UTIL::centerInSuperview(orphan);
    // Without a superview there is nothing to centre in, so the view keeps its place.
    EXPECT_EQ(orphan->center(), (platform::CGPoint{10, 10}));

    UTIL::addParallaxEffectWithHorizontalOffset(child, 12, 8);
    ASSERT_EQ(child->motionEffects().size(), 1u);
    auto group = std::dynamic_pointer_cast<platform::UIMotionEffectGroup>(child->motionEffects()[0]);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->motionEffects.size(), 2u);
    // The group holds the horizontal effect first and the vertical one second; the checks rely on
    // that order.
    auto x = std::dynamic_pointer_cast<platform::UIInterpolatingMotionEffect>(group->motionEffects[0]);
    EXPECT_EQ(x->keyPath, "center.x");
    // The range runs from plus to minus the offset, 12 to -12, so the view moves 24 points in all.
    // any_cast throws unless the stored value is exactly a double, so an int 12 would fail here.
    EXPECT_EQ(std::any_cast<double>(x->minimumRelativeValue), 12);
    EXPECT_EQ(std::any_cast<double>(x->maximumRelativeValue), -12);
    auto y = std::dynamic_pointer_cast<platform::UIInterpolatingMotionEffect>(group->motionEffects[1]);
    EXPECT_EQ(y->type, platform::UIInterpolatingMotionEffectType::TiltAlongVerticalAxis);
    EXPECT_EQ(std::any_cast<double>(y->maximumRelativeValue), -8);
}

}  // namespace
}  // namespace kestrin::test
