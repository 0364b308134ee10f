/*
 * Shows a table of two rows, a device identifier and a mask as long as the key text of that
 * device. viewDidLoad builds the rows in content_ and reloads the table, and the table callbacks
 * then answer from content_. Before that content_ is empty and the table reports no sections.
 */
#include "settings/screens/SettingKeyDetailViewController.h"

#include "crypto/DataKeyFactory.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/AppearanceManager.h"
#include "settings/UIFont+kestrin.h"
#include "settings/screens/KeyTextLength.h"

namespace kestrin {

using platform::NSLocalizedString;

SettingKeyDetailViewController::SettingKeyDetailViewController(std::string deviceID)
    : platform::UITableViewController(platform::UITableViewStyle::Grouped), deviceID_(std::move(deviceID)) {}

std::string SettingKeyDetailViewController::maskedKey(size_t length) {
    std::string mask;
    // Appends a text and not a char, as the mask character takes three bytes in UTF-8: a length of
    // 4 gives 12 bytes.
    for (size_t i = 0; i < length; ++i) mask += kMaskCharacter;
    return mask;
}

void SettingKeyDetailViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // Stays 0 when no key is found, so the key row is still shown, with an empty mask.
    size_t length = 0;
    // The copy of the key is wiped when it goes out of scope.
    if (const auto key = DataKeyFactory::sharedInstance()->getDataKeyForDevice(deviceID_)) {
        length = keyTextLength(key->span());
    }
    content_ = {{{NSLocalizedString("Device ID:"), deviceID_}, {NSLocalizedString("Key:"), maskedKey(length)}}};
    setTitle(NSLocalizedString(kTitle));
    tableView()->reloadData();
}

platform::UIInterfaceOrientationMask SettingKeyDetailViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

long SettingKeyDetailViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(content_.size());
}

long SettingKeyDetailViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    // A section out of range has no rows; the cell method relies on this for its own check.
    if (section < 0 || section >= static_cast<long>(content_.size())) return 0;
    return static_cast<long>(content_[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::UITableViewCell> SettingKeyDetailViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value2,
                                                           std::string(kCellIdentifier));
    }
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    // A bad section gives a row count of 0, and 0 <= row then returns the cell before content_ is
    // indexed. A negative row passes that comparison, hence the second test.
    if (tableViewNumberOfRowsInSection(tableView, indexPath.section) <= indexPath.row || indexPath.row < 0) return cell;
    const auto& row = content_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(row.title);
    cell->textLabel()->setTextColor(AppearanceManager::sharedInstance()->mainTintColor());
    cell->detailTextLabel()->setFont(customBody());
    cell->detailTextLabel()->setText(row.detail);
    return cell;
}

}  // namespace kestrin
