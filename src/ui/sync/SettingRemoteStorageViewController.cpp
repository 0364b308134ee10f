/*
 * Runs a table of three sections, iCloud, Dropbox and this device, whose rows are the categories
 * of the stores behind them. Switches in the first two headers turn the services on and off.
 * refreshCategoriesList rebuilds the three lists from the stores and the switch positions; the
 * rows are drawn from those lists alone, so the table needs a reload after a rebuild. Dragging a
 * row to another section moves the category to that section's store through moveCategory. A
 * completed iCloud change or Dropbox unlink rebuilds the lists and posts kRefreshDBNotification.
 */
#include "ui/sync/SettingRemoteStorageViewController.h"

#include "common/NSObject+Dispatch.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/RemoteContextKind.h"
#include "sync/cloudkit/CloudKitContextUtils.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIImage+Extras.h"
#include "ui/common/UIViewController+util.h"
#include "ui/sync/CategorySynchronizationCell.h"
#include "ui/sync/ContextManagerViewController.h"
#include "ui/sync/SettingiCloud_FileExplorer.h"
#include "ui/sync/SettingiCloud_TroubleShooting.h"

namespace kestrin {

namespace {

// These numbers are also the order of the sections on screen. Code that picks by section tests for
// the first two and treats what is left as the local one, so a fourth section would need its own
// case in categoriesOf and in the header method.
constexpr long kRemoteICloudSection = 0;
constexpr long kRemoteDropboxSection = 1;
constexpr long kRemoteLocalSection = 2;
constexpr double kRemoteHeaderHeight = 56;

using RemoteCategories = std::vector<std::shared_ptr<CategoryInteractionController>>;

// Adds to the list without clearing it, so several stores can be gathered into one section. A null
// store adds nothing, and a category for which no controller can be made is left out, which keeps
// null entries out of the rows.
void appendCategoriesOf(const std::shared_ptr<ContextObject>& store, RemoteCategories& into) {
    if (!store) return;
    for (const auto& category : store->catICs())
        if (auto controller = CategoryInteractionController::CategoryInteractionControllerWithCat(category))
            into.push_back(controller);
}

std::shared_ptr<ContextObject> linkedCloudKitStore() {
    auto kind = ContextObjectFactory::remoteKind(ContextObjectFactory::kCloudKit);
    return kind ? kind->availableContext() : nullptr;
}

// Looks the store up by the account linked now, so a store of another account is not returned
// here. With no linked user the result is null, which callers have to check.
std::shared_ptr<ContextObject> linkedDropboxStore() {
    auto user = DropboxLinkingUtil::linkedUserID();
    return user ? ContextManagement::sharedInstance()->availableFileContextDropboxWithAccountID(*user) : nullptr;
}

std::shared_ptr<platform::UILabel> headerLabel(const platform::CGRect& frame) {
    auto label = std::make_shared<platform::UILabel>(frame);
    label->setFont(customBody());
    return label;
}

}  // namespace

// Only the table style is set here. The headers and their switches are made in viewDidLoad, so
// methods that read a switch, such as refreshCategoriesList, must not run before the view has
// loaded.
SettingRemoteStorageViewController::SettingRemoteStorageViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

SettingRemoteStorageViewController::~SettingRemoteStorageViewController() = default;

void SettingRemoteStorageViewController::postNamed(const char* name) {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name);
}

// Builds the three headers once and keeps them in members, so the switches hold their state across
// table reloads. The frames are fixed from the table's width at this moment: the switch ends 16
// points from the right edge (width - 67 + 51), and the button ends 9 points before the switch
// (width - 200 + 124 = width - 76).
void SettingRemoteStorageViewController::buildHeaders() {
    const double width = tableView()->bounds().size.width;
    // The controls belong to this controller and keep their action blocks, so a strong pointer in
    // a block would form a cycle and the controller would never be freed.
    std::weak_ptr<SettingRemoteStorageViewController> weak = sharedAs<SettingRemoteStorageViewController>();
    auto makeHeader = [&](std::shared_ptr<platform::UIImageView>& image, const std::string& imageName) {
        auto header = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kRemoteHeaderHeight));
        image = std::make_shared<platform::UIImageView>(platform::CGRectMake(16, 14, 28, 28));
        image->setImage(platform::UIImage::imageNamed(imageName));
        header->addSubview(image);
        return header;
    };
    // The handler comes in as a member pointer and is copied into the block, so one builder serves
    // both switches. If the controller is gone by the time the event fires, the event is dropped.
    auto makeSwitch = [&](void (SettingRemoteStorageViewController::*action)()) {
        auto control = std::make_shared<platform::UISwitch>(platform::CGRectMake(width - 67, 12, 51, 31));
        control->addTarget(nullptr, "valueChanged:", [weak, action](platform::UIControl&) {
            if (auto self = weak.lock()) ((*self).*action)();
        }, platform::UIControlEventValueChanged);
        return control;
    };
    auto makeButton = [&](void (SettingRemoteStorageViewController::*action)()) {
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
        button->setFrame(platform::CGRectMake(width - 200, 12, 124, 31));
        button->setTitle(platform::NSLocalizedString("Troubleshooting"), platform::UIControlStateNormal);
        button->addTarget(nullptr, "pressed:", [weak, action](platform::UIControl&) {
            if (auto self = weak.lock()) ((*self).*action)();
        }, platform::UIControlEventTouchUpInside);
        return button;
    };
    // The service names are shown as they stand.
    iCloudSectionHeaderView_ = makeHeader(iCloudImage_, "BackupiCloud-tv-icon");
    iCloudTitle_ = headerLabel(platform::CGRectMake(52, 14, 120, 28));
    iCloudTitle_->setText(std::string("iCloud"));
    iCloudSwitch_ = makeSwitch(&SettingRemoteStorageViewController::iCloudSwitchValueChanged);
    iCloudTroubleshootingButton_ = makeButton(&SettingRemoteStorageViewController::iCloudTroubleshootingButtonPressed);
    for (const std::shared_ptr<platform::UIView>& view :
         std::vector<std::shared_ptr<platform::UIView>>{iCloudTitle_, iCloudSwitch_, iCloudTroubleshootingButton_})
        iCloudSectionHeaderView_->addSubview(view);

    // Both titles and the user name are added to the same header, and they overlap.
    // showDropboxLabels decides which of them are visible, so it has to run after this method.
    dropboxSectionHeaderView_ = makeHeader(dropboxImage_, "CardStatusThumbnailMissingDropBox");
    dropboxTitle_ = headerLabel(platform::CGRectMake(52, 14, 120, 28));
    dropboxTitle_->setText(std::string("Dropbox"));
    dropboxTitleUp_ = headerLabel(platform::CGRectMake(52, 4, 120, 24));
    dropboxTitleUp_->setText(std::string("Dropbox"));
    // The label starts at 52 and is width - 260 wide, so it ends at width - 208, which is 8 points
    // before the troubleshooting button.
    dropboxUsername_ = std::make_shared<platform::UILabel>(platform::CGRectMake(52, 28, width - 260, 20));
    dropboxUsername_->setFont(customSubheadLine().fontWithSize(10));
    dropboxSwitch_ = makeSwitch(&SettingRemoteStorageViewController::dropboxSwitchValueChanged);
    dropboxTroubleshootingButton_ = makeButton(&SettingRemoteStorageViewController::dropboxTroubleshootingButtonPressed);
    for (const std::shared_ptr<platform::UIView>& view : std::vector<std::shared_ptr<platform::UIView>>{
             dropboxTitle_, dropboxTitleUp_, dropboxUsername_, dropboxSwitch_, dropboxTroubleshootingButton_})
        dropboxSectionHeaderView_->addSubview(view);

    localSectionHeaderView_ = makeHeader(iPhoneImage_, "CardStatusThumbnailMissingIcloud");
    localTitle_ = headerLabel(platform::CGRectMake(52, 14, width - 68, 28));
    localSectionHeaderView_->addSubview(localTitle_);

    // This comes after the three headers are complete, since it goes through their images and
    // labels. The loops copy shared pointers, not views, so the changes reach the views already in
    // the headers. An image view whose picture was not found is skipped.
    const auto appearance = AppearanceManager::sharedInstance();
    const platform::UIColor tint = appearance->tableViewHeaderFooterTintColor();
    for (const auto& image : {iCloudImage_, dropboxImage_, iPhoneImage_})
        if (image->image()) image->setImage(Extras::imageWithTemplate(image->image(), tint));
    for (const auto& label : {iCloudTitle_, dropboxTitle_, dropboxTitleUp_, dropboxUsername_, localTitle_})
        label->setTextColor(tint);
    for (const auto& control : {iCloudSwitch_, dropboxSwitch_}) control->onTintColor = appearance->mainTintColor();
}

// Chooses between two layouts of the Dropbox header. Unlinked, one title stands in the middle of
// the 56 points (14 + 28 + 14); linked, the title moves up to 4 and the account name takes the
// line at 28. It follows the real link and not the switch, which can be on while linking is still
// under way.
void SettingRemoteStorageViewController::showDropboxLabels() {
    const bool linked = DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox();
    dropboxTitle_->setHidden(linked);
    dropboxTitleUp_->setHidden(!linked);
    dropboxUsername_->setHidden(!linked);
}

void SettingRemoteStorageViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString("Synchronization"));
    buildHeaders();
    // The switches are set before the lists are built, because refreshCategoriesList leaves out a
    // service whose switch is off. In the other order, a linked service would start with an empty
    // section.
    iCloudSwitch_->setOn(CloudKitContextUtils::cloudKitSettingActivated());
    dropboxSwitch_->setOn(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
    showDropboxLabels();
    refreshDropboxUsername();
    iCloudTroubleshootingButton_->setHidden(!iCloudSwitch_->isOn());
    dropboxTroubleshootingButton_->setHidden(!dropboxSwitch_->isOn());
    refreshCategoriesList();
    localTitle_->setText(platform::unicode::uppercase(platform::UIDevice::currentDevice()->name()));
    std::weak_ptr<SettingRemoteStorageViewController> weak = sharedAs<SettingRemoteStorageViewController>();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // A category changed elsewhere can alter a name or belong to another store, so the lists are
    // rebuilt as well as the table reloaded. The block holds a weak pointer, so being registered
    // does not keep the screen alive.
    observers_.push_back(center.addObserverForName(FileChanges::kChangeOnCategory, nullptr, [weak](const platform::NSNotification&) {
        if (auto self = weak.lock()) self->refreshAll();
    }));
    observers_.push_back(
        center.addObserverForName(kDropboxLinkingCancelled, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->dropboxLinkingCancelled();
        }));
    // The table stays in editing mode for as long as it is shown, because UIKit lets rows be
    // dragged by their handles only in that mode.
    setEditing(true, false);
}

// The Dropbox link can change while another screen is in front, so the switch is read again from
// the link each time this one appears. As in viewDidLoad, the switch must be right before the
// lists are rebuilt, and the reload comes last.
void SettingRemoteStorageViewController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    dropboxSwitch_->setOn(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
    showDropboxLabels();
    dropboxTroubleshootingButton_->setHidden(!dropboxSwitch_->isOn());
    refreshCategoriesList();
    tableView()->reloadData();
}

void SettingRemoteStorageViewController::refreshDropboxUsername() {
    const bool linked = DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox();
    dropboxUsername_->setText(linked ? DropboxLinkingUtil::linkedUserName().value_or("") : std::string());
}

// Collects the rows of each section in local vectors and replaces the members at the end. A
// synchronised store that is not connected goes under this device: with 2 categories in the
// default store and 3 in a disconnected Dropbox store, the local section has 5 rows. It does not
// touch the table; refreshAll does both steps.
void SettingRemoteStorageViewController::refreshCategoriesList() {
    auto management = ContextManagement::sharedInstance();
    RemoteCategories local;
    appendCategoriesOf(management->availableDefaultContext(), local);
    // The categories of a synchronised store that is not linked show as this device's.
    for (const auto& stores : {management->userAvailableDropboxFileContexts(), management->userAvailableCloudKitFileContexts()})
        for (const auto& store : stores)
            if (store && !store->isConnectedToRemoteServer()) appendCategoriesOf(store, local);
    // A service needs both its real state and its switch to be on. Between the tap on the switch
    // and the end of an activation the two differ, and the section stays empty during that time.
    RemoteCategories iCloud;
    if (CloudKitContextUtils::cloudKitSettingActivated() && iCloudSwitch_->isOn())
        appendCategoriesOf(linkedCloudKitStore(), iCloud);
    RemoteCategories dropbox;
    if (DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox() && dropboxSwitch_->isOn())
        appendCategoriesOf(linkedDropboxStore(), dropbox);
    localCategories_ = std::move(local);
    iCloudCategories_ = std::move(iCloud);
    dropboxCategories_ = std::move(dropbox);
}

void SettingRemoteStorageViewController::refreshAll() {
    refreshCategoriesList();
    tableView()->reloadData();
}

// The switch was left on when linking began, and this puts it back off. The lists need no rebuild
// here, since a service that is not linked had no rows in its section.
void SettingRemoteStorageViewController::dropboxLinkingCancelled() {
    dropboxSwitch_->setOn(false);
    showDropboxLabels();
}

// Returns a reference to a member that refreshCategoriesList replaces, so a caller must not keep
// it across a refresh. Any section number other than the first two gives the local list.
const RemoteCategories& SettingRemoteStorageViewController::categoriesOf(long section) const {
    if (section == kRemoteICloudSection) return iCloudCategories_;
    if (section == kRemoteDropboxSection) return dropboxCategories_;
    return localCategories_;
}

long SettingRemoteStorageViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    return static_cast<long>(categoriesOf(section).size());
}

std::shared_ptr<platform::UITableViewCell> SettingRemoteStorageViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& table, const platform::NSIndexPath& indexPath) {
    // The cast gives null both when the queue is empty and when it returns a cell of another
    // class, and a new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<CategorySynchronizationCell>(
        table.dequeueReusableCellWithIdentifier(CategorySynchronizationCell::kReuseIdentifier));
    if (!cell) cell = CategorySynchronizationCell::cell();
    const auto& categories = categoriesOf(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(categories.size())) return cell;
    const auto& category = categories[indexPath.row];
    cell->textLabel()->setFont(customBody());
    cell->textLabel()->setText(category->localizedName().value_or(""));
    auto store = category->context();
    // The icon is set for each row, even when the store is gone, because a reused cell still
    // carries the icon of the row it showed before.
    cell->setTagImageNamed(store ? store->syncTagName().value_or("") : std::string());
    return cell;
}

std::shared_ptr<platform::UIView> SettingRemoteStorageViewController::tableViewViewForHeaderInSection(platform::UITableView&,
                                                                                                   long section) {
    if (section == kRemoteICloudSection) return iCloudSectionHeaderView_;
    if (section == kRemoteDropboxSection) return dropboxSectionHeaderView_;
    return localSectionHeaderView_;
}

// The height is taken from the header's own frame, so kRemoteHeaderHeight is given once, where the
// header is made. A header that has not been built yet counts as 0.
double SettingRemoteStorageViewController::tableViewHeightForHeaderInSection(platform::UITableView& table, long section) {
    auto header = tableViewViewForHeaderInSection(table, section);
    return header ? header->frame().size.height : 0;
}

std::shared_ptr<platform::UIView> SettingRemoteStorageViewController::tableViewViewForFooterInSection(platform::UITableView&,
                                                                                                   long section) {
    // Asking the height method keeps the two answers in step: a section with no footer height gets
    // no view either. The rule for when a footer shows therefore stands in one place.
    if (tableViewHeightForFooterInSection(*tableView(), section) == 0) return nullptr;
    const double width = view()->bounds().size.width;
    auto footer = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kFooterHeight));
    footer->setBackgroundColor(platform::UIColor::clearColor());
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(0, 0, width, 44));
    label->setNumberOfLines(2);
    label->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->setBackgroundColor(platform::UIColor::clearColor());
    label->setFont(customFootnote());
    label->setTextColor(AppearanceManager::sharedInstance()->tableViewHeaderFooterTintColor());
    // The sentence is translated with its placeholder still in it, and the service name is filled
    // in afterwards, so one translation serves both sections. For iCloud the filled sentence then
    // becomes the second half of a longer one, after the system requirement.
    const std::string drag = platform::NSLocalizedString(kDragHereFormat);
    if (section == kRemoteDropboxSection) {
        label->setText(TextFormat::fillFormat(drag, {"Dropbox"}));
    } else {
        label->setText(TextFormat::fillFormat("%@ %@", {platform::NSLocalizedString("iOS 8 + Yosemite required."),
                                                        TextFormat::fillFormat(drag, {"iCloud Drive"})}));
    }
    footer->addSubview(label);
    return footer;
}

// The iCloud footer needs the switch and the activated setting, while the Dropbox footer follows
// its switch alone and so already shows while an account is being linked. The local section has
// none.
double SettingRemoteStorageViewController::tableViewHeightForFooterInSection(platform::UITableView&, long section) {
    if (section == kRemoteICloudSection)
        return iCloudSwitch_->isOn() && CloudKitContextUtils::cloudKitSettingActivated() ? kFooterHeight : 0;
    if (section == kRemoteDropboxSection) return dropboxSwitch_->isOn() ? kFooterHeight : 0;
    return 0;
}

// The table is in editing mode all the time, and any other style would put a delete or insert
// control in front of each row.
platform::UITableViewCellEditingStyle SettingRemoteStorageViewController::tableViewEditingStyleForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath&) {
    return platform::UITableViewCellEditingStyle::None;
}

// Called again and again during a drag to decide where the row would land. A move to another
// section goes to the end of its list: over row 1 of a Dropbox section with 3 categories, the
// target is row 3. Within its own section the row returns to its source, so the order there cannot
// be changed by hand.
platform::NSIndexPath SettingRemoteStorageViewController::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    platform::UITableView& table, const platform::NSIndexPath& source, const platform::NSIndexPath& proposed) {
    auto cell = std::dynamic_pointer_cast<CategorySynchronizationCell>(table.cellForRowAtIndexPath(source));
    if (!cell) return proposed;
    // The source is the default target, so a row held over a service that is switched off goes
    // back to where it came from.
    platform::NSIndexPath target = source;
    std::string tag;
    if (proposed.section == kRemoteICloudSection && iCloudSwitch_->isOn()) {
        target = platform::NSIndexPath::indexPathForRow(static_cast<long>(iCloudCategories_.size()), kRemoteICloudSection);
        tag = kICloudSyncTag;
    } else if (proposed.section == kRemoteDropboxSection && dropboxSwitch_->isOn()) {
        target = platform::NSIndexPath::indexPathForRow(static_cast<long>(dropboxCategories_.size()), kRemoteDropboxSection);
        tag = kDropboxSyncTag;
    } else if (proposed.section == kRemoteLocalSection) {
        target = platform::NSIndexPath::indexPathForRow(static_cast<long>(localCategories_.size()), kRemoteLocalSection);
    }
    // The icon follows the section under the finger.
    cell->setTagImageNamed(tag);
    return proposed.section != source.section ? target : source;
}

// Names the store that takes a dropped category. It is asked when the move runs and not when the
// finger lifts, so a service that was unlinked in between leads to the local store.
std::shared_ptr<ContextObject> SettingRemoteStorageViewController::storeForSection(long section) const {
    std::shared_ptr<ContextObject> store;
    if (section == kRemoteICloudSection) store = linkedCloudKitStore();
    else if (section == kRemoteDropboxSection) store = linkedDropboxStore();
    // A store that is not open takes no category: the local store does.
    if (!store || !store->moc()) store = ContextManagement::sharedInstance()->availableDefaultContext();
    return store;
}

// The table has already moved the row on screen when this is called. The lists are not changed
// here; they are rebuilt from the stores once the move has ended, so the stores alone decide where
// the category appears.
void SettingRemoteStorageViewController::tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView&,
                                                                               const platform::NSIndexPath& source,
                                                                               const platform::NSIndexPath& destination) {
    if (source.section == destination.section) return;
    const auto& categories = categoriesOf(source.section);
    if (source.row < 0 || source.row >= static_cast<long>(categories.size())) return;
    // The pointer is copied because the list it comes from can be replaced before the dispatched
    // block runs. The section number is copied below for a similar reason: the index path is a
    // reference belonging to the caller.
    auto category = categories[source.row];
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString(kProcessing),
                                                                       std::nullopt, platform::UIAlertControllerStyle::Alert);
    presentViewController(alert, true);
    // The move starts once the waiting alert is on screen.
    std::weak_ptr<SettingRemoteStorageViewController> weak = sharedAs<SettingRemoteStorageViewController>();
    const long section = destination.section;
    Dispatch::dispatchAsyncMain([weak, category, section, alert] {
        if (auto self = weak.lock()) self->moveCategory(category, section, alert);
    });
}

// Moves the category, tells the rest of the app, then closes the waiting alert. The alert is
// dismissed on both outcomes, since nothing else here would remove it.
void SettingRemoteStorageViewController::moveCategory(const std::shared_ptr<CategoryInteractionController>& category,
                                                      long destinationSection,
                                                      const std::shared_ptr<platform::UIViewController>& alert) {
    const auto manager = CurrentCategoryManager::sharedInstance();
    auto current = manager->category();
    // Read before the move, because the move is handed the same manager. A missing category, a
    // missing id and an empty id all count as no current category.
    const bool noneCurrent = !current || current->catID().value_or("").empty();
    bool moved = false;
    // The block writes to `moved` by reference and the value is read right after the call, so the
    // completion has to run before changeContextToWithCompletion returns. Success without a
    // resulting category is treated as a failure, and only a real result is committed.
    category->changeContextToWithCompletion(storeForSection(destinationSection), *manager,
                                            [&](bool success, std::shared_ptr<CategoryInteractionController> result) {
                                                moved = success && result;
                                                if (moved) result->commitChangesWithChangeNotification(true);
                                            });
    if (moved) {
        if (noneCurrent) postNamed(kRefreshDBNotification);
        postNamed(kRootControllerRefreshData);
    } else {
        DDLogInfo("The category's context modification encountered a problem.");
    }
    std::weak_ptr<SettingRemoteStorageViewController> weak = sharedAs<SettingRemoteStorageViewController>();
    // The failure message waits until the alert is gone, because UIKit does not present a second
    // controller from one that is still presenting. The refresh runs after a failure too, and puts
    // the dragged row back in the section its store belongs to.
    alert->dismissViewControllerAnimated(true, [weak, moved] {
        auto self = weak.lock();
        if (!self) return;
        self->refreshAll();
        if (!moved) util::displayInformationMessage(*self, platform::NSLocalizedString(kMoveFailedMessage));
    });
}

// Reads the switch both for the button and, through refreshAll, for the lists, so the switch must
// be in its final position before this is called.
void SettingRemoteStorageViewController::reloadAfteriCloudActivationOrDeactivation() {
    iCloudTroubleshootingButton_->setHidden(!iCloudSwitch_->isOn());
    refreshAll();
    postNamed(kRefreshDBNotification);
}

// Compares the new switch position with the stored setting. On with the setting off starts an
// activation, off with the setting on starts a deactivation, and both finish in callbacks after
// this method has returned.
void SettingRemoteStorageViewController::iCloudSwitchValueChanged() {
    const bool activated = CloudKitContextUtils::cloudKitSettingActivated();
    std::weak_ptr<SettingRemoteStorageViewController> weak = sharedAs<SettingRemoteStorageViewController>();
    if (iCloudSwitch_->isOn() && !activated) {
        util::displayHUDIndicatorWithText(std::nullopt, [weak](const std::shared_ptr<platform::UIProgressHUD>& hud) {
            auto kind = ContextObjectFactory::remoteKind(ContextObjectFactory::kCloudKit);
            // Held as a function so that the refusal below and the kind's answer run the same code.
            std::function<void(bool, std::optional<std::string>, std::shared_ptr<ContextObject>)> done =
                [weak, hud](bool success, std::optional<std::string> message, std::shared_ptr<ContextObject>) {
                    // The indicator is hidden before the controller is checked, so it goes away
                    // even when the screen has been closed in the meantime.
                    if (hud) hud->hide(false);
                    auto self = weak.lock();
                    if (!self) return;
                    if (!success) {
                        // A refused activation changed nothing in the stores, so the switch goes
                        // back and the lists are not rebuilt.
                        self->iCloudSwitch_->setOn(false);
                        util::displayInformationMessage(*self, message.value_or(""));
                        return;
                    }
                    self->reloadAfteriCloudActivationOrDeactivation();
                };
            // Without a kind nothing would call `done` later, and the indicator would stay up, so
            // the refusal is reported directly.
            if (!kind) return done(false, std::nullopt, nullptr);
            kind->activateWithCompletion(done);
        });
        return;
    }
    if (!iCloudSwitch_->isOn() && activated) {
        // The list still holds what was shown before the tap. Rebuilding it first would break this
        // test: the switch is already off, so the list would come out empty and the user would
        // lose the choice about existing categories.
        if (iCloudCategories_.empty()) {
            auto store = linkedCloudKitStore();
            // With no store there is no data to remove, and only the screen has to catch up with
            // the switch.
            if (!store) return reloadAfteriCloudActivationOrDeactivation();
            store->removeAllContextFilesDataWithCompletion([weak](bool) {
                if (auto self = weak.lock()) self->reloadAfteriCloudActivationOrDeactivation();
            });
            return;
        }
        auto reload = [weak] {
            if (auto self = weak.lock()) self->reloadAfteriCloudActivationOrDeactivation();
        };
        CloudKitContextUtils::proposeOptionsForCloudKitDeactivationWithExistingCategoriesWithCancelBlock(
            [weak] {
                // Cancelling only returns the switch to on. The lists were not touched after the
                // tap, so they are still right.
                if (auto self = weak.lock()) self->iCloudSwitch_->setOn(true, true);
            },
            reload, reload);
        return;
    }
    // The switch already agrees with the setting, so there is nothing to start, and flipping it
    // undoes the tap.
    DDLogInfo("Not expected case in the switch");
    iCloudSwitch_->setOn(!iCloudSwitch_->isOn());
}

// Linking gives no result here. The switch stays on meanwhile, and the outcome arrives either
// through kDropboxLinkingCancelled or when viewWillAppear reads the link again. Unlinking waits
// for a choice in an alert, and nothing is changed before that choice is made.
void SettingRemoteStorageViewController::dropboxSwitchValueChanged() {
    const bool linked = DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox();
    if (dropboxSwitch_->isOn() && !linked) {
        DropboxLinkingUtil::linkADropboxAccountFromController();
        return;
    }
    if (dropboxSwitch_->isOn() || !linked) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString("Warning"),
        TextFormat::fillFormat(platform::NSLocalizedString(kUnlinkFormat), {"Dropbox", "Dropbox"}),
        platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<SettingRemoteStorageViewController> weak = sharedAs<SettingRemoteStorageViewController>();
    alert->addAction(platform::UIAlertAction::actionWithTitle("Cancel", platform::UIAlertActionStyle::Cancel,
                                                              [weak](platform::UIAlertAction&) {
                                                                  if (auto self = weak.lock()) self->dropboxSwitch_->setOn(true, true);
                                                              }));
    alert->addAction(platform::UIAlertAction::actionWithTitle("Keep categories", platform::UIAlertActionStyle::Default,
                                                              [weak](platform::UIAlertAction&) {
                                                                  if (auto self = weak.lock()) self->unlinkDropbox(true);
                                                              }));
    alert->addAction(platform::UIAlertAction::actionWithTitle("Remove categories",
                                                              platform::UIAlertActionStyle::Destructive,
                                                              [weak](platform::UIAlertAction&) {
                                                                  if (auto self = weak.lock()) self->unlinkDropbox(false);
                                                              }));
    presentViewController(alert, true);
}

// Ends the link in one of two ways: with `keep` the store is only disconnected, and
// refreshCategoriesList then lists a disconnected store's categories under this device; without it
// the store's data is removed. The store is looked up inside the block, when the work starts.
void SettingRemoteStorageViewController::unlinkDropbox(bool keep) {
    std::weak_ptr<SettingRemoteStorageViewController> weak = sharedAs<SettingRemoteStorageViewController>();
    util::displayHUDIndicatorWithText(std::nullopt, [weak, keep](const std::shared_ptr<platform::UIProgressHUD>& hud) {
        auto self = weak.lock();
        auto store = linkedDropboxStore();
        if (!self || !store) {
            // No started store: nothing would ever end the wait.
            if (hud) hud->hide(true);
            if (self) {
                self->refreshAll();
                util::displayInformationMessage(*self, platform::NSLocalizedString(kNoDropboxStoreMessage));
            }
            return;
        }
        // The block holds the indicator itself, so the indicator can be hidden even if the
        // controller no longer exists when the store finishes.
        auto ended = [weak, hud](bool success) {
            if (auto self = weak.lock()) self->unlinkEnded(hud, success);
            else if (hud) hud->hide(true);
        };
        if (keep) store->disconnectToRemoveServerWithCompletion(ended);
        else store->removeAllContextFilesDataWithCompletion(ended);
    });
}

// Runs for success and failure alike. The lists come from the stores, so they show whatever state
// the operation left behind, and the failure message is shown only after the indicator has been
// told to hide.
void SettingRemoteStorageViewController::unlinkEnded(const std::shared_ptr<platform::UIProgressHUD>& hud, bool success) {
    refreshAll();
    postNamed(kRefreshDBNotification);
    if (hud) hud->hide(true);
    if (!success) util::displayInformationMessage(*this, platform::NSLocalizedString(kUnlinkFailedMessage));
}

void SettingRemoteStorageViewController::iCloudTroubleshootingButtonPressed() {
    auto storyboard = platform::UIStoryboard::storyboardWithName(SettingiCloud_FileExplorer::kStoryboardName);
    auto screen = storyboard ? storyboard->instantiateViewControllerWithIdentifier(
                                   SettingiCloud_TroubleShooting::kStoryboardIdentifier)
                             : nullptr;
    // The screen is null when the storyboard or the identifier gives nothing, and the press then
    // has no effect. The same holds when this controller is not inside a navigation controller.
    if (auto navigation = navigationController(); screen && navigation) navigation->pushViewController(screen, true);
}

void SettingRemoteStorageViewController::dropboxTroubleshootingButtonPressed() {
    // This check comes first because the storyboard is used below without a null test.
    if (!platform::UIStoryboard::hasStoryboard(ContextManagerViewController::kDropboxStoryboardName)) {
        DDLogInfo("The Dropbox troubleshooting screen is not available");
        return;
    }
    auto screen = platform::UIStoryboard::storyboardWithName(ContextManagerViewController::kDropboxStoryboardName)
                      ->instantiateViewControllerWithIdentifier(ContextManagerViewController::kDropboxTroubleshootingIdentifier);
    if (auto navigation = navigationController(); screen && navigation) navigation->pushViewController(screen, true);
}

}  // namespace kestrin
