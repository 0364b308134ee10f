/*
 * Edits the title, description, icon, background, protection and store of a category, new or
 * existing. Controls and a few members hold the draft; currentValues() gathers it and
 * saveWithCompletion() hands it to CategoryEditSave. In creation mode the category is made only
 * when Save is pressed, while for an existing one a background or protection change is saved at
 * once. Pickers and the password screen report back through delegate methods that update the
 * draft. Callbacks hold the editor weakly, as it may be gone when they run. Saving runs on the
 * main queue.
 */
#include "ui/category/CreateCategoryViewController.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/DeviceUtil.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/SectionCategoryInteractionController.h"
#include "media/GoogleUtil.h"
#include "media/UltimImagePickerSettings.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "ui/auth/CategoryAuthenticationViewController.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/category/CategoryEditorOpener.h"
#include "ui/category/ContextPickerController.h"
#include "ui/category/CreateCategoryViewControllerDelegate.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIViewController+util.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/edit/IconSelector.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// Row numbers count within a section: the first two belong to section 0 and the other three to
// section 1. A row of 0 is therefore the title or the background, and the section must be checked
// first.
enum Row : long { kTitleRow = 0, kDescriptionRow = 1, kBackgroundRow = 0, kProtectionRow = 1, kSyncRow = 2 };
constexpr double kIconSide = 36;

void post(const char* name) { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); }

}  // namespace

// Gives the storyboard a factory for this scene, so it has to run before the scene is asked for by
// its identifier.
void CreateCategoryViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(kMainStoryboard, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<CreateCategoryViewController>();
    });
}

// Turns a miniature's file name into that of the full picture: "Wood_SM.jpg" becomes "Wood.jpg".
// Each search starts again at the front, so each "_SM" goes, even one formed by an earlier cut.
std::string CreateCategoryViewController::getFileForMiniature(const std::string& miniature) {
    std::string name = miniature;
    for (size_t at = name.find("_SM"); at != std::string::npos; at = name.find("_SM")) name.erase(at, 3);
    return name;
}

// Looks in two folders, and the set both sorts the names and drops one found twice. The extension
// matches in either case, but the preview marker must match exactly.
std::vector<std::string> CreateCategoryViewController::backgroundMiniatures() {
    std::set<std::string> names;
    const auto& bundle = platform::NSBundle::mainBundle();
    for (const auto& folder : {bundle.resourcePath(), bundle.resourcePath() / "images"}) {
        std::error_code error;
        // The error code form does not throw: a folder that cannot be opened adds no names, and a
        // failure on the way keeps those found so far.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            const std::string extension = platform::unicode::lowercase(it->path().extension().string());
            if ((extension == ".jpg" || extension == ".png") && name.find(kPatternPreview) != std::string::npos)
                names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

// A null category prepares the editor for a new one. The opener also becomes the delegate, so its
// close() ends the presentation.
void CreateCategoryViewController::prepareForCategory(const std::shared_ptr<CategoryInteractionController>& category) {
    CategoryEditorOpener::prepare(sharedAs<CreateCategoryViewController>(), category);
}

// Both the row count and the tap handler ask this, so the row is neither shown nor answered in the
// fake safe state.
bool CreateCategoryViewController::showsSynchronizationRow() const {
    return !ContextManagement::sharedInstance()->fakeSafeState();
}

// ---- Loading ----

void CreateCategoryViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setPreferredContentSize({kPreferredWidth, kPreferredHeight});
    auto table = tableView();
    // The picture sits behind the rows and follows the table's size. Aspect fill covers the whole
    // area and may crop the picture instead of stretching it.
    categoryBackground_ = std::make_shared<platform::UIImageView>(table->bounds());
    categoryBackground_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                             platform::UIViewAutoresizingFlexibleHeight);
    categoryBackground_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    table->setBackgroundView(categoryBackground_);
    buildControls();

    // The buttons are held by the editor's own navigation item, so a strong reference in their
    // actions would form a cycle and keep the editor alive.
    std::weak_ptr<CreateCategoryViewController> weak = sharedAs<CreateCategoryViewController>();
    auto save = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString(creationMode_ ? "Save" : "Done"),
                                                            platform::UIBarButtonItemStyle::Done);
    save->setTargetAction(weak, "saveButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->saveButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(save);
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    // Must come after buildControls(), since loadData() writes to the text fields and the switch
    // without checking that they exist.
    loadData();
    setTitle(std::string());
}

// The controls are members built once, not parts of a cell. Typed text and the switch's state
// therefore survive a reload, which makes new cells around the same controls.
void CreateCategoryViewController::buildControls() {
    std::weak_ptr<CreateCategoryViewController> weak = sharedAs<CreateCategoryViewController>();
    categoryIcon_ = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    categoryIcon_->setFrame(platform::CGRectMake(12, 4, kIconSide, kIconSide));
    categoryIcon_->setAccessibilityLabel(platform::NSLocalizedString("Icon"));
    categoryIcon_->addTarget(weak, "categoryIconPressed:", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->categoryIconPressed();
    }, platform::UIControlEventTouchUpInside);
    categoryName_ = std::make_shared<platform::UITextField>(platform::CGRectMake(58, 0, 250, 44));
    categoryName_->setPlaceholder(platform::NSLocalizedString("Category Title"));
    categoryName_->setFont(mediumFont(customBody()));
    categoryDescription_ = std::make_shared<platform::UITextField>(platform::CGRectMake(15, 0, 290, 44));
    categoryDescription_->setPlaceholder(platform::NSLocalizedString("Description"));
    categoryDescription_->setFont(customBody());
    protectionSwitch_ = std::make_shared<platform::UISwitch>();
    protectionSwitch_->setTintColor(AppearanceManager::sharedInstance()->mainTintColor());
    protectionSwitch_->addTarget(weak, "categoryDoubleProtectionStatusChanged:", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->categoryDoubleProtectionStatusChanged();
    }, platform::UIControlEventValueChanged);
}

void CreateCategoryViewController::loadData() {
    auto contexts = ContextManagement::sharedInstance();
    // Both conditions are needed to load a category: with creation mode off but no category set,
    // the defaults for a new one are used.
    if (!creationMode_ && catIC_) {
        selectedContext_ = catIC_->context();
        categoryName_->setText(catIC_->localizedName().value_or(""));
        categoryDescription_->setText(catIC_->localizedDescription().value_or(""));
        // An icon is either a picture stored as bytes or a named one, and the other half is
        // cleared. Missing bytes leave both empty, so no icon is shown.
        if (catIC_->isIconFile()) {
            const auto& bytes = catIC_->iconImage();
            setIconNameOrImage(std::nullopt, bytes ? platform::UIImage::imageWithData(*bytes) : nullptr);
        } else {
            setIconNameOrImage(catIC_->iconName(), nullptr);
        }
        setBackgroundName(catIC_->backgroundForiPad().value_or(kDefaultBackgroundName));
        protectionSwitch_->setOn(catIC_->isDoubleProtected(), false);
        helpText_ = catIC_->isConfigCategory() ? CategoryEditSave::categoryIDText(catIC_->catID().value_or(""))
                                               : catIC_->longDescription();
    } else {
        // The starting store depends on the state: the fake context in the fake safe state,
        // otherwise the default that the store picker last set or the one already in force.
        selectedContext_ =
            contexts->fakeSafeState() ? contexts->availableFakeContext() : contexts->defaultSynchronizationContext();
        categoryDescription_->setText(std::string());
        helpText_.clear();
        protectionSwitch_->setOn(false, false);
        setIconNameOrImage(std::string(kDefaultIconName), nullptr);
        setBackgroundName(kDefaultBackgroundName);
    }
    // The controls already show their new values; the reload is for what the table draws itself,
    // such as the store's name and the footer.
    if (isViewLoaded()) tableView()->reloadData();
}

void CreateCategoryViewController::viewDidAppear(bool animated) {
    platform::UITableViewController::viewDidAppear(animated);
    // Opens the keyboard on the title for a new category only. It waits until the view has
    // appeared, as a field must be in a window to take the focus.
    if (creationMode_) categoryName_->becomeFirstResponder();
}

// A name wins over an image when both are given. The pair is stored even before the button exists,
// so a later save sees the choice whether or not it could be drawn.
void CreateCategoryViewController::setIconNameOrImage(std::optional<std::string> name,
                                                      std::shared_ptr<platform::UIImage> image) {
    iconName_ = std::move(name);
    iconImage_ = std::move(image);
    auto shown = iconName_ ? platform::UIImage::imageNamed(*iconName_) : iconImage_;
    if (categoryIcon_) categoryIcon_->setBackgroundImage(shown, platform::UIControlStateNormal);
}

// Keeps the name for saving and shows the picture behind the table as a preview.
void CreateCategoryViewController::setBackgroundName(const std::string& name) {
    backgroundName_ = name;
    if (categoryBackground_) categoryBackground_->setImage(platform::UIImage::imageNamed(name));
}

// ---- Table ----

long CreateCategoryViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section == 0) return 2;
    // The synchronization row is the last one, so leaving it out changes no other row's number.
    return showsSynchronizationRow() ? 3 : 2;
}

std::optional<std::string> CreateCategoryViewController::tableViewTitleForFooterInSection(platform::UITableView&,
                                                                                         long section) {
    // The identifier is shown for a category of the configuration store only.
    if (section != 0 || !catIC_ || !catIC_->isConfigCategory()) return std::nullopt;
    return helpText_;
}

std::shared_ptr<platform::UITableViewCell> CreateCategoryViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& path) {
    // The Value1 style has a second label on the right, which the store's name needs; the Default
    // style has none.
    const bool sync = path.section == 1 && path.row == kSyncRow;
    auto cell = std::make_shared<platform::UITableViewCell>(
        sync ? platform::UITableViewCellStyle::Value1 : platform::UITableViewCellStyle::Default);
    // White at 0.85 opacity lets the background picture show faintly through the rows while the
    // text stays readable.
    cell->setBackgroundColor(platform::UIColor::colorWithWhite(1, 0.85));
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    if (path.section == 0) {
        if (path.row == kTitleRow) {
            // A view has one parent at a time, so adding the shared controls to a new cell takes
            // them out of the cell that held them before.
            cell->contentView()->addSubview(categoryIcon_);
            cell->contentView()->addSubview(categoryName_);
        } else {
            cell->contentView()->addSubview(categoryDescription_);
        }
        return cell;
    }
    if (path.row == kBackgroundRow) {
        cell->textLabel()->setText(platform::NSLocalizedString("Choose Background"));
        cell->textLabel()->setFont(customBody());
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Gray);
    } else if (path.row == kProtectionRow) {
        cell->textLabel()->setText(platform::NSLocalizedString("Master Code Protected"));
        cell->textLabel()->setFont(customBody());
        // The switch handles its own touches, so this row keeps the selection style None and the
        // tap handler has no case for it.
        cell->setAccessoryView(protectionSwitch_);
    } else {
        cell->textLabel()->setText(platform::NSLocalizedString("Synchronization"));
        cell->textLabel()->setFont(customBody());
        cell->detailTextLabel()->setText(selectedContext_ ? selectedContext_->displayName() : std::string());
        cell->detailTextLabel()->setFont(customCaption1());
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Gray);
    }
    return cell;
}

void CreateCategoryViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                    const platform::NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    // Section 0 holds only the icon button and the text fields, which react by themselves.
    if (path.section != 1) return;
    if (path.row == kBackgroundRow) categoryBackgroundPressed();
    else if (path.row == kSyncRow && showsSynchronizationRow()) showContextPicker();
}

// Ends text editing and so puts the keyboard away; called before another screen opens or a
// protection change starts.
void CreateCategoryViewController::resignFields() {
    categoryName_->resignFirstResponder();
    categoryDescription_->resignFirstResponder();
}

// ---- Store picker ----

void CreateCategoryViewController::showContextPicker() {
    auto picker = std::make_shared<ContextPickerController>();
    picker->setDelegate(sharedAs<CreateCategoryViewController>());
    // Gives the picker the store to tick, which may be a choice made here and not yet saved.
    picker->setCurrentContext(selectedContext_);
    if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

void CreateCategoryViewController::ContextPickerControllerDidSelectContext(
    ContextPickerController&, const std::shared_ptr<ContextObject>& context) {
    // Only the draft changes here. An existing category moves to the store when the next save
    // passes selectedContext_ on, and that can also be a save started by a background or
    // protection change.
    selectedContext_ = context;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    // The choice is the default for new categories at once, saved or not.
    ContextManagement::setDefaultSyncContext(context);
    tableView()->reloadData();
}

// ---- Icon and background grids ----

void CreateCategoryViewController::categoryIconPressed() {
    resignFields();
    // The picture picker (icons, a picture, suggestions for the name) when the app has it; else the icon grid.
    auto storyboard = platform::UIStoryboard::storyboardWithName(UltimImagePickerSettings::kStoryboardName);
    // Each step may give null: no storyboard, a first screen that is not a navigation controller,
    // or a top screen of another type. Any of these leads to the icon grid below.
    auto pickerNavigation = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    auto navigationPicker = std::dynamic_pointer_cast<platform::UINavigationController>(pickerNavigation);
    auto picker = navigationPicker ? std::dynamic_pointer_cast<UltimImagePickerSettings>(navigationPicker->topViewController())
                                   : nullptr;
    if (picker) {
        picker->setDelegate(sharedAs<CreateCategoryViewController>());
        // No web suggestions for a category still without a name of its own.
        const std::string title = categoryName_->text();
        picker->setSearchCriteria(googleInitialSearchCriteria());
        picker->setIconsList(CategoryInteractionController::catIconAvailable());
        picker->setUseIcons(true);
        picker->setUseGoogleSuggestions(!title.empty() && title != platform::NSLocalizedString("New Category"));
        presentViewController(navigationPicker, true);
        return;
    }
    auto selector = std::make_shared<IconSelector>(CategoryInteractionController::catIconAvailable(), kIconButtonWidth);
    selector->setTitle(platform::NSLocalizedString("Icon"));
    selector->setDelegate(sharedAs<CreateCategoryViewController>());
    // Remembered so that iconViewFinishedSelecting() can tell this grid from the background grid.
    // The reference is weak, as the navigation stack keeps the grid alive.
    iconSelector_ = selector;
    if (auto navigation = navigationController()) navigation->pushViewController(selector, true);
}

// The check covers a call made before the view has loaded, when the title field does not exist
// yet; the criteria then start from an empty title.
std::string CreateCategoryViewController::googleInitialSearchCriteria() const {
    return GoogleUtil::googleCriteriaWithTitle(categoryName_ ? categoryName_->text() : std::string());
}

void CreateCategoryViewController::categoryBackgroundPressed() {
    resignFields();
    // The grid shows small previews, and the chosen one's name is turned into the full picture's
    // name when the grid reports back.
    auto selector = std::make_shared<IconSelector>(backgroundMiniatures(), kBackgroundButtonWidth);
    selector->setTitle(platform::NSLocalizedString("Background"));
    selector->setDelegate(sharedAs<CreateCategoryViewController>());
    backgroundSelector_ = selector;
    if (auto navigation = navigationController()) navigation->pushViewController(selector, true);
}

void CreateCategoryViewController::iconViewFinishedSelecting(IconSelector& selector) {
    auto navigation = navigationController();
    // Both grids share this callback, so the sender's address decides. An icon is only noted in
    // the draft, even for an existing category, and waits for the Done button.
    if (&selector == iconSelector_.lock().get()) {
        setIconNameOrImage(selector.selectedIconName(), nullptr);
        if (navigation) navigation->popViewControllerAnimated(true);
        return;
    }
    setBackgroundName(getFileForMiniature(selector.selectedIconName()));
    // A new category has nothing to save into yet, so the background stays in the draft.
    if (creationMode_) {
        if (navigation) navigation->popViewControllerAnimated(true);
        return;
    }
    std::weak_ptr<platform::UINavigationController> weakNavigation = navigation;
    // The grid closes only after a successful save. On a failure it stays open and the alert tells
    // why.
    saveNow([weakNavigation] {
        if (auto n = weakNavigation.lock()) n->popViewControllerAnimated(true);
    });
}

void CreateCategoryViewController::ultimateImagePickerSelectedImage(platform::UIViewController&,
                                                                   const std::shared_ptr<platform::UIImage>& image,
                                                                   const std::shared_ptr<platform::UIViewController>&) {
    // Without an image the current icon is kept, but the picker closes all the same. Passing no
    // name matters, as a leftover name would win over the picture.
    if (image) setIconNameOrImage(std::nullopt, image);
    dismissShownScreen();
}

void CreateCategoryViewController::ultimateImagePickerSelectedIconName(platform::UIViewController&,
                                                                      const std::string& name) {
    setIconNameOrImage(name, nullptr);
    dismissShownScreen();
}

// The picker or password screen may be held by the navigation controller or by the editor, so both
// are asked, the navigation controller first. With nothing shown, nothing happens.
void CreateCategoryViewController::dismissShownScreen() {
    // Only what this editor shows over itself goes: the editor stays.
    if (auto navigation = navigationController(); navigation && navigation->presentedViewController())
        navigation->presentedViewController()->dismissViewControllerAnimated(true);
    else if (auto shown = presentedViewController())
        shown->dismissViewControllerAnimated(true);
}

// ---- Protection ----

bool CreateCategoryViewController::isCategoryPasswordSetup() const {
    // The edited category's own password.
    return catIC_ && catIC_->isPasswordSetup();
}

// Shows the password screen in the given mode and notes which change waits for it. The note is
// made only once the screen exists, and before it is shown, because
// userDidAuthenticateSuccessfully() reads it to choose between on and off.
void CreateCategoryViewController::askCategoryPassword(int mode, PendingProtection pending) {
    auto navigation = CategoryAuthenticationViewController::instantiateFromStoryboard();
    auto screen = navigation ? std::dynamic_pointer_cast<CategoryAuthenticationViewController>(
                                   navigation->topViewController())
                             : nullptr;
    if (!screen) return;
    pending_ = pending;
    navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    if (DeviceUtil::isCurrentDeviceiPad()) navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    // Category, delegate and mode are all set before the screen is presented, so it starts with
    // everything it needs.
    screen->setCatIC(catIC_);
    screen->setDelegate(sharedAs<CreateCategoryViewController>());
    screen->setMode(mode);
    presentViewController(navigation, true);
}

// Four cases for an existing category. Turning off with a password asks for it, and turning on
// without one asks to set it up. Turning on with a password, or off without one, is applied and
// saved directly.
void CreateCategoryViewController::categoryDoubleProtectionStatusChanged() {
    resignFields();
    const bool on = protectionSwitch_->isOn();
    // A new category has no password of its own yet: its switch only records the choice for Save.
    if (creationMode_ || !catIC_) return;
    if (!on && isCategoryPasswordSetup()) {
        // The switch goes back to on until the password is confirmed, so after a cancelled prompt
        // it still shows the real state.
        protectionSwitch_->setOn(true, true);
        askCategoryPassword(CategoryAuthenticationViewController::Confirm, PendingProtection::TurnOff);
        return;
    }
    if (on && !isCategoryPasswordSetup()) {
        // Protection without a password would lock the user out: the password is set up first.
        protectionSwitch_->setOn(false, true);
        askCategoryPassword(CategoryAuthenticationViewController::Setup, PendingProtection::TurnOn);
        return;
    }
    catIC_->setDoubleProtected(on);
    // The notification is posted from the block run after a successful save, so listeners are not
    // told of a change that failed to save.
    saveNow([] { post(kCategoryProtectionChangedNotification); });
}

void CreateCategoryViewController::userDidAuthenticateSuccessfully(CategoryAuthenticationViewController&,
                                                                   const std::string&) {
    // The waiting change is taken and cleared first, so it is applied once: a second report finds
    // None and leaves the protection alone.
    const PendingProtection pending = pending_;
    pending_ = PendingProtection::None;
    // The password screen goes, not the editor's own presentation.
    dismissShownScreen();
    if (!catIC_ || pending == PendingProtection::None) return;
    const bool protect = pending == PendingProtection::TurnOn;
    catIC_->setDoubleProtected(protect);
    // Moves the switch to its final position, since the handler had set it back before asking for
    // the password.
    protectionSwitch_->setOn(protect, true);
    saveNow([] { post(kCategoryProtectionChangedNotification); });
}

// ---- Save and Cancel ----

CategoryEditSave::Values CreateCategoryViewController::currentValues() const {
    // Reads the controls at the moment of saving, so text still being typed is included. At most
    // one of icon name and icon image is set, as the callers here clear the other.
    CategoryEditSave::Values values;
    values.backgroundName = backgroundName_;
    values.iconName = iconName_;
    values.iconImage = iconImage_;
    values.doubleProtected = protectionSwitch_->isOn();
    values.name = categoryName_->text();
    values.description = categoryDescription_->text();
    values.longDescription = helpText_;
    return values;
}

void CreateCategoryViewController::reportSaveFailure(const platform::Error& error) {
    // The category stays where it was; the editor stays open on what the user chose.
    if (catIC_) selectedContext_ = catIC_->context();
    if (isViewLoaded()) tableView()->reloadData();
    Utils::showAlert(platform::NSLocalizedString("The category could not be saved"), error.localizedDescription());
}

// The single way to CategoryEditSave for all the saves here. The completion runs only after
// success; a failure goes to reportSaveFailure() instead, so callers must not count on the
// completion for cleaning up.
void CreateCategoryViewController::saveWithCompletion(
    std::function<void(const std::shared_ptr<CategoryInteractionController>&)> completion) {
    platform::assertMainQueue();
    std::weak_ptr<CreateCategoryViewController> weak = sharedAs<CreateCategoryViewController>();
    CategoryEditSave::saveWithCompletion(
        catIC_, currentValues(), selectedContext_, CurrentCategoryManager::sharedInstance(),
        [weak, completion](bool saved, std::shared_ptr<CategoryInteractionController> category,
                           const platform::Error& error) {
            auto me = weak.lock();
            if (!me) return;
            // Taken over before the result is checked: a category handed back with a failure
            // becomes the edited one too, and reportSaveFailure() then reads the store from it.
            if (category) me->catIC_ = category;
            if (!saved) {
                me->reportSaveFailure(error);
                return;
            }
            if (completion) completion(category);
        });
}

// Saves an existing category's change under a progress indicator, without closing the editor. The
// given block runs only if the save succeeds.
void CreateCategoryViewController::saveNow(std::function<void()> afterSave) {
    std::weak_ptr<CreateCategoryViewController> weak = sharedAs<CreateCategoryViewController>();
    util::displayOnCurrentViewHUDIndicatorWithText(*this, std::nullopt, [weak, afterSave](const auto&) {
        auto me = weak.lock();
        if (!me) return;
        me->saveWithCompletion([weak, afterSave](const auto&) {
            // The indicator is hidden before the block runs, as the block may take the screen
            // away.
            if (auto again = weak.lock()) util::hideHUDIndicatorOnView(again->view());
            if (afterSave) afterSave();
        });
        // A failed save does not reach the completion above, so the indicator is hidden here as
        // well. The editor is locked again through the weak reference.
        if (auto again = weak.lock()) util::hideHUDIndicatorOnView(again->view());
    });
}

void CreateCategoryViewController::saveButtonPressed() {
    platform::assertMainQueue();
    // Ends editing of the title first, so the keyboard is gone while the indicator is shown.
    categoryName_->resignFirstResponder();
    std::weak_ptr<CreateCategoryViewController> weak = sharedAs<CreateCategoryViewController>();
    util::displayOnCurrentViewHUDIndicatorWithText(*this, std::nullopt, [weak](const auto&) {
        auto me = weak.lock();
        if (!me) return;
        if (me->creationMode_) {
            auto contexts = ContextManagement::sharedInstance();
            // The fake safe state decides both the section the category goes into and its store:
            // the fake context replaces whatever store was selected before.
            const bool decoy = contexts->fakeSafeState();
            auto section = SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
                decoy ? SectionCategoryInteractionController::kFakeSectionKey
                      : SectionCategoryInteractionController::kLocalSectionKey);
            if (decoy) me->selectedContext_ = contexts->availableFakeContext();
            // Must be set before saveWithCompletion(), which reads the category from this member
            // and not from an argument.
            me->catIC_ = section ? section->createNewCategoryInContext(me->selectedContext_) : nullptr;
            me->saveWithCompletion([weak](const std::shared_ptr<CategoryInteractionController>& category) {
                auto again = weak.lock();
                if (!again) return;
                util::hideHUDIndicatorOnView(again->view());
                // The new category becomes the current one before the delegate hears of it, so a
                // delegate that closes the editor returns to a screen where the choice is already
                // made.
                CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(category);
                if (auto d = again->delegate_.lock()) d->CreateCategoryViewControllerDidCreateCategory(*again, category);
            });
        } else {
            me->saveWithCompletion([weak](const std::shared_ptr<CategoryInteractionController>& category) {
                auto again = weak.lock();
                if (!again) return;
                // Asks for a refresh before the delegate is told, and only once the save has
                // succeeded.
                post(kRootControllerRefreshData);
                util::hideHUDIndicatorOnView(again->view());
                if (auto d = again->delegate_.lock()) d->CreateCategoryViewControllerDidUpdateCategory(*again, category);
            });
        }
        // Covers the failed save, where neither completion runs and the editor stays open for
        // another try.
        if (auto again = weak.lock()) util::hideHUDIndicatorOnView(again->view());
    });
}

// Drops the draft by not saving it and leaves the closing to the delegate; with no delegate the
// editor stays. Background and protection changes already saved for an existing category are not
// undone.
void CreateCategoryViewController::cancelButtonPressed() {
    categoryName_->resignFirstResponder();
    if (auto d = delegate_.lock()) d->CreateCategoryViewControllerDidDismiss(*this);
}

}  // namespace kestrin
