/*
 * Lets the user choose between the colourful mode and a single tint colour, using two fixed cells.
 * The theme number under kTintColorKey is the only record of the choice: the switch, the dimmed
 * row and the swatch are all derived from it. The switch and the colour picker both end in
 * applyColorChange, which stores the theme, updates the appearance, puts up the waiting screen and
 * posts the notification, in that order. The callers then refresh their row from the stored value.
 */
#include "ui/settings/SettingColorThemeViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/SettingsKeys.h"
#include "settings/UIColor+util.h"
#include "settings/UIFont+kestrin.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIImage+Extras.h"
#include "ui/settings/ColorChangeWaitingViewController.h"
#include "ui/settings/ColorPickerViewController.h"
#include "ui/settings/SettingObjectViewController.h"
#include "ui/common/UITableViewCell+CUSTOM_GUI.h"

namespace kestrin {

namespace {

constexpr const char* kThemeSwatchImage = "round-icon";
constexpr long kColorfulSection = 0;
constexpr long kCustomColorSection = 1;

int32_t storedTheme() {
    const auto stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(kTintColorKey);
    // A missing value, or one that is not an integer, counts as the colourful theme, so that is
    // what a fresh install shows.
    return static_cast<int32_t>(stored.integer().value_or(util::kColorThemeColorful));
}

void storeTheme(int32_t theme) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setInteger(theme, kTintColorKey);
    // Flushed at once so the choice is not left waiting for a later save.
    defaults->synchronize();
}

}  // namespace

// Has to run before the screen loads if the waiting scene is to come from the storyboard, since
// initChangingController looks it up by these same names.
void SettingColorThemeViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(
        kColorThemeStoryboard, kColorThemeScene,
        [](platform::UIStoryboard&) { return std::make_shared<SettingColorThemeViewController>(); }, true);
    platform::UIStoryboard::registerScene(kColorThemeStoryboard, kColorWaitingScene, [](platform::UIStoryboard&) {
        return std::make_shared<ColorChangeWaitingViewController>();
    });
}

SettingColorThemeViewController::SettingColorThemeViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

bool SettingColorThemeViewController::isColorfulModeActivated() const {
    // Read from the store on each call. The answer therefore changes as soon as storeTheme has
    // run, and refreshes must come after it.
    return storedTheme() == util::kColorThemeColorful;
}

void SettingColorThemeViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // The two cells are made once and kept, not dequeued, because the refresh methods change them
    // directly.
    colorfulCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default);
    colorfulCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    colorfulTitleLabel_ = colorfulCell_->textLabel();
    // The screen owns the cell, the cell owns the switch and the switch owns this closure. A
    // strong reference back to the screen would close the circle and keep all of them alive.
    std::weak_ptr<SettingColorThemeViewController> weak = sharedAs<SettingColorThemeViewController>();
    colorfulSwitch_ = SettingObjectViewController::switchWithValue(isColorfulModeActivated(), [weak](platform::UISwitch& sender) {
        if (auto self = weak.lock()) self->colorfulSwitchValueChanged(sender);
    });
    colorfulCell_->setAccessoryView(colorfulSwitch_);
    colorCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default);
    colorCell_->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    customColorTitleLabel_ = colorCell_->textLabel();

    // These refreshes use colorCell_, so they can only run after it has been created above.
    refreshColorCell();
    refreshColorImage();
    initChangingController();
    colorfulTitleLabel_->setFont(customBody());
    customColorTitleLabel_->setFont(customBody());
    colorfulTitleLabel_->setText(platform::NSLocalizedString("Colorful"));
    customColorTitleLabel_->setText(platform::NSLocalizedString("Custom color"));
    setTitle(platform::NSLocalizedString("Tint color"));
}

void SettingColorThemeViewController::refreshColorCell() {
    // Dimmed and not selectable exactly while the colourful mode is on.
    CUSTOM_GUI::setDisable(colorCell_, isColorfulModeActivated());
}

void SettingColorThemeViewController::refreshColorImage() {
    // The colourful theme is not one colour that a swatch could show, so light grey stands in for
    // it. Otherwise the swatch has the stored colour.
    setImageView(colorCell_->imageView(),
                 isColorfulModeActivated() ? util::kColorThemeLightGray : storedTheme());
}

void SettingColorThemeViewController::setImageView(const std::shared_ptr<platform::UIImageView>& imageView,
                                                   int32_t theme) {
    if (!imageView) return;
    imageView->setImage(Extras::imageWithTemplateName(kThemeSwatchImage, util::colorForColorTheme(theme)));
}

void SettingColorThemeViewController::initChangingController() {
    auto storyboard = platform::UIStoryboard::storyboardWithName(kColorThemeStoryboard);
    auto controller = storyboard ? storyboard->instantiateViewControllerWithIdentifier(kColorWaitingScene) : nullptr;
    // A missing storyboard, a missing scene and a scene of another type all give null here and
    // lead to the same fallback.
    colorChangeController_ = std::dynamic_pointer_cast<ColorChangeWaitingViewController>(controller);
    // Without the storyboard the screen still works: it makes its own cover.
    if (!colorChangeController_) colorChangeController_ = std::make_shared<ColorChangeWaitingViewController>();
    colorChangeController_->setModalPresentationStyle(platform::UIModalPresentationStyle::FullScreen);
    colorChangeController_->setModalTransitionStyle(platform::UIModalTransitionStyle::CrossDissolve);
}

void SettingColorThemeViewController::openColorPicker() {
    auto picker = std::make_shared<ColorPickerViewController>();
    picker->delegate = std::static_pointer_cast<ColorPickerViewControllerDelegate>(
        sharedAs<SettingColorThemeViewController>());
    // The picker starts on the theme in use. It is reached only with the colourful mode off, so
    // this is a single colour theme.
    picker->selectedColor = storedTheme();
    // Without a navigation controller nothing is shown and the new picker is released on return.
    if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

void SettingColorThemeViewController::applyColorChange(int32_t theme) {
    // Stored first, so that code reading the key during the steps below, such as an observer of
    // the notification, finds the new theme.
    storeTheme(theme);
    AppearanceManager::sharedInstance()->setDefaultParameter();
    // A controller that is already presented must not be presented again, which could happen when
    // two changes follow each other quickly. The theme is still applied in that case; only the
    // second cover is left out.
    if (colorChangeController_ && !colorChangeController_->presentingViewController()) {
        // The navigation controller presents the cover when there is one; a screen used alone
        // presents it itself.
        auto presenter = navigationController() ? std::static_pointer_cast<platform::UIViewController>(navigationController())
                                                : sharedAs<platform::UIViewController>();
        presenter->presentViewController(colorChangeController_, true);
    }
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kUpdateTintColorNotification);
}

void SettingColorThemeViewController::colorfulSwitchValueChanged(platform::UISwitch& sender) {
    if (sender.isOn()) {
        // The change comes before the refreshes because they take the mode from the store. In the
        // other order they would draw the former state.
        applyColorChange(util::kColorThemeColorful);
        refreshColorImage();
        refreshColorCell();
    } else {
        // Off always means blue, not the theme used before the colourful mode.
        applyColorChange(util::kColorThemeBlue);
        refreshColorImage();
        refreshColorCell();
        tableView()->reloadData();
    }
}

long SettingColorThemeViewController::numberOfSectionsInTableView(platform::UITableView&) { return 2; }

long SettingColorThemeViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) { return 1; }

std::shared_ptr<platform::UITableViewCell> SettingColorThemeViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    // Section 0 gets the switch and anything else the colour row. Both cells exist only once
    // viewDidLoad has run.
    return indexPath.section == kColorfulSection ? colorfulCell_ : colorCell_;
}

void SettingColorThemeViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                       const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The mode is tested here as well as in the look of the row, so a tap on the dimmed row opens
    // nothing.
    if (indexPath.section == kCustomColorSection && !isColorfulModeActivated()) openColorPicker();
}

void SettingColorThemeViewController::colorPickerDidSelectColor(ColorPickerViewController& picker, int32_t theme) {
    // The picker's own selection is moved along with the stored theme so that the two agree while
    // it stays open.
    picker.selectedColor = theme;
    applyColorChange(theme);
    // Only the swatch is redrawn; the colour row was already enabled, or the picker could not have
    // been opened.
    refreshColorImage();
}

}  // namespace kestrin
