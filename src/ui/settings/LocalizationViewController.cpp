/*
 * Shows the country template packs as tickable rows, with one more row below them that opens a
 * feedback mail. The packs are shared objects fetched in the constructor; a tap flips the pack's
 * own state and reloads the table, which then reads that state back into the tick. The mail path
 * goes through SettingsTabLinks, which supplies both the alert and the composer, and ends in the
 * delegate method that closes the composer.
 */
#include "ui/settings/LocalizationViewController.h"

#include "media/iOSMacImage.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/LocalizationCellData.h"
#include "settings/UIFont+kestrin.h"
#include "ui/settings/SettingsTabLinks.h"

namespace kestrin {

using platform::NSLocalizedString;

// The packs are loaded here rather than in viewDidLoad, so locales() and the row counts are usable
// before the view exists.
LocalizationViewController::LocalizationViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped),
      locales_(LocalizationCellData::allLocalizationCellDatas()) {}

std::string LocalizationViewController::cardsCount(uint64_t count) {
    // The plural starts at 2: 0 gives "0 card", 1 gives "1 card" and 2 gives "2 cards", before
    // localisation. Only the word is looked up; the number is always put in front of it.
    return std::to_string(count) + " " + NSLocalizedString(count >= 2 ? "cards" : "card");
}

void LocalizationViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(NSLocalizedString(kTitle));
}

long LocalizationViewController::numberOfSectionsInTableView(platform::UITableView&) { return 2; }

long LocalizationViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section == kPacksSection) return static_cast<long>(locales_.size());
    // A section number outside the two known ones has no rows.
    return section == kSuggestSection ? 1 : 0;
}

std::shared_ptr<platform::UITableViewCell> LocalizationViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    }
    // Set on each pass, not just on creation, so that a reused cell gets the same fonts as a new
    // one.
    cell->textLabel()->setFont(customBody());
    cell->detailTextLabel()->setFont(customCaption1());
    // The row is checked against the list before it is used as an index. Whatever fails this test
    // falls through to the suggestion row below.
    if (indexPath.section == kPacksSection && indexPath.row >= 0 &&
        indexPath.row < static_cast<long>(locales_.size())) {
        const auto& pack = locales_[static_cast<size_t>(indexPath.row)];
        cell->textLabel()->setText(pack->countryName);
        cell->detailTextLabel()->setText(cardsCount(pack->itemNb));
        cell->imageView()->setImage(pack->countryIcon);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Blue);
        cell->setAccessoryType(pack->checked ? platform::UITableViewCellAccessoryType::Checkmark
                                             : platform::UITableViewCellAccessoryType::None);
        return cell;
    }
    cell->textLabel()->setText(NSLocalizedString(kSuggestTitle));
    // Both kinds of row share one reuse identifier, so the card count and the tick of a former
    // pack row have to be cleared here.
    cell->detailTextLabel()->setText(std::nullopt);
    cell->imageView()->setImage(iOSMacImage::imageNamed(kSuggestIcon));
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::None);
    return cell;
}

std::optional<std::string> LocalizationViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                        long section) {
    if (section == kPacksSection) return NSLocalizedString(kHeader);
    return std::nullopt;
}

void LocalizationViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                  const platform::NSIndexPath& indexPath) {
    // This section is handled first and returns, because its row number has no entry in locales_.
    if (indexPath.section == kSuggestSection) {
        displayFeedBackComposer();
        tableView.deselectRowAtIndexPath(indexPath, true);
        return;
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(locales_.size())) return;
    const auto& pack = locales_[static_cast<size_t>(indexPath.row)];
    // The new state is the opposite of the current one, and it is kept by the pack, not by this
    // screen. The reload that follows only redraws it.
    pack->setCountryChecked(!pack->checked);
    tableView.reloadData();
}

void LocalizationViewController::displayFeedBackComposer() {
    const auto links = SettingsTabLinks::sharedInstance();
    // Asked before a composer is made: the system's mail composer must not be presented on a
    // device that cannot send mail.
    if (!platform::MFMailComposeViewController::canSendMail()) {
        links->displayErrorNoMailAvailable();
        return;
    }
    auto composer = links->makeFeedbackMail();
    // A null composer is not an error for the user: it is logged and the tap has no other effect.
    if (!composer) {
        DDLogInfo("LocalizationViewController: no feedback mail in this build");
        return;
    }
    // The composer does not close itself. Without this delegate it would stay on screen after Send
    // or Cancel.
    composer->setMailComposeDelegate(sharedAs<LocalizationViewController>());
    composer->setModalPresentationStyle(platform::UIModalPresentationStyle::PageSheet);
    presentViewController(composer, true);
}

// Sent, saved, cancelled and failed mails are treated alike: the result and the error are ignored
// and the composer is dismissed.
void LocalizationViewController::mailComposeControllerDidFinishWithResultError(
    platform::MFMailComposeViewController& controller, platform::MFMailComposeResult,
    const std::optional<platform::Error>&) {
    controller.dismissViewControllerAnimated(true);
}

}  // namespace kestrin
