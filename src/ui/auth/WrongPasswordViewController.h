#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/UITableViewController.h"

namespace platform {
class NotificationObserver;
class UIBarButtonItem;
class UISwitch;
}  // namespace platform

namespace kestrin {

// The break-in report in the settings: a switch that turns the monitoring of
// wrong main passcodes on or off, and, while it is on, the recorded attempts
// most recent first, each with its thumbnail, code and date. A row opens the
// attempt; a swipe deletes it with its photo files; the trash button deletes
// every attempt at once. The list reads and deletes records, never writes new
// ones, and refreshes whenever it appears and when the door opens. Main thread.
class WrongPasswordViewController : public platform::UITableViewController {
public:
    static constexpr const char* kHeaderSectionID = "HEADER";
    static constexpr const char* kReportSectionID = "REPORT";
    static constexpr const char* kCellIdentifier = "SimpleTableIdentifier";
    static constexpr const char* kTitle = "Break-in Report";
    static constexpr const char* kSwitchText = "Monitor break-in attempts";
    static constexpr const char* kFooter =
        "Activate the break-in attempts monitoring to check if anyone try to break into your safe.";
    // The picture of an attempt whose thumbnail cannot be read.
    static constexpr const char* kUnknownThiefImage = "Icon_unknownThief";
    static constexpr double kFooterHeight = 64;
    static constexpr double kRowHeight = 64;
    static constexpr double kThumbnailSize = 50;

    WrongPasswordViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Rebuilds the sections from the records: the switch section always, the
    // report section only while monitoring is on and a record exists.
    void initData();
    // The trash button is enabled only while the report section holds a record.
    void updateDeleteButtonIcon();
    // Deletes every record and its files, without confirmation.
    void deleteTouched();
    // Stores the switch's state; off clears the app icon's badge, on asks for
    // the camera once.
    void switchValueChanged();

    // The sections as built by initData: "id", "title", "count" and, for the
    // report, "data" (the records).
    const std::vector<platform::Value>& data() const { return data_; }
    // The record of a report row; nothing for the switch row or a row out of range.
    std::optional<platform::Value> itemAtIndexPath(const platform::NSIndexPath& indexPath) const;
    std::shared_ptr<platform::UISwitch> monitorSwitch() const { return switch_; }
    std::shared_ptr<platform::UIBarButtonItem> deleteButton() const { return deleteButton_; }

    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                      platform::UITableViewCellEditingStyle style,
                                                      const platform::NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

private:
    static bool isMonitoring();
    // Opens the camera once and drops it, so the permission is asked before
    // the first intruder photo is needed.
    static void askForCameraPermissionIfNeeded();
    const platform::Value* section(long index) const;
    void configureCellForHeaderSection(platform::UITableViewCell& cell);
    void configureCellForDynamicSection(platform::UITableViewCell& cell, const platform::Value& item);
    void refresh();

    std::vector<platform::Value> data_;
    std::shared_ptr<platform::UISwitch> switch_;
    std::shared_ptr<platform::UIBarButtonItem> deleteButton_;
    std::shared_ptr<platform::NotificationObserver> doorObserver_;
};

}  // namespace kestrin
