/*
 * Builds trees of views from JSON layout descriptions and checks both the views that result and
 * the errors that bad descriptions give. Layouts are reached by name through a bundle, directly
 * from a JSON string, and by way of UINib and a view controller's nib name. Where loading is
 * expected to fail, the tests look for an empty layout or nib, or for a plain view in the
 * controller's case. The registry of nib factories is static state shared between tests, so the
 * fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/NibLayout.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {
namespace {

using namespace platform;

class NibLayoutTest : public UIKitTestCase {
protected:
    // The base class is set up first and torn down last, so the registry is reset while the base
    // set-up is in place. Resetting here as well as in TearDown keeps out a factory registered by
    // a test of some other fixture in the same process.
    void SetUp() override {
        UIKitTestCase::SetUp();
        UINib::resetRegistry();
    }
    void TearDown() override {
        UINib::resetRegistry();
        UIKitTestCase::TearDown();
    }
    // Tests lend this bundle out by address. As a member it outlives the layouts and nibs held in
    // a test body's local variables.
    NSBundle fixtures{kestrin::test::testFixturesFolder().string()};
};

TEST_F(NibLayoutTest, BuildsEveryClassAndPropertyOfTheFixture) {
    Error error;
    auto layout = NibLayout::layoutNamed("SampleCard", &fixtures, &error);
    // The layout is dereferenced from here on, so a failed load has to end the test. The loader's
    // own reason is printed with it.
    ASSERT_TRUE(layout) << error.localizedDescription();
    auto root = layout->instantiate();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->frame(), (CGRect{{0, 0}, {540, 340}}));
    EXPECT_TRUE(root->clipsToBounds());
    ASSERT_TRUE(root->backgroundColor());
    // Colour channels are fractions of 1: 0x33 is 51, and 51 / 255 = 0.2. That value has no exact
    // binary form, hence the tolerance.
    EXPECT_NEAR(root->backgroundColor()->red, 0x33 / 255.0, 1e-9);
    // Only direct children are counted. The view with tag 7, checked at the end, lies inside the
    // image view and is not one of the seven.
    ASSERT_EQ(root->subviews().size(), 7u);

    auto host = root->viewWithTag(-10);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->frame(), root->bounds());
    // Views with no colour set are clear, as in an interface file.
    ASSERT_TRUE(host->backgroundColor());
    EXPECT_EQ(*host->backgroundColor(), UIColor::clearColor());

    // The cast gives null both when no view has the tag and when the view found is of another
    // class, so the assertion below covers both mistakes.
    auto title = std::dynamic_pointer_cast<UILabel>(root->viewWithTag(150));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Sample");
    EXPECT_EQ(title->font().pointSize, 22);
    EXPECT_TRUE(title->font().bold);
    // 0xCC is 204, and 204 / 255 = 0.8, so the title's colour carries its own alpha.
    EXPECT_NEAR(title->textColor().alpha, 0xCC / 255.0, 1e-9);
    EXPECT_EQ(title->textAlignment(), NSTextAlignment::Center);
    EXPECT_EQ(title->numberOfLines(), 2);
    EXPECT_EQ(title->minimumScaleFactor(), 0.5);
    EXPECT_TRUE(title->adjustsFontSizeToFitWidth());

    auto field = std::dynamic_pointer_cast<UITextField>(root->viewWithTag(1));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "value");
    EXPECT_EQ(field->placeholder(), "Username");
    EXPECT_EQ(field->borderStyle(), UITextBorderStyle::RoundedRect);
    EXPECT_EQ(field->minimumFontSize(), 9);
    EXPECT_EQ(field->font().pointSize, 18);
    EXPECT_EQ(field->textAlignment(), NSTextAlignment::Right);
    EXPECT_NEAR(field->textColor().green, 0.2, 1e-9);

    auto textView = std::dynamic_pointer_cast<UITextView>(root->viewWithTag(2));
    ASSERT_TRUE(textView);
    EXPECT_EQ(textView->text(), "notes");
    EXPECT_EQ(textView->font().fontName, "Noteworthy-Light");
    // 1, 0.5 and 0 are exact in binary floating point, so the colour can be compared as a whole,
    // unlike the 0.2 and 0.8 above.
    EXPECT_EQ(textView->textColor(), (UIColor{1, 0.5, 0, 1}));

    auto mirror = std::dynamic_pointer_cast<UILabel>(root->viewWithTag(-300));
    ASSERT_TRUE(mirror);
    // The lookup by tag has just found this view although it is hidden: hiding does not take a
    // view out of the search.
    EXPECT_TRUE(mirror->isHidden());
    EXPECT_EQ(mirror->alpha(), 0.5);

    auto button = std::dynamic_pointer_cast<UIButton>(root->viewWithTag(4));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Open");
    EXPECT_EQ(button->frame(), (CGRect{{440, 260}, {80, 60}}));

    auto imageView = std::dynamic_pointer_cast<UIImageView>(root->viewWithTag(5));
    ASSERT_TRUE(imageView);
    EXPECT_EQ(imageView->contentMode(), UIViewContentMode::ScaleAspectFit);
    EXPECT_TRUE(imageView->isUserInteractionEnabled());
    // Nested views are found by tag through the whole tree; the class defaults to a plain view.
    auto nested = root->viewWithTag(7);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->superview(), imageView);
}

TEST_F(NibLayoutTest, EachInstantiationMakesNewViews) {
    auto layout = NibLayout::layoutNamed("SampleCard", &fixtures);
    ASSERT_TRUE(layout);
    auto first = layout->instantiate();
    auto second = layout->instantiate();
    EXPECT_NE(first, second);
    // Tag 1 becomes 99 in the first tree only. If the two trees shared their child views, the
    // search for tag 1 in the second would now find nothing.
    first->viewWithTag(1)->setTag(99);
    EXPECT_TRUE(second->viewWithTag(1));
}

TEST_F(NibLayoutTest, ImagesAreFoundByNameInTheResources) {
    Error error;
    // The root names no class and so becomes a plain view. The two pictures are named without and
    // with a file extension, and both have to resolve although no bundle is given.
    auto layout = NibLayout::layoutWithJSON(
        R"({"subviews": [{"class": "UIImageView", "tag": 3, "image": "FavoriteButton"},
                         {"class": "UIButton", "tag": 4, "image": "OpenDocButton.png"}]})",
        "images.json", nullptr, &error);
    ASSERT_TRUE(layout) << error.localizedDescription();
    auto root = layout->instantiate();
    auto imageView = std::dynamic_pointer_cast<UIImageView>(root->viewWithTag(3));
    ASSERT_TRUE(imageView && imageView->image());
    EXPECT_EQ(imageView->image()->name(), "FavoriteButton");
    auto button = std::dynamic_pointer_cast<UIButton>(root->viewWithTag(4));
    ASSERT_TRUE(button && button->imageForState(UIControlStateNormal));
}

// Each bad description is refused with the source name and what is wrong.
TEST_F(NibLayoutTest, BadDescriptionsAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        // A fragment that must occur somewhere in the message, so the words around it are free to
        // change.
        const char* reason;
    };
    // The keys allowed depend on the class: "text" is refused on a UIView and "placeholder" on a
    // UILabel. Numbers are checked for type and range, so 99999999999, too large for 32 bits,
    // fails just as 1.5 does. Faults further down are located by a path counted from 0, so the
    // second child of the root is root.subviews[1].
    const std::vector<Case> cases = {
        {R"([1, 2])", "a view must be an object"},
        {R"({"class": "UISlider"})", "\"class\" must be one of"},
        {R"({"colour": "#FFFFFF"})", "unknown key \"colour\""},
        {R"({"class": "UIView", "text": "hello"})", "unknown key \"text\""},
        {R"({"class": "UILabel", "placeholder": "x"})", "unknown key \"placeholder\""},
        {R"({"frame": [0, 0, 10]})", "\"frame\" must be [x, y, width, height]"},
        {R"({"frame": [0, 0, -1, 10]})", "negative size"},
        {R"({"frame": [0, 0, "a", 10]})", "\"frame\" must be a number"},
        {R"({"tag": 1.5})", "\"tag\" must be an integer"},
        {R"({"tag": 99999999999})", "\"tag\" must be an integer"},
        {R"({"alpha": 2})", "\"alpha\" must lie between 0 and 1"},
        {R"({"hidden": "yes"})", "\"hidden\" must be true or false"},
        {R"({"backgroundColor": "#12345"})", "\"backgroundColor\" must be \"#RRGGBB\""},
        {R"({"backgroundColor": "#GG0000"})", "\"backgroundColor\" must be \"#RRGGBB\""},
        {R"({"backgroundColor": {"red": 1, "green": 1}})", "lacks \"blue\""},
        {R"({"backgroundColor": {"white": 1, "hue": 1}})", "unknown key \"hue\""},
        {R"({"class": "UILabel", "font": {"name": "Helvetica"}})", "\"font\" lacks \"size\""},
        {R"({"class": "UILabel", "font": {"size": 0}})", "\"font.size\" must be above 0"},
        {R"({"class": "UILabel", "font": {"size": 12, "weight": 3}})", "unknown key \"weight\""},
        {R"({"class": "UILabel", "textAlignment": "middle"})", "\"textAlignment\" must be one of"},
        {R"({"class": "UILabel", "numberOfLines": -1})", "\"numberOfLines\" must be a whole number"},
        {R"({"class": "UITextField", "borderStyle": "thick"})", "\"borderStyle\" must be one of"},
        {R"({"contentMode": "stretch"})", "\"contentMode\" must be one of"},
        {R"({"class": "UIImageView", "image": "NoSuchPictureAnywhere"})", "no image resource named"},
        {R"({"subviews": {"tag": 1}})", "\"subviews\" must be an array"},
        {R"({"subviews": [{"tag": 1}, {"tag": "2"}]})", "root.subviews[1]"},
        {R"({"frame": [0, 0, 1e999, 1]})", "not valid JSON"},
        {R"({"class": "UIView", )", "not valid JSON"},
    };
    for (const auto& c : cases) {
        // A new error for each case, so that a message left by an earlier case cannot satisfy the
        // checks of a later one.
        Error error;
        auto layout = NibLayout::layoutWithJSON(c.json, "Bad.json", nullptr, &error);
        EXPECT_FALSE(layout) << c.json;
        EXPECT_EQ(error.domain, NibLayoutErrorDomain) << c.json;
        const auto reason = error.localizedDescription();
        EXPECT_NE(reason.find("Bad.json"), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.json << " -> " << reason;
    }
}

TEST_F(NibLayoutTest, DeeplyNestedViewsAreRefusedNotOverflowed) {
    std::string json;
    // Each round opens an object and an array, so the innermost empty view sits inside 20000
    // containers. Reading such input by recursion without a depth limit could exhaust the stack
    // and end the whole test program instead of returning an error.
    for (int i = 0; i < 10000; ++i) json += R"({"subviews": [)";
    json += "{}";
    for (int i = 0; i < 10000; ++i) json += "]}";
    Error error;
    EXPECT_FALSE(NibLayout::layoutWithJSON(json, "Deep.json", nullptr, &error));
    EXPECT_NE(error.localizedDescription().find("Deep.json"), std::string::npos);
}

TEST_F(NibLayoutTest, MissingBadAndUnsafeFilesAreErrors) {
    struct Case {
        const char* name;
        const char* reason;
    };
    // The first three names are well formed and fail at later stages: finding the file, parsing
    // it, and building the views. The last three are refused as names, so an empty name or one
    // with path parts gets a different reason from a missing file.
    const std::vector<Case> cases = {
        {"NoSuchLayout", "no such layout file"},
        {"Truncated", "Truncated.json: not valid JSON"},
        {"UnknownClass", "UnknownClass.json: root.subviews[0]"},
        {"", "is not a layout name"},
        {"../layouts/SampleCard", "is not a layout name"},
        {"..", "is not a layout name"},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_FALSE(NibLayout::layoutNamed(c.name, &fixtures, &error)) << c.name;
        EXPECT_NE(error.localizedDescription().find(c.reason), std::string::npos)
            << c.name << " -> " << error.localizedDescription();
    }
}

TEST_F(NibLayoutTest, NibFallsBackToTheLayoutFileAndPrefersARegisteredFactory) {
    // SetUp has reset the registry and nothing is registered under this name yet, so the views
    // must come from the layout file.
    auto nib = UINib::nibWithNibName("SampleCard", &fixtures);
    ASSERT_TRUE(nib);
    auto views = nib->instantiateWithOwner(nullptr);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0]->viewWithTag(-10));

    // Registered under the same name as the file. The tag 42, set only here, shows afterwards
    // which of the two sources answered.
    UINib::registerNib("SampleCard", [](const std::shared_ptr<UIResponder>&) {
        auto view = std::make_shared<UIView>(CGRect{{0, 0}, {1, 1}});
        view->setTag(42);
        return std::vector<std::shared_ptr<UIView>>{view};
    });
    auto registered = UINib::nibWithNibName("SampleCard", &fixtures)->instantiateWithOwner(nullptr);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0]->tag(), 42);

    // A layout that cannot be loaded already shows as a null nib at the lookup, so callers have to
    // test the nib before instantiating it.
    EXPECT_FALSE(UINib::nibWithNibName("Truncated", &fixtures));
    EXPECT_FALSE(UINib::nibWithNibName("NoSuchLayout", &fixtures));
}

TEST_F(NibLayoutTest, ViewControllerLoadsItsViewFromTheLayout) {
    // The controller's nib comes from the main bundle: the app's own layouts.
    auto controller = std::make_shared<UIViewController>();
    // Asking for the view is what brings the layout in, so the name is set before that.
    controller->setNibName("Login");
    auto view = controller->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bounds().size.width, 540);
    EXPECT_TRUE(view->viewWithTag(-10));
    EXPECT_TRUE(std::dynamic_pointer_cast<UITextField>(view->viewWithTag(1)));

    // A bad or missing layout leaves the controller with a plain view, not a crash.
    auto missing = std::make_shared<UIViewController>();
    missing->setNibName("NoSuchLayout");
    ASSERT_TRUE(missing->view());
    // Tag -10 belongs to a view of the layout, so its absence shows that the view is the plain
    // substitute.
    EXPECT_FALSE(missing->view()->viewWithTag(-10));
}

}  // namespace
}  // namespace kestrin::test
