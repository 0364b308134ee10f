/*
 * Offers a template's available fields in a table grouped by the prefix of their names and reports
 * the chosen name to a delegate. viewDidLoad turns availableFields_ into the rows of fields_ once,
 * so the names have to be in place before the view loads. Cell and selection callbacks look up
 * their row through rowAt, which also does the range checks. The bar button opens a creation
 * screen that is given the same delegate, so its answer does not pass through this controller.
 */
#include "ui/edit/ItemNewFieldChoiceTableViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "settings/UIFont+kestrin.h"
#include "ui/edit/CreateNewItemFieldTableViewController.h"
#include "ui/edit/ItemNewFieldChoiceTableViewControllerDelegate.h"

namespace kestrin {

namespace {

// Searching backwards from position 0 can match only at the very start, so the rest of the text
// isn't scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Each search starts again from the front, so a match formed by an erasure goes too: removing "ab"
// from "aabb" leaves "ab" and then nothing. The part must not be empty, as it would be found at 0
// forever.
void eraseAll(std::string& text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
}

}  // namespace

// Sections come in the order notes, contacts, websites, and names keep their given order within
// each. The prefix match is case-sensitive, and a name with none of the prefixes is left out.
// Given "addWebsiteA", "other" and "addNoteB", the result is two sections: "addNoteB", then
// "addWebsiteA".
std::vector<std::vector<ItemNewFieldChoiceTableViewController::Row>>
ItemNewFieldChoiceTableViewController::sectionsForFields(const std::vector<std::string>& availableFields) {
    static const char* const kPrefixes[] = {"addNote", "addContact", "addWebsite"};
    std::vector<std::vector<Row>> groups(3);
    for (const auto& name : availableFields)
        for (size_t i = 0; i < 3; ++i)
            if (startsWith(name, kPrefixes[i])) {
                groups[i].push_back(Row{{"fieldName", name}, {"selectionType", kAddExisting}});
                break;
            }
    std::vector<std::vector<Row>> sections;
    // Dropping empty groups avoids blank sections, but it means a section number doesn't tell
    // which prefix it stands for.
    for (auto& group : groups)
        if (!group.empty()) sections.push_back(std::move(group));
    return sections;
}

std::string ItemNewFieldChoiceTableViewController::localizationKeyForFieldName(const std::string& fieldName) {
    // Lowercasing comes first because the parts erased below are in lower case. "addContact First
    // Name" ends up as "firstname", while "addNote" keeps its prefix and becomes "addnote".
    std::string key = platform::unicode::lowercase(fieldName);
    eraseAll(key, "addcontact");
    eraseAll(key, "addwebsite");
    eraseAll(key, " ");
    return key;
}

void ItemNewFieldChoiceTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    initFieldsArrays();
    setTitle(platform::NSLocalizedString("Choose a field"));
    auto table = tableView();
    // Dequeuing by index path, as the cell callback does, requires a class registered for the
    // identifier.
    table->registerClass<platform::UITableViewCell>(kCellIdentifier);
    table->setEstimatedRowHeight(44);
    // The list holds only the template's fields: a field of the user's own starts from the bar.
    std::weak_ptr<ItemNewFieldChoiceTableViewController> weak = sharedAs<ItemNewFieldChoiceTableViewController>();
    auto create = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("New field"),
                                                              platform::UIBarButtonItemStyle::Plain);
    // A weak capture, since the controller's navigation item holds the button and a strong one
    // would close a cycle.
    create->setTargetAction(weak, "newFieldSegue", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->showNewFieldCreation();
    });
    navigationItem()->setRightBarButtonItem(create);
}

void ItemNewFieldChoiceTableViewController::initFieldsArrays() { fields_ = sectionsForFields(availableFields_); }

// Returns a pointer into fields_, or null for a path out of range. It holds only until
// initFieldsArrays assigns the rows again, so don't store it.
const ItemNewFieldChoiceTableViewController::Row* ItemNewFieldChoiceTableViewController::rowAt(
    const platform::NSIndexPath& path) const {
    if (path.section < 0 || path.section >= static_cast<long>(fields_.size())) return nullptr;
    const auto& section = fields_[static_cast<size_t>(path.section)];
    if (path.row < 0 || path.row >= static_cast<long>(section.size())) return nullptr;
    return &section[static_cast<size_t>(path.row)];
}

long ItemNewFieldChoiceTableViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(fields_.size());
}

long ItemNewFieldChoiceTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(fields_.size())) return 0;
    return static_cast<long>(fields_[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::UITableViewCell> ItemNewFieldChoiceTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, path);
    const Row* row = rowAt(path);
    // The table must be given a cell in any case, so an unknown path gets the dequeued one without
    // further setup.
    if (!row) return cell;
    const std::string& name = row->at("fieldName");
    const bool createNew = row->at("selectionType") == kCreateNew;
    cell->textLabel()->setFont(customBody());
    // Font, text and accessory are set for every known row, because the cell may still show its
    // previous one. A template name is shown by its key: "addContactEmail" is looked up as
    // "email".
    cell->textLabel()->setText(createNew ? name : platform::NSLocalizedString(localizationKeyForFieldName(name)));
    cell->setAccessoryType(createNew ? platform::UITableViewCellAccessoryType::DisclosureIndicator
                                     : platform::UITableViewCellAccessoryType::None);
    return cell;
}

void ItemNewFieldChoiceTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                             const platform::NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    const Row* row = rowAt(path);
    if (!row) return;
    if (row->at("selectionType") == kCreateNew) {
        showNewFieldCreation();
        return;
    }
    // Copied out of the row, so the name stays valid even if the rows are rebuilt while the
    // delegate reacts. It is the original field name, not the localized text on screen.
    const std::string name = row->at("fieldName");
    if (auto d = delegate()) d->itemNewFieldChoiceControllerDidSelectFieldName(name);
}

void ItemNewFieldChoiceTableViewController::showNewFieldCreation() {
    platform::assertMainQueue();
    auto creation = std::make_shared<CreateNewItemFieldTableViewController>(platform::UITableViewStyle::Grouped);
    creation->setDelegate(delegate());
    // Without a navigation controller nothing is shown, and the new screen is released when the
    // method ends.
    if (auto navigation = navigationController()) navigation->pushViewController(creation, true);
}

}  // namespace kestrin
