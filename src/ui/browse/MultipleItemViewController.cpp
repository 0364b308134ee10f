#include "ui/browse/MultipleItemViewController.h"

#include "auth/CategoryDoubleProtectionViewController.h"
#include "auth/DoubleProtectedAuthenticationManager.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace kestrin {

MultipleItemViewController::MultipleItemViewController() = default;
MultipleItemViewController::~MultipleItemViewController() = default;

void MultipleItemViewController::viewDidLoad()  {}
void MultipleItemViewController::viewWillAppear(bool)  {}
void MultipleItemViewController::viewDidAppear(bool)  {}
void MultipleItemViewController::viewDidLayoutSubviews()  {}
void MultipleItemViewController::setEditing(bool, bool)  {}
void MultipleItemViewController::setCatIc(const CategoryIC&)  {}
std::shared_ptr<DisplayMode> MultipleItemViewController::currentDisplayMode() const { return {}; }
MultipleItemViewController::Child MultipleItemViewController::generateViewControllerForMultipleViewControllerForDisplayMode(const DisplayMode&)  { return {}; }
void MultipleItemViewController::displayModeHasChangedAnimated(bool)  {}
void MultipleItemViewController::DisplayModePickerControllerDidChangedDisplayMode(DisplayModePickerTableViewController&, const std::shared_ptr<DisplayMode>&)  {}
void MultipleItemViewController::refreshData()  {}
void MultipleItemViewController::refreshModelUsingCacheData(bool)  {}
void MultipleItemViewController::refreshUI()  {}
void MultipleItemViewController::setSearchingText(const std::optional<std::string>&)  {}
void MultipleItemViewController::launchSearch()  {}
void MultipleItemViewController::scrollToItemIDAnimated(const std::string&, bool)  {}
void MultipleItemViewController::startScrolling()  {}
void MultipleItemViewController::endScrolling()  {}
void MultipleItemViewController::didSelectItemAtIndexPath(const IndexPath&)  {}
void MultipleItemViewController::openItemAtIndexPath(const IndexPath&)  {}
bool MultipleItemViewController::canOpenItemAtIndexPath(const IndexPath&)  { return {}; }
std::shared_ptr<platform::UIViewController> MultipleItemViewController::controllerForIndexPath(const IndexPath&)  { return {}; }
std::shared_ptr<platform::UIViewController> MultipleItemViewController::itemDetailControllerForIndexPath(const IndexPath&)  { return {}; }
void MultipleItemViewController::openItemWithAnimationAtIndexPath(const IndexPath&)  {}
std::shared_ptr<CustomQuickLookController> MultipleItemViewController::fullScreenControllerForIndexPath(const IndexPath&)  { return {}; }
void MultipleItemViewController::openItemInFullscreenWithAnimationAtIndexPath(const IndexPath&)  {}
void MultipleItemViewController::presentModalyAnimatedIfNecessary(const std::shared_ptr<platform::UIViewController>&)  {}
void MultipleItemViewController::presentFullscreenAnimatedIfNecessary(const std::shared_ptr<platform::UIViewController>&)  {}
void MultipleItemViewController::presentViewControllerFromQuickLookIfNecessary(const std::shared_ptr<platform::UIViewController>&)  {}
void MultipleItemViewController::authenticateItemIC(const ItemIC&)  {}
void MultipleItemViewController::authenticateDoubleProtectionForItemIC(const ItemIC&)  {}
void MultipleItemViewController::openPrivateBrowserWithICForItemIC(const ItemIC&)  {}
MultipleItemViewController::ItemIC MultipleItemViewController::quickLookItemICAtIndex(size_t) const { return {}; }
void MultipleItemViewController::quickLookNeedAuthenticationForItemIC(const ItemIC&)  {}
void MultipleItemViewController::quickLookDismissOnItemIC(const ItemIC&)  {}
bool MultipleItemViewController::supportActionAtIndex(const IndexPath&)  { return {}; }
bool MultipleItemViewController::supportBrowserActionAtIndex(const IndexPath&)  { return {}; }
bool MultipleItemViewController::supportCopyActionAtIndex(const IndexPath&)  { return {}; }
bool MultipleItemViewController::supportOpenActionAtIndex(const IndexPath&)  { return {}; }
bool MultipleItemViewController::isItemDisableAtIndex(const IndexPath&)  { return {}; }
void MultipleItemViewController::selectButtonPressed(const platform::UISender&)  {}
bool MultipleItemViewController::isIndexPathChecked(const IndexPath&) const { return {}; }
void MultipleItemViewController::setCheckedAtIndexPath(bool, const IndexPath&)  {}
std::vector<platform::NSIndexPath> MultipleItemViewController::selectedIndexes() const { return {}; }
void MultipleItemViewController::selectAllItem()  {}
void MultipleItemViewController::selectNoneItem()  {}
std::string MultipleItemViewController::titleBarActionWithNItemSelected(size_t)  { return {}; }
void MultipleItemViewController::endEditing()  {}
void MultipleItemViewController::MutlipleItemEditingControllerDidEnd(const std::shared_ptr<MultipleItemViewController>&)  {}
void MultipleItemViewController::moveItemPressed()  {}
void MultipleItemViewController::copyItemPressed()  {}
void MultipleItemViewController::changeFavorite(bool)  {}
bool MultipleItemViewController::mustChangeFavoriteStatus(bool) const { return {}; }
void MultipleItemViewController::deleteItemPressed()  {}
void MultipleItemViewController::deleteSelectedItems()  {}
bool MultipleItemViewController::itemCanBeDeleted() const { return {}; }
void MultipleItemViewController::presentControllerInNav(const std::shared_ptr<platform::UIViewController>&)  {}
void MultipleItemViewController::updateDoubleProtectionCategoryState()  {}
void MultipleItemViewController::enterCategoryPasscodeForCatIC(const CategoryIC&)  {}
void MultipleItemViewController::enterCategoryPasscode()  {}
void MultipleItemViewController::setupCategoryPasscode()  {}
void MultipleItemViewController::changeCategoryPasscode()  {}
void MultipleItemViewController::userDidAuthenticateSuccessfully(CategoryAuthenticationViewController&, const std::string&)  {}
void MultipleItemViewController::dismissOpenedItemIfNeeded()  {}
void MultipleItemViewController::setNavigationBarButtonEditing(bool)  {}
void MultipleItemViewController::createItem(const platform::UISender&)  {}
void MultipleItemViewController::addItemForFavorite(const platform::UISender&)  {}
void MultipleItemViewController::displayModesButtonPressed(const platform::UISender&)  {}
void MultipleItemViewController::refreshBackground()  {}
std::string MultipleItemViewController::currentConfiguration() const { return {}; }
void MultipleItemViewController::updateTintColor()  {}
void MultipleItemViewController::lockDoorWillOpen()  {}
void MultipleItemViewController::presentDetailController(const Child&)  {}
void MultipleItemViewController::registerNotifications()  {}
std::shared_ptr<MultipleItemViewController> MultipleItemViewController::self()  { return {}; }
void MultipleItemViewController::actionOtherPressed(const platform::UISender&, ActionCompletion) {}
void MultipleItemViewController::openIOSActivityView(const platform::UISender&, ActionCompletion) {}

}  // namespace kestrin
