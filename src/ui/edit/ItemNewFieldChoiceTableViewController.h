#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class ItemNewFieldChoiceTableViewControllerDelegate;

// "Choose a field": the note, contact and web-site fields the item does not
// show yet, grouped by their name's prefix in that order (empty groups left
// out), and a "New field" bar button that opens the creation of a field of
// the user's own. Choosing hands the name to the delegate, which closes the
// list. Main thread only.
class ItemNewFieldChoiceTableViewController : public platform::UITableViewController {
public:
    using platform::UITableViewController::UITableViewController;
    using Row = std::map<std::string, std::string>;
    static constexpr const char* kCellIdentifier = "fieldCell";
    static constexpr const char* kAddExisting = "addExisting";
    static constexpr const char* kCreateNew = "createNew";

    // The sections made from the names, in order notes, contacts, web site.
    static std::vector<std::vector<Row>> sectionsForFields(const std::vector<std::string>& availableFields);
    // The localisation key of an added field's name: lower-cased, without
    // "addcontact", "addwebsite" and spaces ("addContactPhone" -> "phone").
    static std::string localizationKeyForFieldName(const std::string& fieldName);

    void setAvailableFields(std::vector<std::string> fields) { availableFields_ = std::move(fields); }
    const std::vector<std::string>& availableFields() const { return availableFields_; }
    void setDelegate(const std::shared_ptr<ItemNewFieldChoiceTableViewControllerDelegate>& d) { delegate_ = d; }
    std::shared_ptr<ItemNewFieldChoiceTableViewControllerDelegate> delegate() const { return delegate_.lock(); }
    const std::vector<std::vector<Row>>& fields() const { return fields_; }

    void initFieldsArrays();
    // Pushes the custom field creation, with this list's delegate as its own.
    void showNewFieldCreation();

    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

private:
    const Row* rowAt(const platform::NSIndexPath& path) const;

    std::vector<std::string> availableFields_;
    std::vector<std::vector<Row>> fields_;
    std::weak_ptr<ItemNewFieldChoiceTableViewControllerDelegate> delegate_;
};

}  // namespace kestrin
