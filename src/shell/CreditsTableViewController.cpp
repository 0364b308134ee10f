/*
 * Builds two fixed cells once in viewDidLoad and then serves those same objects to the table, one
 * per section, so no cell is made or reused while scrolling. The credits text has no fixed height:
 * heightForText measures it with a throwaway label, and the result sets both the visible label's
 * frame and the height of its row. The two agree only while the measuring label and the visible
 * one share font, wrapping and side margins, so a change to one belongs in the other too.
 */
#include "shell/CreditsTableViewController.h"

#include <limits>

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "shell/AboutKestrinController.h"
#include "shell/LocalizedText.h"

namespace kestrin {
namespace {

constexpr double kSideMargin = 8;
constexpr double kCreditIconSize = 96;
constexpr double kCreditIconTop = 24;
constexpr double kTitleTop = 132;
// The text's top plus one side margin below it makes kCreditsRowExtraHeight: 178 + 8 = 186. Moving
// the text means changing that constant as well, or the row cuts the text off or leaves a gap.
constexpr double kTextTop = 178;


}  // namespace

CreditsTableViewController::CreditsTableViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

void CreditsTableViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(
        kStoryboardName, kSceneIdentifier,
        [](platform::UIStoryboard&) { return std::make_shared<CreditsTableViewController>(); }, true);
}

void CreditsTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(L(kTitle));
    const double width = tableView()->bounds().size.width;

    creditsCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    creditsCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    // The cell starts as wide as the table, so that its parts follow the width from there.
    creditsCell_->setFrame(platform::CGRectMake(0, 0, width, kTextTop));
    // Centred by hand for the starting width: at 320 points the left edge is (320 - 96) / 2 = 112.
    // The two flexible margins below keep it centred when the cell's width changes.
    auto icon = std::make_shared<platform::UIImageView>(
        platform::CGRectMake((width - kCreditIconSize) / 2, kCreditIconTop, kCreditIconSize, kCreditIconSize));
    icon->setImage(platform::UIImage::imageNamed(AboutKestrinController::kIconImageName));
    icon->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    icon->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin |
                              platform::UIViewAutoresizingFlexibleRightMargin);
    creditsCell_->contentView()->addSubview(icon);
    auto title = std::make_shared<platform::UILabel>(platform::CGRectMake(kSideMargin, kTitleTop, width - 2 * kSideMargin, 30));
    title->setText(L("Kestrin"));
    title->setFont(customHeadLine());
    title->setTextAlignment(platform::NSTextAlignment::Center);
    title->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    creditsCell_->contentView()->addSubview(title);
    // Starts with no height, because the height depends on the wrapped text; it is filled in at
    // the end of this method.
    creditsLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(kSideMargin, kTextTop, width - 2 * kSideMargin, 0));
    creditsLabel_->setText(L(kCreditsText));
    creditsLabel_->setNumberOfLines(0);
    creditsLabel_->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    creditsLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    creditsCell_->contentView()->addSubview(creditsLabel_);

    tripinCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    tripinCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    tripinCell_->setFrame(platform::CGRectMake(0, 0, width, kStoryboardRowHeight));
    // Inset by 16 points at each side and 8 above and below, so the label is 88 - 16 = 72 points
    // high.
    tripinLabel_ = std::make_shared<platform::UILabel>(
        platform::CGRectMake(2 * kSideMargin, 8, width - 4 * kSideMargin, kStoryboardRowHeight - 16));
    tripinLabel_->setText(L(kTripinText));
    tripinLabel_->setNumberOfLines(0);
    tripinLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    tripinLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    tripinCell_->contentView()->addSubview(tripinLabel_);

    creditsLabel_->setFont(customBody());
    tripinLabel_->setFont(customFootnote());
    // The text's frame follows the height the row is given for it.
    auto frame = creditsLabel_->frame();
    // An unset text counts as empty here, as it does in the row height.
    frame.size.height = heightForText(creditsLabel_->text().value_or(""));
    creditsLabel_->setFrame(frame);
}

long CreditsTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    return section == 0 || section == 1 ? 1 : 0;
}

std::shared_ptr<platform::UITableViewCell> CreditsTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    return indexPath.section == 0 ? creditsCell_ : tripinCell_;
}

double CreditsTableViewController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                                    const platform::NSIndexPath& indexPath) {
    // Only the credits row is measured. For a text 200 points high it gets 200 + 186 = 386.
    if (indexPath.section != 0) return kStoryboardRowHeight;
    // Before viewDidLoad has made the label, the localised text itself is measured, so a height
    // can be asked for early without touching a null label.
    return heightForText(creditsLabel_ ? creditsLabel_->text().value_or("") : L(kCreditsText)) + kCreditsRowExtraHeight;
}

double CreditsTableViewController::heightForText(const std::string& text) {
    // The width is read from the table at each call; a table 320 points wide gives 304 for the
    // text.
    platform::UILabel label(platform::CGRectMake(0, 0, tableView()->bounds().size.width - 2 * kSideMargin, 0));
    label.setFont(customBody());
    label.setNumberOfLines(0);
    label.setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    label.setText(text);
    // The unbounded height lets the label report the full height of its wrapped lines instead of
    // being clipped to a limit.
    return label.sizeThatFits({label.frame().size.width, std::numeric_limits<double>::max()}).height;
}

}  // namespace kestrin
