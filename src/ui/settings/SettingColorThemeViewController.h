#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/UITableViewController.h"
#include "ui/settings/ColorPickerViewControllerDelegate.h"

namespace platform {
class UIImageView;
class UILabel;
class UISwitch;
class UITableViewCell;
}  // namespace platform

namespace kestrin {

class ColorChangeWaitingViewController;

// The storyboard of the tint-colour screen and its scenes.
inline constexpr const char* kColorThemeStoryboard = "ColorTheme";
inline constexpr const char* kColorThemeScene = "ColorTheme";
inline constexpr const char* kColorWaitingScene = "ColorWaintingView";

// The "Tint color" screen: a colourful switch, and a custom-colour row
// (disabled while colourful mode is on) that opens the theme picker. Each
// change stores the theme, re-applies the appearance, shows the waiting
// cover and posts "updateTintColor". Main thread.
class SettingColorThemeViewController : public platform::UITableViewController,
                                        public ColorPickerViewControllerDelegate {
public:
    // Registers the two scenes of the "ColorTheme" storyboard.
    static void registerStoryboard();

    SettingColorThemeViewController();

    bool isColorfulModeActivated() const;
    void refreshColorCell();
    void refreshColorImage();
    void setImageView(const std::shared_ptr<platform::UIImageView>& imageView, int32_t theme);
    void initChangingController();
    void openColorPicker();
    // Stores the theme, re-applies the appearance, presents the waiting
    // cover and posts "updateTintColor".
    void applyColorChange(int32_t theme);
    void colorfulSwitchValueChanged(platform::UISwitch& sender);

    std::shared_ptr<platform::UISwitch> colorfulSwitch() const { return colorfulSwitch_; }
    std::shared_ptr<platform::UITableViewCell> colorCell() const { return colorCell_; }
    std::shared_ptr<ColorChangeWaitingViewController> colorChangeController() const { return colorChangeController_; }

    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    void colorPickerDidSelectColor(ColorPickerViewController& picker, int32_t theme) override;

private:
    std::shared_ptr<platform::UITableViewCell> colorfulCell_;
    std::shared_ptr<platform::UITableViewCell> colorCell_;
    std::shared_ptr<platform::UISwitch> colorfulSwitch_;
    std::shared_ptr<platform::UILabel> colorfulTitleLabel_;
    std::shared_ptr<platform::UILabel> customColorTitleLabel_;
    std::shared_ptr<ColorChangeWaitingViewController> colorChangeController_;
};

}  // namespace kestrin
