#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class ContextObject;

// The usage statistics: for each open store its item count, size on disk
// and last change, then the devices whose data keys the app's key file
// holds. A key row keeps only the device identifier and the key's length,
// never the key; choosing it opens the key's details (with iCloud's record
// of the key while iCloud Drive storage is on). Everything is read
// once, when the screen loads. Main thread.
class StatisticViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kLocalKeysSection = "Local Keys";
    static constexpr double kHeaderHeight = 42;

    struct Row {
        std::string title;
        // Set on key rows: the number of characters of the key text.
        std::optional<size_t> keyLength;
    };

    StatisticViewController();

    const std::vector<std::string>& sectionTitle() const { return sectionTitle_; }
    const std::vector<std::vector<Row>>& sectionContent() const { return sectionContent_; }
    // The header text of a section: upper case; the device's name for the
    // default store, "KEYS" for the key section.
    std::string headerTextForSection(long section) const;

    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView& tableView,
                                                                long section) override;
    double tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

private:
    void loadStores();
    void loadLocalKeys();
    bool isKeySection(long section) const;

    std::vector<std::string> sectionTitle_;
    std::vector<std::vector<Row>> sectionContent_;
    std::vector<std::shared_ptr<ContextObject>> contexts_;
};

}  // namespace kestrin
