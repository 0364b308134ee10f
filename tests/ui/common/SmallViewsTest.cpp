/*
 * Exercises the small shared views one by one: selectable images, style layers, badges, gradients,
 * a slider and a reference-holding record. Some tests only read properties back, others render a
 * view to an image and look at single pixels, and those about touches first put the view in a
 * window and then send it synthesized input. Two delegates defined here record what the views
 * report, so order and timing can be checked afterwards. The last test lays the views out on one
 * screen and takes a screenshot.
 */
#include <gtest/gtest.h>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/ui/common/ComponentScreens.h"
#include "ui/common/BadgeOvaleView.h"
#include "ui/common/BadgeTableViewCell.h"
#include "ui/common/CustomUISlider.h"
#include "ui/common/HeaderReusableView.h"
#include "ui/common/NoSelectionView.h"
#include "ui/common/RoundedCornersImageView.h"
#include "ui/common/SelectableImageView.h"
#include "ui/common/StyleLayer.h"
#include "ui/common/UIViewWithGradientAndBackground.h"
#include "ui/common/UserInfo.h"

namespace kestrin::test {
namespace {

using namespace platform;

// Counts selections and notes whether the overlay was still there at the moment of the call, which
// cannot be told once the touch is over.
class Selections : public SelectableImageViewDelegate {
public:
    void SelectableImageViewWasSelected(SelectableImageView& view) override {
        ++count;
        overlayWhenTold = view.highlightView() != nullptr;
    }
    int count = 0;
    // Starts as true so that the check for false fails if the delegate is never called.
    bool overlayWhenTold = true;
};

// Records the slider's calls as words, in order, so that a whole drag can be compared with one
// short list.
class SliderLog : public CustomUISliderDelegate {
public:
    void CustomUISliderStartMoving(CustomUISlider&) override { events.push_back("start"); }
    void CustomUISliderEndMoving(CustomUISlider&) override { events.push_back("end"); }
    void CustomUISliderMoved(CustomUISlider&) override {
        // A run of moves is stored as a single "move", because the number of move calls depends on
        // how the drag is split into touch events.
        if (events.empty() || events.back() != "move") events.push_back("move");
    }
    std::vector<std::string> events;
};

std::shared_ptr<UIImage> cardPicture() { return UIImage::imageNamed("CardBackground_WT_CreditCard"); }

// Looks at the direct subviews only; a spinner nested deeper is not found.
bool hasSpinner(const UIView& overlay) {
    for (const auto& sub : overlay.subviews()) {
        if (std::dynamic_pointer_cast<UIActivityIndicatorView>(sub)) return true;
    }
    return false;
}

class SmallViewsTest : public ComponentScreenTest {};

TEST_F(SmallViewsTest, SelectionStylesLayOneOverlay) {
    struct Case {
        int style;
        bool overlay;
        bool spinner;
        bool white;
    };
    // Styles 1 to 4 lay an overlay, and only 4 adds a spinner. Style 0 and the unknown style 9
    // leave the image without one.
    const Case cases[] = {
        {0, false, false, false}, {1, true, false, true}, {2, true, false, true},
        {3, true, false, true},   {4, true, true, true},  {9, false, false, false},
    };
    for (bool noWhite : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.style) + (noWhite ? " without white" : ""));
            auto view = std::make_shared<SelectableImageView>(CGRect{{0, 0}, {100, 80}});
            view->setNoWhiteBackgroundInSelection(noWhite);
            view->setMainColor(UIColor::blueColor());
            // Style 4 is applied first so that each case starts with an overlay and spinner
            // already in place. Styles 0 and 9 must then remove it, and the others must replace it
            // instead of stacking a second one.
            view->activateSelectionWithStyle(4);
            view->activateSelectionWithStyle(c.style);
            const auto overlay = view->highlightView();
            ASSERT_EQ(overlay != nullptr, c.overlay);
            long overlays = 0;
            for (const auto& sub : view->subviews()) overlays += std::dynamic_pointer_cast<UIImageView>(sub) ? 1 : 0;
            EXPECT_EQ(overlays, c.overlay ? 1 : 0) << "the earlier overlay went";
            if (!overlay) continue;
            EXPECT_TRUE(overlay->image());
            EXPECT_EQ(overlay->frame(), view->bounds());
            EXPECT_EQ(hasSpinner(*overlay), c.spinner);
            // The overlay is white at 0.4 alpha unless the view was told to leave the white out,
            // in which case it is clear but still present.
            EXPECT_EQ(overlay->backgroundColor(),
                      c.white && !noWhite ? UIColor::colorWithWhite(1, 0.4) : UIColor::clearColor());
        }
    }
}

TEST_F(SmallViewsTest, ATouchOnASelectableImageClearsItThenTellsTheDelegate) {
    auto screen = std::make_shared<UIViewController>();
    auto view = std::make_shared<SelectableImageView>(cardPicture());
    view->setFrame({{40, 100}, {159, 100}});
    view->setUserInteractionEnabled(true);
    auto selections = std::make_shared<Selections>();
    view->setDelegate(selections);
    screen->view()->addSubview(view);
    showInWindow(screen);
    // Puts an overlay in place before the tap; without it the two checks that it has gone would
    // prove nothing.
    view->activateSelectionWithStyle(2);
    TouchSynthesizer().tapView(view);
    EXPECT_EQ(selections->count, 1);
    EXPECT_FALSE(selections->overlayWhenTold);
    EXPECT_FALSE(view->highlightView());
}

TEST_F(SmallViewsTest, StyleLayersRoundTheirChosenSides) {
    const CGRect frame{{0, 0}, {120, 40}};
    struct Case {
        int position;
        bool leftCornerClear;
        bool rightCornerClear;
    };
    // Position 0 rounds the left side, 1 both sides and 2 the right side. Position 3 has no path
    // and draws nothing, so its corners are clear for that reason and the middle is clear as well.
    const Case cases[] = {{0, true, false}, {1, true, true}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto layer = StyleLayer::styleLayerInFrame(frame, c.position);
        layer->setStyleColor(UIColor::redColor());
        EXPECT_EQ(layer->zPosition, StyleLayer::kZPosition);
        EXPECT_EQ(layer->path.has_value() && !layer->path->isEmpty(), c.position <= 2);
        auto host = std::make_shared<UIView>(frame);
        host->layer()->addSublayer(layer);
        // Rendered at scale 1, so pixel coordinates equal points in the 120 by 40 frame. Pixel (1,
        // 1) lies in the top left corner and (118, 38) in the bottom right one; a rounded corner
        // leaves its pixel with alpha 0.
        auto image = ViewRenderer::imageOfView(*host, 1, false)->cgImage();
        EXPECT_EQ(image->pixelAt(1, 1).alpha == 0, c.leftCornerClear);
        EXPECT_EQ(image->pixelAt(118, 38).alpha == 0, c.rightCornerClear);
        EXPECT_EQ(image->pixelAt(60, 20).alpha == 0, c.position > 2) << "the middle is filled";
    }
}

TEST_F(SmallViewsTest, PlainViewsKeepTheirContract) {
    NoSelectionView keep({{0, 0}, {10, 10}});
    keep.mySetBackgroundColor(UIColor::greenColor());
    // The ordinary setter has no effect on this view; the colour changes only through
    // mySetBackgroundColor.
    keep.setBackgroundColor(UIColor::clearColor());
    EXPECT_EQ(keep.backgroundColor(), UIColor::greenColor()) << "a highlighting cell cannot clear it";

    BadgeOvaleView badge({{0, 0}, {24, 24}});
    // The radius is set before the colours, and the newest fill is then expected to carry it.
    badge.setCornerRadius(12);
    badge.setLayerBackgroundColor(UIColor::redColor());
    badge.setLayerBackgroundColor(UIColor::redColor());
    EXPECT_EQ(badge.layer()->sublayers().size(), 2u) << "each colour setting adds a rounded fill";
    EXPECT_EQ(badge.layer()->sublayers().back()->cornerRadius, 12);

    EXPECT_EQ(UIViewWithGradientAndBackground().gradientSize(), CGRect());
    UIViewWithGradientAndBackground gradient({{0, 0}, {10, 10}});
    // The gradient's rectangle is in unit coordinates: a 10 by 10 frame still gives 1 by 1. A view
    // made without a frame has an empty one.
    EXPECT_EQ(gradient.gradientSize(), (CGRect{{0, 0}, {1, 1}}));

    auto strong = std::make_shared<int>(1);
    auto weak = std::make_shared<int>(2);
    auto info = UserInfo::topicStrongRefWeakRef("topic", strong, weak);
    // Dropping the test's own references leaves the record as the only possible owner. The first
    // object survives through it, while the second is destroyed and its weak reference reads as
    // null.
    weak.reset();
    strong.reset();
    EXPECT_TRUE(info->strongRef()) << "the record keeps its strong reference";
    EXPECT_FALSE(info->weakRef());
    EXPECT_FALSE(UserInfo::withTopic("t")->strongRef());
}

TEST_F(SmallViewsTest, TheGradientIsLightInTheMiddleAndDarkAtTheRim) {
    auto view = UIViewWithGradientAndBackground::iPadDefaultScreenBackgroundView();
    // A quarter of full scale is enough here, since only the middle and one corner are compared.
    // The corner is read one pixel in from the edge.
    auto image = ViewRenderer::imageOfView(*view, 0.25, true)->cgImage();
    const auto middle = image->pixelAt(image->width() / 2, image->height() / 2);
    const auto corner = image->pixelAt(1, 1);
    EXPECT_GT(middle.red, corner.red + 100);
}

TEST_F(SmallViewsTest, ASliderDragReportsOneStartMovesAndOneEnd) {
    auto screen = std::make_shared<UIViewController>();
    auto slider = std::make_shared<CustomUISlider>(CGRect{{20, 300}, {300, 31}});
    // The slider is built in code rather than loaded from a nib, so the call that loading would
    // make is made by hand.
    slider->awakeFromNib();
    auto log = std::make_shared<SliderLog>();
    slider->setDelegate(log);
    screen->view()->addSubview(slider);
    showInWindow(screen);
    // The stroke runs along the slider's middle height and ends at x 260, which is 240 points into
    // a 300 point wide slider, or about 0.8 of the way. The check for more than 0.7 leaves room
    // for the thumb's own width.
    command("stroke 40,315 120,315 200,315 260,315");
    EXPECT_EQ(log->events, (std::vector<std::string>{"start", "move", "end"}));
    EXPECT_GT(slider->value(), 0.7);
    // Clears the first drag's events so that the second list holds only the cancelled one. The
    // touch methods are called directly because this drag has to end in a cancel, not in a lifted
    // finger.
    log->events.clear();
    UIEvent event(UIEventType::Touches, 0);
    slider->touchesBegan({}, event);
    slider->touchesCancelled({}, event);
    EXPECT_EQ(log->events, (std::vector<std::string>{"start", "end"})) << "a cancelled drag ends too";
}

// Builds one screen from the views above for a screenshot. The only expectation is that the header
// returns the title label it was given; everything else is there to be seen.
TEST_F(SmallViewsTest, Pictures) {
    auto screen = std::make_shared<UIViewController>();
    auto root = std::make_shared<UIViewWithGradientAndBackground>(CGRect{{0, 0}, {375, 667}});
    root->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
    root->setGradientWithStartColorEndColor(UIColor{1, 1, 1, 0.9}, UIColor{0.1, 0.2, 0.4, 0.8});
    screen->setView(root);

    auto title = std::make_shared<UILabel>(CGRect{{16, 30}, {200, 24}});
    title->setText("Settings");
    root->addSubview(title);
    auto badge = std::make_shared<BadgeOvaleView>(CGRect{{300, 30}, {28, 24}});
    badge->setCornerRadius(12);
    badge->setBorderColor(UIColor::whiteColor());
    badge->setBorderWidth(2);
    badge->setLayerBackgroundColor(UIColor::redColor());
    auto count = std::make_shared<UILabel>(badge->bounds());
    count->setText("3");
    count->setTextColor(UIColor::whiteColor());
    count->setTextAlignment(NSTextAlignment::Center);
    badge->addSubview(count);
    root->addSubview(badge);

    const int styles[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        auto selectable = std::make_shared<SelectableImageView>(cardPicture());
        // Images are 108 wide and placed every 118 points, which leaves gaps of 10: they start at
        // 16, 134 and 252, and the last ends at 360, inside the 375 point wide root.
        selectable->setFrame({{16.0 + 118 * i, 80}, {108, 68}});
        selectable->setMainColor(UIColor{0, 115.0 / 255, 240.0 / 255, 1});
        root->addSubview(selectable);
        selectable->activateSelectionWithStyle(styles[i]);
    }
    auto rounded = std::make_shared<RoundedCornersImageView>(cardPicture());
    rounded->setFrame({{16, 170}, {159, 100}});
    rounded->setCornerRadius(16);
    root->addSubview(rounded);

    const char* rows[] = {"Left", "Both", "Right"};
    for (int i = 0; i < 3; ++i) {
        auto cell = std::make_shared<UIView>(CGRect{{16.0 + 118 * i, 300}, {108, 36}});
        // The loop index doubles as the layer's position, so the order of the row titles must
        // match it: 0 left, 1 both, 2 right.
        auto layer = StyleLayer::styleLayerInFrame(cell->bounds(), i);
        layer->setStyleColor(UIColor{0.2, 0.6, 0.3, 1});
        cell->layer()->addSublayer(layer);
        auto label = std::make_shared<UILabel>(cell->bounds());
        label->setText(rows[i]);
        label->setTextColor(UIColor::whiteColor());
        label->setTextAlignment(NSTextAlignment::Center);
        cell->addSubview(label);
        root->addSubview(cell);
    }
    auto slider = std::make_shared<CustomUISlider>(CGRect{{16, 370}, {343, 31}});
    slider->awakeFromNib();
    slider->setValue(0.35f);
    root->addSubview(slider);
    auto header = std::make_shared<HeaderReusableView>(CGRect{{0, 420}, {375, 30}});
    auto headerTitle = std::make_shared<UILabel>(CGRect{{16, 4}, {300, 22}});
    headerTitle->setText("Favorites");
    header->addSubview(headerTitle);
    header->setTitleLabel(headerTitle);
    header->setBackgroundColor(UIColor::colorWithWhite(0.95, 1));
    root->addSubview(header);
    EXPECT_EQ(header->titleLabel(), headerTitle);
    auto keep = std::make_shared<NoSelectionView>(CGRect{{16, 470}, {343, 40}});
    keep->mySetBackgroundColor(UIColor::orangeColor());
    auto cell = std::make_shared<BadgeTableViewCell>(UITableViewCellStyle::Default, "badge");
    cell->setFrame({{0, 530}, {375, 44}});
    root->addSubview(keep);
    root->addSubview(cell);

    showInWindow(screen);
    screenshot("small-views");
}

}  // namespace
}  // namespace kestrin::test
