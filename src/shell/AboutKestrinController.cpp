/*
 * Builds a page of two fixed cells in code, one with the icon and version and one with the
 * explanation, and hands them to the base class as static cells. viewDidLoad lays the cells out
 * first, lets the base load, then sets the fonts and the version text and measures the
 * explanation. The height callback reads that measured label, so row heights depend on the
 * measuring having been done.
 */
#include "shell/AboutKestrinController.h"

#include <limits>

#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "shell/LocalizedText.h"

namespace kestrin {
namespace {

// The vertical values build on each other: the icon ends at 16 + 88 = 104, the version line starts
// 8 lower at 112 and ends at 140, and the row adds 12 below it to reach 152. Change them together.
constexpr double kMargin = 16;
constexpr double kIconSize = 88;
constexpr double kIconTop = 16;
constexpr double kVersionTop = 112;
constexpr double kVersionHeight = 28;
constexpr double kHeaderRowHeight = 152;


}  // namespace

void AboutKestrinController::viewDidLoad() {
    const double width = tableView()->bounds().size.width;

    auto header = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    header->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    auto icon = std::make_shared<platform::UIImageView>(
        platform::CGRectMake((width - kIconSize) / 2, kIconTop, kIconSize, kIconSize));
    icon->setImage(platform::UIImage::imageNamed(kIconImageName));
    icon->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    header->contentView()->addSubview(icon);
    iconImageView_ = icon;
    auto version = std::make_shared<platform::UILabel>(
        platform::CGRectMake(kMargin, kVersionTop, width - 2 * kMargin, kVersionHeight));
    version->setTextAlignment(platform::NSTextAlignment::Center);
    header->contentView()->addSubview(version);
    // This member and iconImageView_ are weak; the cell's content view keeps both views alive.
    versionLabel_ = version;

    auto explanation = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    explanation->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    // The height of 0 is a placeholder until the text is measured below.
    explanationLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(kMargin, 8, width - 2 * kMargin, 0));
    explanationLabel_->setText(std::string(kExplanation));
    // Zero means no limit on lines, so the text wraps as far as it needs.
    explanationLabel_->setNumberOfLines(0);
    explanation->contentView()->addSubview(explanationLabel_);
    // Each cell gets its own section, which is what tableViewHeightForRowAtIndexPath tests for.
    setStaticCells({{header}, {explanation}});

    // The base localises the cells' texts from the string table.
    BasicWorkflowViewController::viewDidLoad();

    version->setFont(customHeadLine());
    // Set after the base has localised the cells, so the finished line with its build number is
    // not taken for a string table key.
    version->setText(TextFormat::fillFormat(
        L(kVersionFormat), {platform::NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion").stringOr()}));
    explanationLabel_->setFont(customBody());
    auto frame = explanationLabel_->frame();
    // The font has to be in place before this call, as it decides the wrapping. The width stays
    // fixed and the height is unbounded, so the result is the full height of the text.
    frame.size.height = explanationLabel_->sizeThatFits({frame.size.width, std::numeric_limits<double>::max()}).height;
    explanationLabel_->setFrame(frame);
    tableView()->setRowHeight(platform::UITableViewAutomaticDimension);

    // The button belongs to this controller's navigation item, so a strong pointer in its handler
    // would form a cycle and keep the screen alive.
    std::weak_ptr<AboutKestrinController> weak = sharedAs<AboutKestrinController>();
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    done->setTargetAction({}, "DoneButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->DoneButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(done);
}

double AboutKestrinController::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                                const platform::NSIndexPath& indexPath) {
    if (indexPath.section == 0) return kHeaderRowHeight;
    // The 16 is the label's top offset of 8 plus the same below: a text 60 high gives a row of 76.
    // Before the label exists the base answers.
    if (indexPath.section == 1 && explanationLabel_) return explanationLabel_->frame().size.height + 16;
    return BasicWorkflowViewController::tableViewHeightForRowAtIndexPath(tableView, indexPath);
}

void AboutKestrinController::DoneButtonPressed() { dismissViewControllerAnimated(true); }

}  // namespace kestrin
