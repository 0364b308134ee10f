/*
 * Builds a table of two fixed rows, a tall cell with a picture and a text and a cell that leads on
 * to the passcode set-up. viewDidLoad makes both cells, hands them to the base class as static
 * cells and then runs the base's own viewDidLoad. The height and selection methods know the rows
 * by index alone, so the order of the cells must agree with them.
 */
#include "shell/ExplanationViewController.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "shell/WorkflowAppearance.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {
namespace {

// Fits the frames laid out in viewDidLoad: the picture ends at 12 + 56 = 68, the text runs from 76
// to 76 + 148 = 224, and 6 points stay free below it. Change these numbers together.
constexpr double kExplanationViewHeight = 230;

}  // namespace

void ExplanationViewController::viewDidLoad() {
    const double width = tableView()->bounds().size.width;
    auto explanation = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    explanation->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    // Half the picture's 56 points left of the middle centres it: a width of 320 gives x = 132 and
    // a right edge at 188.
    illustrationImageView_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(width / 2 - 28, 12, 56, 56));
    illustrationImageView_->setImage(Extras::imageWithTemplateName("Icon-CardStatusProtected",
                                                                   WorkflowAppearance::mainTintColor()));
    illustrationImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    explanation->contentView()->addSubview(illustrationImageView_);
    detailLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 76, width - 32, 148));
    detailLabel_->setText(std::string(
        "Your vault is encrypted with a passcode that only you know. Nobody, not even us, can open it without "
        "this passcode: choose one you will remember."));
    // Zero lifts the limit on lines, so the text wraps within its 148 points.
    detailLabel_->setNumberOfLines(0);
    detailLabel_->setFont(WorkflowAppearance::bodyFont());
    detailLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    explanation->contentView()->addSubview(detailLabel_);

    auto setup = makeTextCell("Set up your passcode");
    setup->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    setupYourPassword_ = setup->textLabel();
    setupYourPassword_->setFont(WorkflowAppearance::bodyFont());
    setupYourPassword_->setTextColor(WorkflowAppearance::mainTintColor());
    // One section: the explanation is row 0 and the set-up cell row 1, which is kSetupRow.
    setStaticCells({{explanation, setup}});
    BasicWorkflowViewController::viewDidLoad();
}

double ExplanationViewController::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                                   const platform::NSIndexPath& indexPath) {
    if (indexPath.row == 0) return kExplanationViewHeight;
    return BasicWorkflowViewController::tableViewHeightForRowAtIndexPath(tableView, indexPath);
}

void ExplanationViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                 const platform::NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A tap on the explanation row ends with the deselection above; the set-up row alone starts
    // the segue.
    if (indexPath.row == kSetupRow) performSegueWithIdentifier(kSetupPasswordSegue, sharedAs<platform::UIViewController>());
}

}  // namespace kestrin
