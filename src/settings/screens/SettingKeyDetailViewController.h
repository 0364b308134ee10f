#pragma once

#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

// The details of one device's data key: the device identifier and the key
// masked, one "●" per character of the key text (none when the key is not
// valid UTF-8 text or not in memory). The key itself is never kept: its
// bytes are read once, measured and wiped. Main thread.
class SettingKeyDetailViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kTitle = "Key Info";
    static constexpr const char* kMaskCharacter = "\u25CF";

    struct Row {
        std::string title;
        std::string detail;
    };

    explicit SettingKeyDetailViewController(std::string deviceID);

    const std::string& deviceID() const { return deviceID_; }
    const std::vector<std::vector<Row>>& content() const { return content_; }
    // The mask shown for a key text of that many characters.
    static std::string maskedKey(size_t length);

    void viewDidLoad() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;

private:
    std::string deviceID_;
    std::vector<std::vector<Row>> content_;
};

}  // namespace kestrin
