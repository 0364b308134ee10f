#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extension/ExtensionSharedGroupManager.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/extension/ExtensionItemsListDelegate.h"

namespace platform {
class NotificationObserver;
class UISearchBar;
}  // namespace platform

namespace kestrin {

// The list of saved web logins from which the user picks the one handed back
// to the page. Without search text it has two sections, the logins of the
// page's site ("Matching current URL") and the others ("Other web items");
// with search text one, "Search result", best first. Every reload on
// "extensionAuthenticated". It shows the logins the manager opened, decrypted
// once at the unlock; a tap decrypts the password and hands the login to the
// delegate. Main thread.
class ExtensionItemsListViewController : public platform::UITableViewController, public platform::UISearchBarDelegate {
public:
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kMatchingSection = "Matching current URL";
    static constexpr const char* kOtherSection = "Other web items";
    static constexpr const char* kSearchSection = "Search result";
    static constexpr const char* kTitle = "Choose an item";
    static constexpr double kRowHeight = 60;
    // The height of a login's picture in its row.
    static constexpr double kPictureHeight = 44;

    explicit ExtensionItemsListViewController(std::shared_ptr<extension::ExtensionSharedGroupManager> manager);

    void viewDidLoad() override;

    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    std::shared_ptr<ExtensionItemsListDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ExtensionItemsListDelegate>& delegate) { delegate_ = delegate; }
    // From now on the list shows the logins the manager opened.
    void setAllItemsFromManager() { showsItems_ = true; }

    const std::vector<std::string>& sections() const { return sections_; }
    // The identifiers of the rows of a section.
    std::vector<std::string> identifiersInSection(long section) const;
    std::shared_ptr<platform::UISearchBar> searchBar() const { return searchBar_; }

    void prepareData();
    void reloadData();

    // UITableViewDataSource / UITableViewDelegate
    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    // UISearchBarDelegate
    void searchBarTextDidChange(platform::UISearchBar&, const std::string&) override;

private:
    const std::vector<std::size_t>& rows(long section) const { return section == 0 ? matching_ : others_; }
    const extension::ExtensionWebLogin* loginAt(const platform::NSIndexPath& path) const;

    std::shared_ptr<extension::ExtensionSharedGroupManager> manager_;
    std::optional<std::string> url_;
    std::weak_ptr<ExtensionItemsListDelegate> delegate_;
    bool showsItems_ = false;
    std::vector<std::string> sections_;
    std::vector<std::size_t> matching_;
    std::vector<std::size_t> others_;
    std::shared_ptr<platform::UISearchBar> searchBar_;
    std::shared_ptr<platform::NotificationObserver> observer_;
};

}  // namespace kestrin
