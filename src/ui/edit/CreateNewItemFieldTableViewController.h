#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UITextField;
}

namespace kestrin {

class CreateNewItemFieldTableViewControllerDelegate;

// The "New field" screen: a name and one of eight field types, confirmed
// with Done. It stores nothing: it asks its delegate whether the name may be
// used (a "Warning" alert when not) and hands name and type to it; the
// delegate adds the field and closes the screen. Main thread only.
class CreateNewItemFieldTableViewController : public platform::UITableViewController {
public:
    using platform::UITableViewController::UITableViewController;
    using Row = std::map<std::string, std::string>;
    static constexpr const char* kTypeCellIdentifier = "cell";
    static constexpr const char* kDefaultFieldType = "String";

    // The eight choices: the localisation key shown and the field type handed over.
    struct TypeChoice {
        const char* name;
        const char* value;
    };
    static const std::vector<TypeChoice>& typeChoices();

    void setDelegate(const std::shared_ptr<CreateNewItemFieldTableViewControllerDelegate>& d) { delegate_ = d; }
    std::shared_ptr<CreateNewItemFieldTableViewControllerDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<platform::UITextField>& fieldNameTextField() const { return fieldNameTextField_; }
    const std::vector<std::vector<Row>>& contentData() const { return contentData_; }
    const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
    const std::string& selectedFieldType() const { return selectedFieldType_; }

    void initContentData();
    void doneButtonPressed();
    // NO without a delegate; else the delegate's answer for the typed name.
    bool isFieldNameAlreadyTaken();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

private:
    std::shared_ptr<platform::UITableViewCell> tableViewTextCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                                 const platform::NSIndexPath& path);
    std::shared_ptr<platform::UITableViewCell> tableViewTypeCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                                 const platform::NSIndexPath& path);
    const Row* rowAt(const platform::NSIndexPath& path) const;
    std::string typedName() const;

    std::weak_ptr<CreateNewItemFieldTableViewControllerDelegate> delegate_;
    std::shared_ptr<platform::UITextField> fieldNameTextField_;
    std::vector<std::vector<Row>> contentData_;
    std::vector<std::string> sectionTitles_;
    std::string selectedFieldType_;
};

}  // namespace kestrin
