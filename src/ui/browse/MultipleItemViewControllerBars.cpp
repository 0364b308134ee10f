// The container's bars (normal browsing and selection mode), the creation of
// items, the display-mode picker, the background and the tint colour.

#include <algorithm>

#include "common/SystemVersionManager.h"
#include "items/CategoryInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIToolbar.h"
#include "ui/auth/CategoryDoubleProtectionViewController.h"
#include "ui/browse/DisplayModePickerTableViewController.h"
#include "ui/browse/FavoriteMultipleSelectorController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/BlurImageManager.h"
#include "ui/edit/CreateNewCardViewController.h"

namespace kestrin {

namespace {

// Builds the navigation bar and toolbar from the screen's current state and answers their taps.
// The bar is made anew by each call of setNavigationBarButtonEditing, which reads the category,
// the display mode, the protection panel and the selection, so a change to one of these shows only
// after another call. Bar buttons reach the screen through a weak pointer, and their taps lead to
// the methods that present the new-item screen, the favourites selector or the display-mode
// popover. The background is drawn separately and is keyed by a string made from the category's
// background and the display mode, which lets repeated refreshes end early.
constexpr const char* kSelectItemsIcon = "selectitems-icon";
constexpr double kToolbarFixedSpace = 20;
constexpr int kBlurStyleList = 1;

// An action gets the container and the bar button that was tapped (the anchor of a popover).
using Action = std::function<void(MultipleItemViewController&, const platform::UISender&)>;

// Wires a tap to the action and returns the same button, so it can be used inside a list of items.
// The closure holds the screen weakly because the screen owns its buttons (displayModeButton_ is a
// field); a strong pointer would form a cycle and keep both alive. A tap after the screen is gone
// does nothing. The sender is made with shared_from_this, so the button must already be owned by a
// shared_ptr.
std::shared_ptr<platform::UIBarButtonItem> barButton(const std::shared_ptr<platform::UIBarButtonItem>& item,
                                                     const std::weak_ptr<MultipleItemViewController>& weak,
                                                     const std::string& selector, Action action) {
    item->setTargetAction(weak, selector, [weak, action](platform::UIBarButtonItem& sender) {
        if (auto me = weak.lock()) action(*me, platform::UISender(sender.shared_from_this()));
    });
    return item;
}

std::shared_ptr<platform::UIBarButtonItem> systemButton(platform::UIBarButtonSystemItem system,
                                                        const std::weak_ptr<MultipleItemViewController>& weak,
                                                        const std::string& selector, Action action) {
    return barButton(std::make_shared<platform::UIBarButtonItem>(system), weak, selector, std::move(action));
}

// Looks one level above the navigation controller only. The result is null when there is no
// navigation controller or when its direct parent is something other than the side menu, and the
// caller then falls back to a plain title.
std::shared_ptr<platform::SideMenuController> sideMenuOf(platform::UIViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation) return nullptr;
    return std::dynamic_pointer_cast<platform::SideMenuController>(navigation->parentViewController());
}

}  // namespace

// Replaces the bar for browsing (false) or for selecting (true). Titles, enabled states and the
// select toggle are worked out once, here, so this has to run again after the selection, category
// or display mode changes.
void MultipleItemViewController::setNavigationBarButtonEditing(bool editing) {
    std::weak_ptr<MultipleItemViewController> weak = self();
    auto item = navigationItem();
    auto navigation = navigationController();
    const bool tablet = SystemVersionManager::isIpad();
    auto select = barButton(std::make_shared<platform::UIBarButtonItem>(platform::UIImage::imageNamed(kSelectItemsIcon),
                                                                        platform::UIBarButtonItemStyle::Plain),
                            weak, "selectButtonPressed:", [](auto& me, const auto& sender) { me.selectButtonPressed(sender); });
    // Without its icon the button would be blank, so it falls back to a text title; the
    // display-mode button below does the same.
    if (!select->image()) select->setTitle(platform::NSLocalizedString("Select"));
    // Before any category exists the screen keeps the name of its tab.
    const std::string name =
        catIc_ ? catIc_->localizedName().value_or("") : platform::NSLocalizedString(kAllItemsTitle);

    if (!editing) {
        // Selection mode on phones shows the toolbar, so the return to browsing has to hide it
        // again.
        if (navigation) navigation->setToolbarHidden(true);
        // The name is shown in one place only: on the split root, on the side-menu button, or as
        // this screen's own title. The first two cases clear the own title so that the name does
        // not appear twice.
        if (tablet && splitRootController_.lock()) {
            setTitle(std::string());
            splitRootController_.lock()->setTitle(name);
        } else if (auto menu = sideMenuOf(*this)) {
            setTitle(std::string());
            std::weak_ptr<platform::SideMenuController> weakMenu = menu;
            // The category name itself is the button that opens the side menu. On a view 390
            // points wide the limit below is 390 * 0.5 - 20 = 175, so a name needing 120 points
            // keeps 120 and one needing 240 is cut to 175.
            auto back = std::make_shared<platform::UIBarButtonItem>(name, platform::UIBarButtonItemStyle::Plain);
            back->tintColor = AppearanceManager::sharedInstance()->mainTintColor();
            // As wide as the name, at most half the screen less 20 points.
            back->width = std::min(back->fittingWidth(), view()->bounds().size.width * 0.5 - 20);
            back->setTargetAction(weakMenu, "revealToggle:", [weakMenu](platform::UIBarButtonItem&) {
                if (auto m = weakMenu.lock()) m->revealToggle(true);
            });
            item->setLeftBarButtonItem(back);
        } else {
            setTitle(name);
        }
        // Made anew each time so that its icon follows the current mode. It is kept in a field
        // because the display-mode popover is anchored to it later.
        displayModeButton_ = barButton(std::make_shared<platform::UIBarButtonItem>(
                                           currentDisplayMode()->mainIcon(), platform::UIBarButtonItemStyle::Plain),
                                       weak, "displayModesButtonPressed:",
                                       [](auto& me, const auto& sender) { me.displayModesButtonPressed(sender); });
        if (!displayModeButton_->image()) displayModeButton_->setTitle(platform::NSLocalizedString("Display"));
        // While the protection panel covers the category, adding, selecting and changing the mode
        // are all withheld.
        if (protectionScreen_) {
            // The test reads the category's own smart view type, not the smartViewType_ field. In
            // Favorites the add button opens the selector rather than the new-item screen, and the
            // display-mode button is left out.
            item->setRightBarButtonItems({}, true);
        } else if (catIc_ && catIc_->smartViewType() == kSmartViewFavorites) {
            item->setRightBarButtonItems({systemButton(platform::UIBarButtonSystemItem::Add, weak, "addItemForFavorite:",
                                                       [](auto& me, const auto& sender) { me.addItemForFavorite(sender); }),
                                          select},
                                         true);
        } else {
            item->setRightBarButtonItems({systemButton(platform::UIBarButtonSystemItem::Add, weak, "createItem:",
                                                       [](auto& me, const auto& sender) { me.createItem(sender); }),
                                          select, displayModeButton_},
                                         true);
        }
        return;
    }

    const size_t n = selectedItems_.size();
    const size_t total = dataModel_ ? dataModel_->itemCount() : 0;
    auto done = systemButton(platform::UIBarButtonSystemItem::Done, weak, "selectButtonPressed:",
                             [](auto& me, const auto& sender) { me.selectButtonPressed(sender); });
    auto organize = systemButton(platform::UIBarButtonSystemItem::Organize, weak, "actionOtherPressed:",
                                 [](auto& me, const auto& sender) { me.actionOtherPressed(sender); });
    auto trash = systemButton(platform::UIBarButtonSystemItem::Trash, weak, "deleteItemPressed",
                              [](auto& me, const auto&) { me.deleteItemPressed(); });
    auto action = systemButton(platform::UIBarButtonSystemItem::Action, weak, "openIOSActivityView:",
                               [](auto& me, const auto& sender) { me.openIOSActivityView(sender); });
    // The toggle offers "Select None" only when everything is selected: 5 of 5 gives "Select
    // None", 3 of 5 gives "Select All". The n != 0 test keeps an empty list, 0 of 0, on "Select
    // All". The closure copies this value, so label and action stay in step until the next
    // rebuild.
    const bool all = n == total && n != 0;
    auto toggle = barButton(std::make_shared<platform::UIBarButtonItem>(
                                platform::NSLocalizedString(all ? "Select None" : "Select All"),
                                platform::UIBarButtonItemStyle::Plain),
                            weak, all ? "selectNoneItem" : "selectAllItem",
                            [all](auto& me, const auto&) { all ? me.selectNoneItem() : me.selectAllItem(); });
    // These act on the selection, so they need at least one selected item; Done and the toggle
    // stay enabled.
    for (const auto& button : {organize, trash, action}) button->setEnabled(n != 0);
    // A tablet fits every action in the navigation bar and uses no toolbar. The return also skips
    // the selection count, which is set as the title on phones only.
    if (tablet) {
        item->setLeftBarButtonItem(toggle);
        item->setRightBarButtonItems({done, action, organize, trash});
        return;
    }
    item->setLeftBarButtonItems({});
    item->setRightBarButtonItems({done});
    // Each call makes a separate spacer, since the toolbar needs two distinct items.
    auto fixed = [] {
        auto space = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FixedSpace);
        space->width = kToolbarFixedSpace;
        return space;
    };
    if (navigation) {
        // The flexible space takes up the spare width, holding the toggle at the left and pushing
        // the three actions to the right.
        navigation->toolbar()->setItems(
            {toggle, std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace), trash,
             fixed(), organize, fixed(), action});
        navigation->setToolbarHidden(false);
    }
    setTitle(titleBarActionWithNItemSelected(n));
}

// Presents the new-item screen from its storyboard. When the storyboard or its initial controller
// cannot be had, the request is only logged and nothing is presented.
void MultipleItemViewController::createItem(const platform::UISender&) {
    auto board = platform::UIStoryboard::storyboardWithName(CreateNewCardViewController::kStoryboardName);
    auto creation = board ? board->instantiateInitialViewController() : nullptr;
    if (!creation) {
        DDLogInfo("The new-item screen was asked for; it is not available yet");
        return;
    }
    // The new-item menu creates into this list's category and shows the new item over this screen.
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(creation);
    // The context can be set only when the menu is the top screen of a navigation controller; any
    // other initial controller is presented as it is.
    if (auto menu = std::dynamic_pointer_cast<CreateNewCardViewController>(
            navigation ? navigation->topViewController() : nullptr)) {
        menu->setCreationContext({catIc_, self()});
        menu->setNeedCancelButton(true);
    }
    creation->setModalPresentationStyle(SystemVersionManager::isIpad() ? platform::UIModalPresentationStyle::FormSheet
                                                                       : platform::UIModalPresentationStyle::FullScreen);
    presentViewController(creation, true);
}

// Hands the selector this screen's own double-protection manager, so both work with the same
// object.
void MultipleItemViewController::addItemForFavorite(const platform::UISender&) {
    auto selector = FavoriteMultipleSelectorController::selectorWithManager(doubleProtectedManager_);
    auto navigation = std::make_shared<platform::UINavigationController>(selector);
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    presentViewController(navigation, true);
}

void MultipleItemViewController::displayModesButtonPressed(const platform::UISender&) {
    auto picker = std::make_shared<DisplayModePickerTableViewController>();
    picker->setDelegate(std::static_pointer_cast<DisplayModePickerTableViewControllerDelegate>(self()));
    picker->setCurrentColor(AppearanceManager::sharedInstance()->mainTintColor());
    auto navigation = std::make_shared<platform::UINavigationController>(picker);
    // The picker has no title: its empty bar would only push the rows down.
    // Loaded, the picker knows its size (the kind's rows, the "Title" switch),
    // which the popover takes instead of a size of its own.
    navigation->setNavigationBarHidden(true);
    // Called for its side effect: asking for the view loads it, which must happen before
    // preferredContentSize is read on the next line.
    picker->view();
    navigation->setPreferredContentSize(picker->preferredContentSize());
    // A popover on phones too, hanging from the display-mode button; a tap
    // outside closes it.
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::Popover);
    // The popover style has to be set before this, and the delegate before presenting, because the
    // delegate is asked during presentation whether a phone should adapt the popover to another
    // style.
    if (auto popover = navigation->popoverPresentationController()) {
        popover->setDelegate(std::static_pointer_cast<platform::UIPopoverPresentationControllerDelegate>(self()));
        if (displayModeButton_) popover->setBarButtonItem(displayModeButton_);
    }
    presentViewController(navigation, true);
}

// Does nothing unless the picker sits in a navigation controller that is shown as a popover and
// has its view loaded. The preferred size is set first because the popover's frame is then
// computed from it.
void MultipleItemViewController::fitDisplayModePopover(DisplayModePickerTableViewController& picker) {
    auto navigation = picker.navigationController();
    auto popover = navigation ? std::dynamic_pointer_cast<platform::UIPopoverPresentationController>(
                                    navigation->presentationController())
                              : nullptr;
    if (!popover || !navigation->isViewLoaded()) return;
    navigation->setPreferredContentSize(picker.preferredContentSize());
    navigation->view()->setFrame(popover->frameOfPresentedViewInContainerView());
}

platform::UIModalPresentationStyle MultipleItemViewController::adaptivePresentationStyleForPresentationController(
    platform::UIPresentationController& controller, const platform::UITraitCollection&) {
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(controller.presentedViewController());
    // None means "do not adapt", which keeps the popover on phones. The picker is recognised as
    // the top screen of its navigation controller, so it must stay wrapped in one.
    if (navigation && std::dynamic_pointer_cast<DisplayModePickerTableViewController>(navigation->topViewController())) {
        return platform::UIModalPresentationStyle::None;
    }
    return platform::UIModalPresentationStyle::Popover;
}

// The key under which a drawn background is remembered. A background "sky" with a mode id "2"
// gives "Config-sky2"; with no category or no background it is "Config-2".
std::string MultipleItemViewController::currentConfiguration() const {
    const std::string background = catIc_ ? catIc_->backgroundForiPad().value_or("") : std::string();
    return "Config-" + background + currentDisplayMode()->uniqueID();
}

void MultipleItemViewController::refreshBackground() {
    // Only the image view is checked, so messageLabel_ must exist whenever backgroundImageView_
    // does.
    if (!backgroundImageView_) return;
    const std::string configuration = currentConfiguration();
    if (configuration == currentBackgroundFile_) return;
    if (catIc_ && catIc_->smartViewType() == kSmartViewSearch) {
        backgroundImageView_->setImage(nullptr);
        backgroundImageView_->setBackgroundColor(platform::UIColor::whiteColor());
        return;
    }
    currentBackgroundFile_ = configuration;
    const std::string name = catIc_ ? catIc_->backgroundForiPad().value_or("") : std::string();
    // Lists, and every mode on a tablet, get the blurred picture with black message text.
    // Thumbnail modes on phones get the sharp picture with the category's theme text colour. An
    // empty name clears the picture in both cases.
    if (currentDisplayMode()->isList() || SystemVersionManager::isIpad()) {
        backgroundImageView_->setImage(name.empty() ? nullptr : BlurImageManager::imageNamed(name, kBlurStyleList));
        messageLabel_->setTextColor(platform::UIColor::blackColor());
    } else {
        backgroundImageView_->setImage(name.empty() ? nullptr : platform::UIImage::imageNamed(name));
        // Without a category there is no theme to ask, and the label keeps the colour it had.
        if (catIc_) messageLabel_->setTextColor(catIc_->themeTextColor());
    }
    // Fills the whole view at the picture's own proportions, cropping what does not fit.
    backgroundImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
}

// The side-menu button takes its tint when it is built, so a new colour needs a new bar. Passing
// isEditing() keeps selection mode in place if it is on.
void MultipleItemViewController::updateTintColor() {
    setNavigationBarButtonEditing(isEditing());
    displayModeHasChanged();
}

}  // namespace kestrin
