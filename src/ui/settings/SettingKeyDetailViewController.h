#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/uikit/UITableViewController.h"

namespace kestrin {

// The details of one device's data key: the device identifier and the key
// masked, one "●" per character of the key text (none when the key is not
// valid UTF-8 text or not in memory). The key itself is never kept: its
// bytes are read once, measured and wiped. With iCloud Drive storage on, a
// second section shows the key record iCloud holds for the device, once it
// has answered ("iCloud" / "Not Available" when it holds none). Main thread.
class SettingKeyDetailViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kTitle = "Key Info";
    static constexpr const char* kMaskCharacter = "\u25CF";

    struct Row {
        std::string title;
        std::string detail;
    };

    // What iCloud holds about a device's key (never the key itself).
    struct ICloudKeyRecord {
        std::optional<platform::Date> lastUpdated;
        std::string deviceDescription;
        std::string deviceType;
    };
    using ICloudKeyRecordAnswer = std::function<void(std::optional<ICloudKeyRecord>)>;
    // Asks iCloud for a device's key record; the answer may come later, on
    // any thread, with nothing when iCloud holds none.
    using ICloudKeyRecordSource = std::function<void(const std::string& deviceID, ICloudKeyRecordAnswer)>;

    // Without an iCloud source (iCloud Drive storage off) the screen has one
    // section.
    explicit SettingKeyDetailViewController(std::string deviceID, ICloudKeyRecordSource iCloud = {});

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
    // Tall enough for the whole detail: a long identifier or the 32-dot mask
    // wraps onto further lines instead of being cut.
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;

private:
    const Row* rowAt(const platform::NSIndexPath& indexPath) const;
    void showICloudRecord(const std::optional<ICloudKeyRecord>& record);

    std::string deviceID_;
    ICloudKeyRecordSource iCloud_;
    std::vector<std::vector<Row>> content_;
};

}  // namespace kestrin
