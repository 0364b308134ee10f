/*
 * Builds the welcome table from four fixed cells and turns a tap on an answer row into a segue.
 * viewDidLoad sets the installer model and the cells, then lets the base class load. A tap
 * performs a segue by identifier, and prepareForSegue writes the matching answer to the model
 * while the transition is being prepared.
 */
#include "shell/WelcomController.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "shell/ContextInstallerManager.h"
#include "shell/WorkflowAppearance.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {
namespace {

// Fits the header's lowest label, which ends at 124 + 56 = 180, with 10 points to spare.
constexpr double kHeaderHeight = 190;

}  // namespace

void WelcomController::viewDidLoad() {
    setModel(std::make_shared<ContextInstallerManager>(thumbnails_));
    const double width = tableView()->bounds().size.width;

    auto header = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    header->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    // Centred by taking half of 64 from the middle: a width of 320 gives x = 128. The frames use
    // the table's width at load time and are not recomputed here.
    logoImageView_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(width / 2 - 32, 12, 64, 64));
    logoImageView_->setImage(Extras::imageWithTemplateName("Icon-CardStatusProtected", WorkflowAppearance::mainTintColor()));
    logoImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    header->contentView()->addSubview(logoImageView_);
    welcomeLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 84, width - 32, 34));
    welcomeLabel_->setText(std::string("Welcome to Kestrin"));
    welcomeLabel_->setFont(WorkflowAppearance::headlineFont());
    welcomeLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    header->contentView()->addSubview(welcomeLabel_);
    everUsedLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 124, width - 32, 56));
    everUsedLabel_->setText(std::string("Have you already used Kestrin on another device?"));
    everUsedLabel_->setFont(WorkflowAppearance::bodyFont());
    // Zero lifts the line limit, so the question can wrap within its 56 points.
    everUsedLabel_->setNumberOfLines(0);
    everUsedLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    header->contentView()->addSubview(everUsedLabel_);

    auto newUser = makeTextCell("No, I am new to Kestrin");
    noNewLabel_ = newUser->textLabel();
    newUser->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    auto existingUser = makeTextCell("Yes, restore my data");
    existingUser->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    auto about = makeTextCell("Kestrin keeps your cards, passwords and documents encrypted on your device.");
    // This only removes the highlight: a tap still reaches the selection method, where the row
    // matches no branch.
    about->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    aboutLabel_ = about->textLabel();
    aboutLabel_->setFont(WorkflowAppearance::captionFont());
    // The order must match the row constants in the header, because height and taps are decided by
    // row number alone.
    setStaticCells({{header, newUser, existingUser, about}});
    // Called last, so the base class finds the model and the cells already set.
    BasicWorkflowViewController::viewDidLoad();
}

double WelcomController::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                          const platform::NSIndexPath& indexPath) {
    if (indexPath.row == kHeaderRow) return kHeaderHeight;
    return BasicWorkflowViewController::tableViewHeightForRowAtIndexPath(tableView, indexPath);
}

void WelcomController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                        const platform::NSIndexPath& indexPath) {
    // Deselecting first keeps the row from staying highlighted when the user comes back.
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The storyboard's wiring of the two answer rows.
    auto self = sharedAs<platform::UIViewController>();
    if (indexPath.row == kNewUserRow) performSegueWithIdentifier(kNewUserSegue, self);
    else if (indexPath.row == kExistingUserRow) performSegueWithIdentifier(kExistingUserSegue, self);
}

void WelcomController::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) {
    BasicWorkflowViewController::prepareForSegue(segue, sender);
    // Without a model the segue still goes ahead, but the answer is not recorded.
    if (!model()) return;
    if (segue.identifier() == kNewUserSegue) model()->setIsExistingUser(false);
    else if (segue.identifier() == kExistingUserSegue) model()->setIsExistingUser(true);
}

}  // namespace kestrin
