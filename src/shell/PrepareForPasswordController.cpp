/*
 * Builds the list of passcode types and hands the chosen one to the next step. Loading the view
 * fetches the types and registers the two kinds of cell; the table methods then treat section 0 as
 * the header and section 1 as the types. A tap takes the "action" text of the tapped entry, stores
 * it and starts the segue, during which prepareForSegue passes it on together with the model.
 */
#include "shell/PrepareForPasswordController.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "shell/InfoPasswordSetup.h"
#include "shell/PrepareHeaderTableViewCell.h"
#include "shell/WorkflowAppearance.h"
#include "store/PasswordClass.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

void PrepareForPasswordController::viewDidLoad() {
    // Row count, cells and taps index this same array, so a row number means the same entry in
    // each of them.
    passwordTypes_ = PasswordClass::availablePasswordTypeWithoutCombinationWheel();
    // The storyboard's two prototype cells.
    auto table = tableView();
    table->registerClass([](const std::string& id) { return std::make_shared<PrepareHeaderTableViewCell>(id); },
                         kHeaderIdentifier);
    table->registerClass(
        [](const std::string& id) {
            return std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, id);
        },
        kTypeIdentifier);
    // The base class runs last, when the types and both cell factories are already in place.
    BasicWorkflowViewController::viewDidLoad();
}

long PrepareForPasswordController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section == 0) return 1;
    if (section == 1) return static_cast<long>(passwordTypes_.size());
    return 0;
}

std::shared_ptr<platform::UITableViewCell> PrepareForPasswordController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = tableViewCellForRowAtIndexPathAndIdentifier(tableView, indexPath, std::string(kHeaderIdentifier));
        // The header cell sets its own text and alignment but no font, so the font is given here.
        if (auto header = std::dynamic_pointer_cast<PrepareHeaderTableViewCell>(cell))
            header->selectLabel()->setFont(WorkflowAppearance::bodyFont());
        return cell;
    }
    auto cell = tableViewCellForRowAtIndexPathAndIdentifier(tableView, indexPath, std::string(kTypeIdentifier));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside the types still gets a cell back, only without content.
    if (indexPath.row >= 0 && row < passwordTypes_.size()) {
        const platform::Value& entry = passwordTypes_[row];
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Default);
        cell->textLabel()->setText(entry["description"].stringOr());
        cell->textLabel()->setFont(WorkflowAppearance::bodyFont());
        cell->detailTextLabel()->setText(entry["detailDescription"].stringOr());
        cell->detailTextLabel()->setFont(WorkflowAppearance::captionFont());
        cell->imageView()->setImage(
            Extras::imageWithTemplateName(entry["icon"].stringOr(), WorkflowAppearance::mainTintColor()));
        cell->imageView()->setContentMode(platform::UIViewContentMode::Center);
        cell->separatorInset = platform::UIEdgeInsetsZero;
    }
    return cell;
}

double PrepareForPasswordController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                                      const platform::NSIndexPath& indexPath) {
    return indexPath.section == 0 ? kHeaderHeight : kTypeRowHeight;
}

std::shared_ptr<platform::UIView> PrepareForPasswordController::tableViewViewForFooterInSection(platform::UITableView&,
                                                                                               long) {
    return std::make_shared<platform::UIView>(platform::CGRectZero);
}

void PrepareForPasswordController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                    const platform::NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A tap on the header is deselected like one on a type, but it chooses nothing.
    if (indexPath.section != 1 || indexPath.row < 0) return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= passwordTypes_.size()) return;
    loginTypeViewControllerDidChoosePasswordType(passwordTypes_[row]["action"].stringOr());
}

void PrepareForPasswordController::loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) {
    // Stored before the segue starts, because prepareForSegue reads this field; in the other order
    // the next step would get the previous choice, or an empty text the first time.
    selectedPasswordType_ = passwordType;
    performSegueWithIdentifier(kSetPasscodeSegue, sharedAs<platform::UIViewController>());
}

void PrepareForPasswordController::prepareForSegue(platform::UIStoryboardSegue& segue,
                                                   const platform::UISender& sender) {
    BasicWorkflowViewController::prepareForSegue(segue, sender);
    // Other segues get the base class's preparation and nothing more. With this one, a destination
    // that is not an InfoPasswordSetup receives neither type nor model.
    if (segue.identifier() != kSetPasscodeSegue) return;
    if (auto step = std::dynamic_pointer_cast<InfoPasswordSetup>(segue.destinationViewController())) {
        step->setPasswordType(selectedPasswordType_);
        step->setModel(model());
    }
}

}  // namespace kestrin
