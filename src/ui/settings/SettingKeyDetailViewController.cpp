/*
 * Shows a grouped table whose rows come from content_, a list of sections holding pairs of title
 * and detail. viewDidLoad fills the first section and loads the table before it asks iCloud, so a
 * slow answer delays nothing already known. The answer hops to the main thread, where
 * showICloudRecord appends the second section and reloads. The table callbacks read content_
 * alone, and those for cells and heights go through rowAt, which checks both indices. Since
 * content_ is changed on the main thread only, it has no lock.
 */
#include "ui/settings/SettingKeyDetailViewController.h"

#include <algorithm>

#include "common/NSObject+Dispatch.h"
#include "crypto/DataKeyFactory.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "store/Vault.h"
#include "ui/common/AppearanceManager.h"
#include "ui/settings/KeyTextLength.h"

namespace kestrin {

using platform::NSLocalizedString;

namespace {

// The cell's margins around its labels and the least row height.
constexpr double kSideMargin = 15;
constexpr double kVerticalMargin = 11;
constexpr double kMinimumRowHeight = 44;

// The detail wraps at any character: a mask or an identifier has no spaces.
void configureDetailLabel(platform::UILabel& label) {
    // Used for the visible cell and for the label that measures it. Both need the same font, line
    // count and wrapping, or the row height would not match the text drawn.
    label.setFont(customBody());
    label.setNumberOfLines(0);
    label.setLineBreakMode(platform::NSLineBreakMode::ByCharWrapping);
}

}  // namespace

SettingKeyDetailViewController::SettingKeyDetailViewController(std::string deviceID, ICloudKeyRecordSource iCloud)
    : platform::UITableViewController(platform::UITableViewStyle::Grouped),
      deviceID_(std::move(deviceID)),
      iCloud_(std::move(iCloud)) {}

std::string SettingKeyDetailViewController::maskedKey(size_t length) {
    std::string mask;
    // The mask character takes three bytes in UTF-8, so it is appended as a string, not as a char.
    // A length of 32 gives 32 dots in 96 bytes.
    for (size_t i = 0; i < length; ++i) mask += kMaskCharacter;
    return mask;
}

void SettingKeyDetailViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // Stays 0 when no key is found; the Key row is then still listed, with an empty detail.
    size_t length = 0;
    // The copy of the key is wiped when it goes out of scope.
    if (const auto key = Vault::app()->dataKeys()->getDataKeyForDevice(deviceID_)) {
        length = keyTextLength(key->span());
    }
    // Assigning replaces all sections, which leaves exactly one for the size test in
    // showICloudRecord.
    content_ = {{{NSLocalizedString("Device ID:"), deviceID_}, {NSLocalizedString("Key:"), maskedKey(length)}}};
    setTitle(NSLocalizedString(kTitle));
    tableView()->reloadData();
    if (!iCloud_) return;
    // shared_from_this needs the screen to be owned by a shared_ptr already. The request keeps a
    // weak reference, so a closed screen can go away while iCloud is still working.
    std::weak_ptr<SettingKeyDetailViewController> weak =
        std::static_pointer_cast<SettingKeyDetailViewController>(shared_from_this());
    iCloud_(deviceID_, [weak](std::optional<ICloudKeyRecord> record) {
        // The weak pointer is locked inside the main thread block. Locked on the answering thread,
        // it could become the last owner and destroy the screen there.
        Dispatch::dispatchAsyncMain([weak, record = std::move(record)] {
            if (auto screen = weak.lock()) screen->showICloudRecord(record);
        });
    });
}

void SettingKeyDetailViewController::showICloudRecord(const std::optional<ICloudKeyRecord>& record) {
    // One answer is shown; a second one is ignored.
    if (content_.size() > 1) return;
    if (!record) {
        content_.push_back({{NSLocalizedString("iCloud"), NSLocalizedString("Not Available")}});
    } else {
        platform::NSDateFormatter formatter;
        formatter.setDateStyle(platform::NSDateFormatter::Style::Short);
        formatter.setTimeStyle(platform::NSDateFormatter::Style::Short);
        // A record without a date keeps its Updated row with an empty detail, so this section has
        // three rows either way.
        const std::string updated = record->lastUpdated ? formatter.stringFromDate(*record->lastUpdated) : std::string();
        content_.push_back({{NSLocalizedString("Updated:"), updated},
                            {NSLocalizedString("Name:"), record->deviceDescription},
                            {NSLocalizedString("Type"), record->deviceType}});
    }
    tableView()->reloadData();
}

platform::UIInterfaceOrientationMask SettingKeyDetailViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

long SettingKeyDetailViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(content_.size());
}

long SettingKeyDetailViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(content_.size())) return 0;
    return static_cast<long>(content_[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::UITableViewCell> SettingKeyDetailViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A new cell is made only when none can be reused; it carries the same identifier so that the
    // table can recycle it later.
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value2,
                                                           std::string(kCellIdentifier));
    }
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    const Row* row = rowAt(indexPath);
    if (!row) return cell;
    cell->textLabel()->setText(row->title);
    cell->textLabel()->setTextColor(AppearanceManager::sharedInstance()->mainTintColor());
    configureDetailLabel(*cell->detailTextLabel());
    cell->detailTextLabel()->setText(row->detail);
    return cell;
}

double SettingKeyDetailViewController::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                                        const platform::NSIndexPath& indexPath) {
    const Row* row = rowAt(indexPath);
    if (!row || row->detail.empty()) return kMinimumRowHeight;
    // The detail takes the right half of the row inside its margins.
    const double width = std::max(1.0, (tableView.bounds().size.width - 2 * kSideMargin) / 2);
    // In a table 320 points wide the text is measured at (320 - 30) / 2 = 145 points. The lower
    // bound of 1 keeps the width positive in a table that has no size yet.
    platform::UILabel label;
    configureDetailLabel(label);
    label.setText(row->detail);
    // Text 20 points high needs 20 + 22 = 42 and gets the minimum of 44; text 60 points high gets
    // 82.
    return std::max(kMinimumRowHeight, label.sizeThatFits({width, 0}).height + 2 * kVerticalMargin);
}

const SettingKeyDetailViewController::Row* SettingKeyDetailViewController::rowAt(
    const platform::NSIndexPath& indexPath) const {
    // Negative indices are refused before the cast to size_t, which would turn -1 into a huge
    // index.
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(content_.size())) return nullptr;
    const auto& rows = content_[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return nullptr;
    // The pointer leads into content_ and is valid only until the sections change, so callers use
    // it at once and do not store it.
    return &rows[static_cast<size_t>(indexPath.row)];
}

}  // namespace kestrin
