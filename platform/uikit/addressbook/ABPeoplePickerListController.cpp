/*
 * Shows the address book's people as a table with one row per e-mail address and reports the
 * user's choice. viewDidLoad reads the people once and flattens them into rows_, whose entries are
 * index pairs into people_; the cell and selection methods go through those pairs. The results go
 * to the delegate of the enclosing picker, which is looked up anew for each event, and nothing
 * here closes the picker.
 */
#include "platform/uikit/addressbook/ABPeoplePickerListController.h"

#include "platform/addressbook/ABAddressBook.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/addressbook/ABPeoplePickerNavigationController.h"
#include "platform/uikit/addressbook/ABPeoplePickerNavigationControllerDelegate.h"

namespace platform {

namespace {
constexpr const char* kCellIdentifier = "person";
}  // namespace

ABPeoplePickerListController::ABPeoplePickerListController() : UITableViewController(UITableViewStyle::Plain) {}

// Null when the list sits in no navigation controller or in one of another class; taps and cancels
// are then dropped.
std::shared_ptr<ABPeoplePickerNavigationController> ABPeoplePickerListController::picker() const {
    return std::dynamic_pointer_cast<ABPeoplePickerNavigationController>(navigationController());
}

void ABPeoplePickerListController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    setTitle(std::string("Contacts"));
    people_ = ABAddressBook::readAllPeople();
    rows_.clear();
    // Two people with two addresses and one give the rows {0,0}, {0,1} and {1,0}; a person without
    // an address gets none. The pairs are used later without a check against people_, so both
    // lists must change together.
    for (std::size_t person = 0; person < people_.size(); ++person)
        for (std::size_t value = 0; value < people_[person].emails.size(); ++value)
            rows_.push_back({person, static_cast<long>(value)});
    std::weak_ptr<ABPeoplePickerListController> weak = sharedAs<ABPeoplePickerListController>();
    auto cancelItem = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel);
    // The weak pointer keeps the bar button's handler from holding alive the controller that owns
    // the button.
    cancelItem->setTargetAction(weak, "cancel", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancel();
    });
    navigationItem()->setRightBarButtonItem(cancelItem);
}

std::shared_ptr<UITableViewCell> ABPeoplePickerListController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, kCellIdentifier);
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= rows_.size()) return cell;
    const auto& row = rows_[static_cast<std::size_t>(path.row)];
    const auto& person = people_[row.person];
    const auto& mail = person.emails[static_cast<std::size_t>(row.identifier)];
    // A person without a name is listed by the address, which then appears on both lines.
    cell->textLabel()->setText(person.name.empty() ? mail : person.name);
    cell->detailTextLabel()->setText(mail);
    return cell;
}

void ABPeoplePickerListController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= rows_.size()) return;
    const auto row = rows_[static_cast<std::size_t>(path.row)];
    auto owner = picker();
    if (!owner) return;
    // row.identifier is the address's index within this person's emails, not the table row.
    if (auto delegate = owner->peoplePickerDelegate())
        delegate->peoplePickerNavigationControllerDidSelectPerson(*owner, people_[row.person], kABPersonEmailProperty,
                                                                  row.identifier);
}

void ABPeoplePickerListController::cancel() {
    auto owner = picker();
    if (!owner) return;
    if (auto delegate = owner->peoplePickerDelegate()) delegate->peoplePickerNavigationControllerDidCancel(*owner);
}

}  // namespace platform
