/*
 * Lists the statistics of each available store in a section of its own, followed by one section
 * for the keys in the app's key file. sectionTitle_ and sectionContent_ get an entry for each
 * section, but contexts_ only for the stores, so a section index past the end of contexts_ marks
 * the key section. That is why the stores must be loaded before the keys. Tapping a key row pushes
 * its detail screen, while store rows only show text.
 */
#include "ui/settings/StatisticViewController.h"

#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "store/Vault.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "ui/settings/KeyTextLength.h"
#include "ui/settings/SettingKeyDetailViewController.h"
#include "ui/settings/SettingsTabLinks.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"

namespace kestrin {

using platform::NSLocalizedString;

StatisticViewController::StatisticViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

void StatisticViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // The three vectors are cleared together because their indexes must match. Keeping old entries
    // would repeat sections and shift the key section.
    sectionTitle_.clear();
    sectionContent_.clear();
    contexts_.clear();
    tableView()->setEstimatedRowHeight(44);
    loadStores();
    loadLocalKeys();
    tableView()->reloadData();
}

void StatisticViewController::loadStores() {
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContextWithConfig()) {
        // A null store is skipped before anything is added, so the three vectors stay in step.
        if (!store) continue;
        std::vector<Row> rows;
        for (const auto& entry : store->contextStatisticInfo()) {
            // An entry without a string title is dropped. A store left with no rows still gets its
            // section and header.
            if (const auto* title = entry["title"].string()) rows.push_back({*title, std::nullopt});
        }
        sectionTitle_.push_back(store->displayName());
        sectionContent_.push_back(std::move(rows));
        contexts_.push_back(store);
    }
}

void StatisticViewController::loadLocalKeys() {
    std::vector<Row> rows;
    const auto masterKey = Vault::app()->masterKeys()->masterKey();
    // Without a master key, or when the key file yields no keys, the rows stay empty but the
    // section is still added below, so the last section is the key section in either case.
    if (masterKey) {
        // The clear keys are wiped when the map goes out of scope; only
        // their lengths are kept.
        const auto keys =
            DataKeyFactory::getDataKeysFromFileAtPath(EncFileManagement::fileAppKeys(), *masterKey);
        if (keys) {
            // The device string becomes the row's title, and a tap later passes that same string
            // to the detail screen.
            for (const auto& [device, key] : *keys) rows.push_back({device, keyTextLength(key.span())});
        }
    }
    sectionTitle_.push_back(kLocalKeysSection);
    sectionContent_.push_back(std::move(rows));
}

bool StatisticViewController::isKeySection(long section) const {
    // With two stores there are three titles and two contexts: section 1 is a store, section 2
    // holds the keys and section 3 is out of range. The sign is tested before the casts.
    return section >= 0 && section < static_cast<long>(sectionTitle_.size()) &&
           static_cast<size_t>(section) >= contexts_.size();
}

std::string StatisticViewController::headerTextForSection(long section) const {
    if (section < 0 || section >= static_cast<long>(sectionTitle_.size())) return {};
    // This test must come before contexts_ is indexed, because the key section has no entry there.
    if (isKeySection(section)) return platform::unicode::uppercase(NSLocalizedString("Keys"));
    const auto& store = contexts_[static_cast<size_t>(section)];
    // The default store is headed by the device's name; other stores use the display name saved
    // when they were loaded.
    if (store->name() == ContextManagement::kDefaultContextName) {
        return platform::unicode::uppercase(platform::UIDevice::currentDevice()->name());
    }
    return platform::unicode::uppercase(sectionTitle_[static_cast<size_t>(section)]);
}

long StatisticViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(sectionContent_.size());
}

long StatisticViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(sectionContent_.size())) return 0;
    return static_cast<long>(sectionContent_[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::UITableViewCell> StatisticViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default,
                                                           std::string(kCellIdentifier));
    }
    // The row count is 0 for a section out of range, so this one test covers both indexes: 0 <=
    // row rejects rows from 0 up, and the second half rejects negative ones.
    if (tableViewNumberOfRowsInSection(tableView, indexPath.section) <= indexPath.row || indexPath.row < 0) return cell;
    const auto& row = sectionContent_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setFont(customBody());
    cell->textLabel()->setText(row.title);
    // Both branches set the style and the accessory, since a reused cell may come from the other
    // kind of section.
    if (isKeySection(indexPath.section)) {
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Blue);
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    } else {
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::None);
    }
    return cell;
}

std::optional<std::string> StatisticViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                     long section) {
    // The result holds a value even for a section out of range, where it is an empty string.
    return headerTextForSection(section);
}

double StatisticViewController::tableViewHeightForHeaderInSection(platform::UITableView&, long) {
    return kHeaderHeight;
}

void StatisticViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                               const platform::NSIndexPath& indexPath) {
    // Store rows have no detail screen, so a tap on one ends here.
    if (!isKeySection(indexPath.section)) return;
    if (tableViewNumberOfRowsInSection(tableView, indexPath.section) <= indexPath.row || indexPath.row < 0) return;
    const auto& row = sectionContent_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    SettingKeyDetailViewController::ICloudKeyRecordSource iCloud;
    // The source stays empty unless the iCloud setting is on. It is copied from the links at the
    // time of the tap, so links installed later do not change a detail screen already open.
    if (platform::NSUserDefaults::standardUserDefaults()->boolForKey(ICloudContextUtils::kActivatedKey)) {
        iCloud = SettingsTabLinks::sharedInstance()->fetchICloudKeyRecord;
    }
    auto detail = std::make_shared<SettingKeyDetailViewController>(row.title, std::move(iCloud));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

}  // namespace kestrin
