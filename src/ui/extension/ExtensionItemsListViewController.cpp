/*
 * Fills a table with rows that are positions in the manager's list of logins, not copies of them.
 * prepareData() rebuilds the section titles and both position lists from the search text and the
 * page's address; the data source methods read those, and loginAt() turns a path back into a
 * login. Search edits and the authentication notification both go through reloadData(), which
 * rebuilds first and then has the table ask again. A change of the manager's list or of the
 * address therefore needs a new prepareData() before the rows are right.
 */
#include "ui/extension/ExtensionItemsListViewController.h"

#include "common/ExtensionSharedNames.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/SecureBytes.h"
#include "extension/SharedCacheFile.h"
#include "extension/WebLoginMatching.h"
#include "extension/WebLoginSearch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

namespace {

// Overwrites the characters in place and keeps the length. It clears this one string, not a copy
// that a receiver has made of it.
void wipe(std::optional<std::string>& text) {
    if (text) secureZero(text->data(), text->size());
}

}  // namespace

ExtensionItemsListViewController::ExtensionItemsListViewController(
    std::shared_ptr<extension::ExtensionSharedGroupManager> manager)
    : manager_(std::move(manager)) {}

void ExtensionItemsListViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    navigationItem()->setTitle(platform::NSLocalizedString(kTitle));
    auto table = tableView();
    table->registerClass(
        [](const std::string& identifier) {
            return std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, identifier);
        },
        kCellIdentifier);
    searchBar_ = std::make_shared<platform::UISearchBar>();
    searchBar_->setPlaceholder(platform::NSLocalizedString("Search"));
    searchBar_->setDelegate(sharedAs<ExtensionItemsListViewController>());
    table->setTableHeaderView(searchBar_);
    table->setRowHeight(kRowHeight);
    // Comes after the search bar is made, since its text decides between the search section and
    // the two page sections.
    prepareData();
    // The block holds the controller weakly, so the registration does not keep it alive and a late
    // notification does nothing.
    std::weak_ptr<ExtensionItemsListViewController> weak = sharedAs<ExtensionItemsListViewController>();
    observer_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kExtensionAuthenticatedNotification, nullptr,
        [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->reloadData();
        });
}

void ExtensionItemsListViewController::prepareData() {
    static const std::vector<extension::ExtensionWebLogin> kNone;
    // Before setAllItemsFromManager(), or without a manager, the code works on an empty list.
    // kNone is static so that the reference to it stays valid.
    const auto& logins = showsItems_ && manager_ ? manager_->allItems() : kNone;
    const std::string text = searchBar_ ? searchBar_->text() : std::string();
    // Both lists are emptied up front because a search returns early and would otherwise leave old
    // positions in others_.
    matching_.clear();
    others_.clear();
    if (!text.empty()) {
        sections_ = {kSearchSection};
        // Results go into matching_ because rows() reads that list for section 0, the one section
        // a search has.
        matching_ = extension::WebLoginSearch::search(logins, text);
        return;
    }
    sections_ = {kMatchingSection, kOtherSection};
    extension::WebLoginMatching::splitByPage(logins, url_, matching_, others_);
}

void ExtensionItemsListViewController::reloadData() {
    prepareData();
    // Before the view is loaded there is no table to refresh, and viewDidLoad() prepares the lists
    // again itself.
    if (isViewLoaded()) tableView()->reloadData();
}

std::vector<std::string> ExtensionItemsListViewController::identifiersInSection(long section) const {
    std::vector<std::string> identifiers;
    if (section < 0 || section >= static_cast<long>(sections_.size()) || !manager_) return identifiers;
    for (std::size_t index : rows(section)) identifiers.push_back(manager_->allItems()[index].identifier);
    return identifiers;
}

// The section picks a position list, and the row picks the entry in it. With matching_ = {4, 1},
// section 0 and row 1 give the login at position 1 of the manager's list. The result points into
// that list, so use it at once and do not keep it. A path out of range, or a position beyond the
// end of the list, gives null.
const extension::ExtensionWebLogin* ExtensionItemsListViewController::loginAt(const platform::NSIndexPath& path) const {
    if (!manager_ || path.section < 0 || path.section >= static_cast<long>(sections_.size())) return nullptr;
    const auto& list = rows(path.section);
    if (path.row < 0 || path.row >= static_cast<long>(list.size())) return nullptr;
    const std::size_t index = list[static_cast<std::size_t>(path.row)];
    const auto& logins = manager_->allItems();
    return index < logins.size() ? &logins[index] : nullptr;
}

long ExtensionItemsListViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(sections_.size());
}

long ExtensionItemsListViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    return static_cast<long>(rows(section).size());
}

std::optional<std::string> ExtensionItemsListViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                              long section) {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return std::nullopt;
    return sections_[static_cast<std::size_t>(section)];
}

std::shared_ptr<platform::UITableViewCell> ExtensionItemsListViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, path);
    if (!cell) return cell;
    const extension::ExtensionWebLogin* login = loginAt(path);
    // Texts and picture are set even when there is nothing to show, since a reused cell still
    // carries those of its former row.
    cell->textLabel()->setText(login && login->title ? *login->title : std::string());
    cell->detailTextLabel()->setText(login && login->login ? *login->login : std::string());
    std::shared_ptr<platform::UIImage> image;
    if (login && login->thumbnailPath) {
        // The picture file is encrypted, so it is read and decrypted whenever its row is drawn. If
        // a step fails, image stays null and the row has no picture.
        if (auto sealed = extension::SharedCacheFile::read(*login->thumbnailPath,
                                                           extension::ExtensionSharedGroupManager::sharedCacheFolder())) {
            if (auto clear = manager_->getDataFromEncryptedData(*sealed, login->deviceID)) {
                // Drawn at the height of the row's picture, whatever the file's size.
                if (auto decoded = platform::UIImage::imageWithData(*clear);
                    decoded && decoded->size().height > 0) {
                    // The first decoding finds the height in pixels, the second sets the scale. A
                    // height of 66 at scale 2 is 132 pixels; 132 / 44 gives scale 3, which draws
                    // it 44 high.
                    const double pixels = decoded->size().height * decoded->scale();
                    image = platform::UIImage::imageWithData(*clear, pixels / kPictureHeight);
                }
                Encryption::wipeMemory(*clear);
            }
        }
    }
    cell->imageView()->setImage(image);
    return cell;
}

void ExtensionItemsListViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                        const platform::NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    const extension::ExtensionWebLogin* login = loginAt(path);
    auto receiver = delegate();
    if (!login || !receiver) return;
    std::optional<std::string> password;
    // A login without a stored password is still sent, with the password missing. manager_ needs
    // no test here, because loginAt() gives null without one. The clear text is wiped once the
    // receiver returns, so the receiver has to copy what it needs during the call.
    if (login->encryptedPassword)
        password = manager_->getValueFromEncryptedData(*login->encryptedPassword, login->deviceID);
    receiver->sendLoginInfoWithLogin(login->login, login->loginName, password, login->passwordName);
    wipe(password);
}

// The text passed in is not used; prepareData() reads the search bar itself.
void ExtensionItemsListViewController::searchBarTextDidChange(platform::UISearchBar&, const std::string&) {
    reloadData();
}

}  // namespace kestrin
