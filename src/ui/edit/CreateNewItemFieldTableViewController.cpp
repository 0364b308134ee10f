/*
 * Lets the user name a new field and pick its type, then hands both to a delegate. The table is
 * driven by contentData_, where section 0 holds the name row and section 1 the types; a row's
 * "type" entry decides which kind of cell is built. The typed name lives only in the text field,
 * captured when its cell is made, while the chosen type is kept in selectedFieldType_ and shown as
 * a checkmark. The Done button reads both, asks the delegate about duplicates and reports the
 * result.
 */
#include "ui/edit/CreateNewItemFieldTableViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "settings/UIFont+kestrin.h"
#include "ui/edit/CreateNewItemFieldTableViewControllerDelegate.h"
#include "ui/edit/NewFieldNameTableViewCell.h"

namespace kestrin {

// Pairs the key shown to the user with the type value given to the delegate; the two differ, so
// "PIN" on screen is reported as "Numeric Password". The list is built once, and its order is the
// order of the rows.
const std::vector<CreateNewItemFieldTableViewController::TypeChoice>& CreateNewItemFieldTableViewController::typeChoices() {
    static const std::vector<TypeChoice> choices = {
        {"Text", "String"},       {"note", "Long String"},  {"Email", "Email"},
        {"Password", "Password"}, {"PIN", "Numeric Password"}, {"phonenumber", "Phone Number"},
        {"Date", "Date"},         {"time", "Time"},
    };
    return choices;
}

void CreateNewItemFieldTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString("New field"));
    std::weak_ptr<CreateNewItemFieldTableViewController> weak = sharedAs<CreateNewItemFieldTableViewController>();
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    done->setTargetAction(weak, "doneButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->doneButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(done);
    auto table = tableView();
    table->registerClass<NewFieldNameTableViewCell>(NewFieldNameTableViewCell::kReuseIdentifier);
    table->registerClass<platform::UITableViewCell>(kTypeCellIdentifier);
    initContentData();
    // A type is selected from the start, so Done works without a tap on the list. The checkmark
    // appears at first only if this default equals one of the values in typeChoices.
    selectedFieldType_ = kDefaultFieldType;
}

void CreateNewItemFieldTableViewController::viewDidAppear(bool animated) {
    platform::UITableViewController::viewDidAppear(animated);
    // The text field is known only after its cell has been built. Forcing a layout makes the table
    // ask for its visible cells now, so the keyboard can open on the first appearance; without a
    // cell the focus step is skipped.
    if (!fieldNameTextField_) tableView()->layoutIfNeeded();
    if (fieldNameTextField_) fieldNameTextField_->becomeFirstResponder();
}

// The name row carries no "value" entry, and that absence is what keeps it from being chosen as a
// type. The titles are matched to sections by index, so both lists must keep the same order.
void CreateNewItemFieldTableViewController::initContentData() {
    contentData_.clear();
    contentData_.push_back({Row{{"type", "text"}, {"name", "Name"}}});
    std::vector<Row> types;
    for (const auto& choice : typeChoices())
        types.push_back(Row{{"type", "select"}, {"name", choice.name}, {"value", choice.value}});
    contentData_.push_back(std::move(types));
    sectionTitles_ = {platform::NSLocalizedString("Name"), platform::NSLocalizedString("Type")};
}

// Returns null outside the model. Section 1 has eight rows, so (1, 7) is the last one found and
// (1, 8) gives null. The pointer is good until initContentData rebuilds the rows.
const CreateNewItemFieldTableViewController::Row* CreateNewItemFieldTableViewController::rowAt(
    const platform::NSIndexPath& path) const {
    if (path.section < 0 || path.section >= static_cast<long>(contentData_.size())) return nullptr;
    const auto& section = contentData_[static_cast<size_t>(path.section)];
    if (path.row < 0 || path.row >= static_cast<long>(section.size())) return nullptr;
    return &section[static_cast<size_t>(path.row)];
}

long CreateNewItemFieldTableViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(contentData_.size());
}

long CreateNewItemFieldTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(contentData_.size())) return 0;
    return static_cast<long>(contentData_[static_cast<size_t>(section)].size());
}

std::optional<std::string> CreateNewItemFieldTableViewController::tableViewTitleForHeaderInSection(
    platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(sectionTitles_.size())) return std::nullopt;
    return sectionTitles_[static_cast<size_t>(section)];
}

std::shared_ptr<platform::UITableViewCell> CreateNewItemFieldTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    const Row* row = rowAt(path);
    // A position without a row falls through to the type cell, which copes with null by returning
    // the cell unfilled.
    if (row && row->at("type") == "text") return tableViewTextCellForRowAtIndexPath(tableView, path);
    return tableViewTypeCellForRowAtIndexPath(tableView, path);
}

// Relies on the caller having found a text row, as it uses rowAt without a test. It also stores
// the field that typedName and viewDidAppear work on.
std::shared_ptr<platform::UITableViewCell> CreateNewItemFieldTableViewController::tableViewTextCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = std::static_pointer_cast<NewFieldNameTableViewCell>(
        tableView.dequeueReusableCellWithIdentifierForIndexPath(NewFieldNameTableViewCell::kReuseIdentifier, path));
    fieldNameTextField_ = cell->textField();
    fieldNameTextField_->setPlaceholder(platform::NSLocalizedString(rowAt(path)->at("name")));
    fieldNameTextField_->setFont(customBody());
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    return cell;
}

std::shared_ptr<platform::UITableViewCell> CreateNewItemFieldTableViewController::tableViewTypeCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kTypeCellIdentifier, path);
    const Row* row = rowAt(path);
    if (!row) return cell;
    cell->textLabel()->setText(platform::NSLocalizedString(row->at("name")));
    cell->textLabel()->setFont(customBody());
    const auto value = row->find("value");
    // Compares values, not positions: after a tap on "note" the selection is "Long String", and
    // just the row with that value gets the mark.
    const bool chosen = value != row->end() && value->second == selectedFieldType_;
    cell->setAccessoryType(chosen ? platform::UITableViewCellAccessoryType::Checkmark
                                  : platform::UITableViewCellAccessoryType::None);
    return cell;
}

// A tap on the name row ends at the missing "value" and leaves the selection alone. For a type,
// the reload rebuilds the cells, which moves the checkmark from the old row to the new one.
void CreateNewItemFieldTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                             const platform::NSIndexPath& path) {
    const Row* row = rowAt(path);
    if (!row) return;
    const auto value = row->find("value");
    if (value == row->end()) return;
    selectedFieldType_ = value->second;
    tableView.deselectRowAtIndexPath(path, true);
    tableView.reloadData();
}

// Gives an empty name as long as the text cell has not been built.
std::string CreateNewItemFieldTableViewController::typedName() const {
    return fieldNameTextField_ ? fieldNameTextField_->text() : std::string();
}

bool CreateNewItemFieldTableViewController::isFieldNameAlreadyTaken() {
    auto d = delegate();
    return d && d->doesAFieldAlreadyExistsForName(typedName());
}

// Without a delegate nothing happens. A name already in use brings up a warning and returns,
// leaving the screen and its input in place for another try. Otherwise the delegate receives name
// and type; closing the screen is not done here.
void CreateNewItemFieldTableViewController::doneButtonPressed() {
    platform::assertMainQueue();
    auto d = delegate();
    if (!d) return;
    // The name is handed over exactly as typed.
    const std::string name = typedName();
    if (d->doesAFieldAlreadyExistsForName(name)) {
        auto alert = platform::UIAlertController::alertControllerWithTitle(
            platform::NSLocalizedString("Warning"), platform::NSLocalizedString("A field with this name already exists."),
            platform::UIAlertControllerStyle::Alert);
        alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                                  platform::UIAlertActionStyle::Cancel, nullptr));
        presentViewController(alert, true);
        return;
    }
    d->createNewItemFieldTableViewControllerDidCreateFieldWithName(*this, name, selectedFieldType_);
}

}  // namespace kestrin
