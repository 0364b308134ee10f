#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class IconChooserDelegate;

// A plain list of the app's icon-type pictures, each row with its picture
// and file name; a tap reports the name to the delegate. Main thread.
class IconChooser : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "IconChooser";
    static constexpr const char* kCellIdentifier = "Cell";

    // The names offered; set before the view loads to offer a given list,
    // else the view fills it from the bundle (iconTypeNamesInBundle).
    const std::vector<std::string>& icons() const { return icons_; }
    void setIcons(std::vector<std::string> icons) { icons_ = std::move(icons); }
    const std::string& selectedIcon() const { return selectedIcon_; }
    void setDelegate(const std::weak_ptr<IconChooserDelegate>& delegate) { delegate_ = delegate; }

    // The PNG files (extension in any case) of the bundle's resource folder
    // whose name contains "IconType" and not "2x", sorted by name.
    static std::vector<std::string> iconTypeNamesInBundle();

    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                              const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

private:
    std::vector<std::string> icons_;
    std::string selectedIcon_;
    std::weak_ptr<IconChooserDelegate> delegate_;
};

}  // namespace kestrin
