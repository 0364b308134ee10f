/*
 * Covers small helpers for labels, constraints, cells, scroll insets, index paths and debug text,
 * each tested on views built on the spot. Most tests never need a window, because the helpers
 * change or read properties directly; settle appears where a helper leaves work queued. The last
 * test puts several helpers on one screen and writes a picture of it.
 */
#include <gtest/gtest.h>

#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIVisualEffectView.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/ui/common/ComponentScreenshots.h"
#include "ui/common/UILabel+Utils.h"
#include "ui/common/UILabel+appearance.h"
#include "ui/common/UIScrollView+util.h"
#include "ui/common/UITableView+Utils.h"
#include "ui/common/UITableViewCell+CUSTOM_GUI.h"
#include "ui/common/UITableViewCell+Dynamics.h"
#include "ui/common/UIView+Constraints.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/UIView+debug.h"

using platform::CGRect;
using platform::NSIndexPath;
using platform::NSLayoutAttribute;
using platform::NSLayoutConstraint;
using platform::NSLayoutRelation;
using platform::UIColor;
using platform::UILabel;
using platform::UIView;

namespace kestrin::test {
namespace {

class ViewHelpersTest : public UIKitTestCase {};

// Counts direct subviews carrying the tag that marks the effect view, so other subviews of the
// label do not disturb the result.
long effectViews(const std::shared_ptr<UILabel>& label) {
    long count = 0;
    for (const auto& subview : label->subviews())
        if (subview->tag() == appearance::kVibrancyEffectViewTag) ++count;
    return count;
}

TEST_F(ViewHelpersTest, VibrancyKeepsOneEffectViewAndWhiteTextWhenOff) {
    auto label = std::make_shared<UILabel>(CGRect{{0, 0}, {200, 30}});
    label->setText("Unlock");
    appearance::setVibrancyOn(label, true);
    // Called twice on purpose: a second call must not stack another effect view on the first.
    appearance::setVibrancyOn(label, true);
    EXPECT_EQ(effectViews(label), 1);
    // The label's own text turns clear so that it does not show beneath the white copy held in the
    // effect view's content.
    EXPECT_EQ(label->textColor(), UIColor::clearColor());
    auto effect = std::dynamic_pointer_cast<platform::UIVisualEffectView>(label->subviews().back());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->frame(), label->bounds());
    ASSERT_EQ(effect->contentView()->subviews().size(), 1u);
    auto fake = std::dynamic_pointer_cast<UILabel>(effect->contentView()->subviews()[0]);
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->text(), "Unlock");
    EXPECT_EQ(fake->textColor(), UIColor::whiteColor());
    // Switching off removes the effect view and leaves the text white. A caller that wants another
    // colour has to set it afterwards.
    appearance::setVibrancyOn(label, false);
    EXPECT_EQ(effectViews(label), 0);
    EXPECT_EQ(label->textColor(), UIColor::whiteColor());
}

TEST_F(ViewHelpersTest, SecureContentMasksEveryUTF16Unit) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> masked;
    };
    // The second row tells the possible counts apart: é and the emoji are 2 characters and 2 + 4 =
    // 6 UTF-8 bytes, but 1 + 2 = 3 UTF-16 units, hence three bullets. An empty text stays empty
    // and an absent one stays absent.
    const Case cases[] = {
        {"abc", "\u2022\u2022\u2022"},
        {"\u00e9\U0001F600", "\u2022\u2022\u2022"},  // é is one unit, the emoji two
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        auto label = std::make_shared<UILabel>();
        label->setText(c.text);
        Utils::secureContent(label);
        EXPECT_EQ(label->text(), c.masked);
    }
}

TEST_F(ViewHelpersTest, ConstraintsAreFoundOnlyWithTheViewOnTheRightSide) {
    auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {300, 300}});
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {50, 50}});
    parent->addSubview(view);
    // Bottom with the view first: not the one asked for.
    auto viewFirstBottom = NSLayoutConstraint::constraintWithItem(view, NSLayoutAttribute::Bottom,
                                                                  NSLayoutRelation::Equal, parent,
                                                                  NSLayoutAttribute::Bottom, 1, -8);
    // Describes the same layout as the constraint above: view.bottom = parent.bottom - 8 is
    // parent.bottom = view.bottom + 8. Only the order of the items differs, and that order decides
    // whether it is found.
    auto parentFirstBottom = NSLayoutConstraint::constraintWithItem(parent, NSLayoutAttribute::Bottom,
                                                                    NSLayoutRelation::Equal, view,
                                                                    NSLayoutAttribute::Bottom, 1, 8);
    // For the top edge the view comes first, the opposite of the bottom edge.
    auto top = NSLayoutConstraint::constraintWithItem(view, NSLayoutAttribute::Top, NSLayoutRelation::Equal, parent,
                                                      NSLayoutAttribute::Top, 1, 8);
    // A fixed width has no second item and is added to the view itself, so the lookup has to cover
    // the view's own constraints as well as its parent's.
    auto width = NSLayoutConstraint::constraintWithItem(view, NSLayoutAttribute::Width, NSLayoutRelation::Equal,
                                                        nullptr, NSLayoutAttribute::NotAnAttribute, 1, 50);
    parent->addConstraints({viewFirstBottom, top});
    // The parent holds a bottom constraint by now, but with the view as first item, so nothing is
    // found.
    EXPECT_EQ(Constraints::getBottomConstraint(view), nullptr);
    parent->addConstraint(parentFirstBottom);
    view->addConstraint(width);
    // The wrongly ordered constraint is still in place and was added earlier, yet it is passed
    // over.
    EXPECT_EQ(Constraints::getBottomConstraint(view), parentFirstBottom);
    EXPECT_EQ(Constraints::getTopConstraint(view), top);
    EXPECT_EQ(Constraints::getWidthConstraint(view), width);
    EXPECT_EQ(Constraints::getHeightConstraint(view), nullptr);
    EXPECT_EQ(Constraints::getLeadingConstraint(view), nullptr);
    // A view with no superview is answered with null, so callers must check the result before
    // changing a constant.
    EXPECT_EQ(Constraints::getTopConstraint(std::make_shared<UIView>()), nullptr);
}

TEST_F(ViewHelpersTest, DisabledCellsFadeAndTakeNoTouches) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle);
    cell->textLabel()->setText("Auto-lock");
    cell->detailTextLabel()->setText("5 minutes");
    auto toggle = std::make_shared<platform::UISwitch>();
    // The accessory is a control with an enabled state of its own, which the helper must switch
    // along with the cell.
    cell->setAccessoryView(toggle);
    CUSTOM_GUI::setDisable(cell, true);
    // The faded value is compared almost exactly, so changing it in the helper means changing
    // these three lines too.
    EXPECT_DOUBLE_EQ(cell->textLabel()->alpha(), 0.439216);
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->alpha(), 0.439216);
    EXPECT_DOUBLE_EQ(cell->imageView()->alpha(), 0.439216);
    EXPECT_FALSE(cell->isUserInteractionEnabled());
    EXPECT_FALSE(toggle->isEnabled());
    // Enabling undoes the change in full, which matters for cells that are reused for another row.
    CUSTOM_GUI::setDisable(cell, false);
    EXPECT_DOUBLE_EQ(cell->textLabel()->alpha(), 1.0);
    EXPECT_TRUE(cell->isUserInteractionEnabled());
    EXPECT_TRUE(toggle->isEnabled());
}

TEST_F(ViewHelpersTest, SpinnerShowsBeforeTheWorkRuns) {
    auto cell = std::make_shared<platform::UITableViewCell>();
    bool ran = false;
    // The block is queued, not run inside the call. That gives the spinner a chance to be drawn
    // before work that may hold up the main thread.
    CUSTOM_GUI::animateThenExecuteBlock(cell, [&] { ran = true; });
    auto spinner = std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(cell->accessoryView());
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), platform::UIActivityIndicatorViewStyle::White);
    // Must stand before settle, as it is the proof that the block was put off.
    EXPECT_FALSE(ran);
    // Zero seconds is enough: the block waits for its turn in the queue, not for a delay.
    settle(0);
    EXPECT_TRUE(ran);
    // The helper does not take the spinner away when the block ends; whoever started the work has
    // to reset the accessory.
    EXPECT_EQ(cell->accessoryView(), spinner);
}

TEST_F(ViewHelpersTest, TitleCellHeightGrowsWithTheText) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {320, 480}});
    // A text that fits on one line gives 44, the standard row height.
    EXPECT_EQ(Dynamics::titleCellHeightWithFontStyleAndText(platform::UIFontTextStyleBody, "Passport", view), 44);
    std::string longText;
    // Forty copies of a 29-character phrase make 1160 characters, far more than one line of a
    // 320-point view can hold.
    for (int i = 0; i < 40; ++i) longText += "several words of a long note ";
    const double tall = Dynamics::titleCellHeightWithFontStyleAndText(platform::UIFontTextStyleBody, longText, view);
    // Just a lower bound, because the exact height depends on the font's metrics.
    EXPECT_GT(tall, 150);
}

TEST_F(ViewHelpersTest, ScrollInsetsUnderBars) {
    auto scroll = std::make_shared<platform::UIScrollView>(CGRect{{0, 0}, {320, 480}});
    // Without a navigation controller the usual bar sizes are assumed: 20 for the status bar + 44
    // for the navigation bar = 64 at the top, and 44 for a toolbar at the bottom.
    util::adjustEdgeForNavigationController(scroll, nullptr);
    EXPECT_EQ(scroll->contentInset(), (platform::UIEdgeInsets{64, 0, 44, 0}));
    auto navigation = std::make_shared<platform::UINavigationController>(std::make_shared<platform::UIViewController>());
    showInWindow(navigation);
    navigation->setToolbarHidden(false);
    util::adjustEdgeForNavigationController(scroll, navigation);
    const auto inset = scroll->contentInset();
    // With real bars the heights are read from their frames, and the 20 points of the status bar
    // are added at the top.
    EXPECT_EQ(inset.top, navigation->navigationBar()->frame().size.height + 20);
    EXPECT_EQ(inset.bottom, navigation->toolbar()->frame().size.height);
    navigation->navigationBar()->setTranslucent(false);
    navigation->setToolbarHidden(true);
    // The earlier inset is replaced, not added to. An opaque navigation bar no longer counts,
    // which leaves the 20 of the status bar, and the hidden toolbar brings the bottom to 0.
    util::adjustEdgeForNavigationController(scroll, navigation);
    EXPECT_EQ(scroll->contentInset(), (platform::UIEdgeInsets{20, 0, 0, 0}));
}

// Sections of 2, 0 and 3 rows.
class RowsSource : public platform::UITableViewDataSource {
public:
    long numberOfSectionsInTableView(platform::UITableView&) override { return 3; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override {
        // The empty section sits between two filled ones so that stepping has to cross it in both
        // directions.
        return section == 0 ? 2 : section == 1 ? 0 : 3;
    }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const NSIndexPath&) override {
        return std::make_shared<platform::UITableViewCell>();
    }
};

TEST_F(ViewHelpersTest, StepsThroughIndexPaths) {
    auto table = std::make_shared<platform::UITableView>(CGRect{{0, 0}, {320, 480}});
    // UIKit tables do not own their data source, so this local has to stay alive while the table
    // is being asked for its rows.
    auto source = std::make_shared<RowsSource>();
    table->setDataSource(source);
    struct Case {
        NSIndexPath from;
        std::optional<NSIndexPath> next, previous;
    };
    // The two directions are not mirror images. Stepping on from (0,1) gives (1,0), a row that
    // section 1 does not have, while stepping back from (2,0) goes straight to (0,1). A caller
    // moving forward must check that the row exists before using the path. Both ends of the table
    // give no path.
    const Case cases[] = {
        {{0, 0}, NSIndexPath{0, 1}, std::nullopt},
        {{0, 1}, NSIndexPath{1, 0}, NSIndexPath{0, 0}},  // next: row 0 of the empty section
        {{2, 0}, NSIndexPath{2, 1}, NSIndexPath{0, 1}},  // previous: the empty section is skipped
        {{2, 2}, std::nullopt, NSIndexPath{2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::nextIndexPath(table, c.from), c.next) << c.from.section << "," << c.from.row;
        EXPECT_EQ(Utils::previousIndexPath(table, c.from), c.previous) << c.from.section << "," << c.from.row;
    }
}

TEST_F(ViewHelpersTest, DebugLineOfTheFrame) {
    auto view = std::make_shared<UIView>(CGRect{{10.7, 20.2}, {100.9, 50}});
    // Fractions are cut off, not rounded: 10.7 becomes 10 and 100.9 becomes 100, where rounding
    // would print 11 and 101.
    EXPECT_EQ(debug::interestingInformationWithHeader(view, "card"), "card: (x=10,y=20) (w=100,h=50)");
}

TEST_F(ViewHelpersTest, ScreenshotOfTheViewHelpers) {
    auto controller = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(controller);
    auto root = controller->view();
    root->setBackgroundColor(UIColor(0.16, 0.33, 0.5, 1));

    auto vibrant = std::make_shared<UILabel>(CGRect{{20, 40}, {335, 40}});
    vibrant->setText("Label through the blur");
    root->addSubview(vibrant);
    appearance::setVibrancyOn(vibrant, true);

    auto secret = std::make_shared<UILabel>(CGRect{{20, 100}, {335, 30}});
    // The text is set before secureContent, which masks what the label holds at that moment. These
    // 16 ASCII characters should appear as 16 bullets in the picture.
    secret->setText("hunter2-password");
    secret->setTextColor(UIColor::whiteColor());
    Utils::secureContent(secret);
    root->addSubview(secret);

    auto card = std::make_shared<UIView>(CGRect{{40, 160}, {295, 80}});
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer()->cornerRadius = 8;
    UTIL::setShadowLayer(card, true, UIColor::blackColor(), 6, 0.8);
    auto cardTitle = std::make_shared<UILabel>(CGRect{{16, 25}, {260, 30}});
    cardTitle->setText("A card with a shadow");
    card->addSubview(cardTitle);
    root->addSubview(card);

    // Adds the cell to the root and also returns it, so that the caller can go on to change it, as
    // the disabled row does. Rows are 44 high and placed 45 apart (280, 325, 370), which leaves a
    // one-point line between them.
    auto row = [&](const char* title, const char* detail, double y) {
        auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value1);
        cell->setFrame(CGRect{{0, y}, {375, 44}});
        cell->setBackgroundColor(UIColor::whiteColor());
        cell->textLabel()->setText(title);
        cell->detailTextLabel()->setText(detail);
        root->addSubview(cell);
        return cell;
    };
    row("Enabled row", "On", 280);
    CUSTOM_GUI::setDisable(row("Disabled row", "Off", 325), true);
    auto working = std::make_shared<platform::UITableViewCell>();
    working->setFrame(CGRect{{0, 370}, {375, 44}});
    working->setBackgroundColor(UIColor::darkGrayColor());
    working->textLabel()->setText("Row starting its work");
    working->textLabel()->setTextColor(UIColor::whiteColor());
    // An empty block is enough here, since the spinner is wanted for the picture and stays after
    // the block has run.
    CUSTOM_GUI::animateThenExecuteBlock(working, [] {});
    root->addSubview(working);
    // Forces the pending layout now, so the picture does not catch subviews at their old frames.
    root->layoutIfNeeded();
    // Checks that the file was written, not what it shows; the picture itself has to be looked at.
    EXPECT_TRUE(std::filesystem::exists(writeComponentScreenshot("view-helpers")));
    // Lets the block queued for the working row run before the test and its views go away.
    settle(0);
}

}  // namespace
}  // namespace kestrin::test
