#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/CategoryEditSave.h"
#include "media/UltimImagePickerDelegate.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/auth/CategoryAuthenticationViewControllerDelegate.h"
#include "ui/browse/CategoryEditorScene.h"
#include "ui/category/ContextPickerControllerDelegate.h"
#include "ui/edit/IconSelectorDelegate.h"

namespace platform {
class UIButton;
class UIImage;
class UIImageView;
class UISwitch;
class UITextField;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;
class ContextObject;
class CreateCategoryViewControllerDelegate;
class IconSelector;

// The category editor ("CreateCategoryViewController" of the storyboard
// "KestrinMainStoryboard"): title, description, icon (from the grid of the
// built-in category icons), background (from the grid of miniatures),
// protection by the category password and the store. A new category is made
// by Save; an existing one is written by Save, except its background and
// protection, which are saved at once. The protection asks the edited
// category's own password to be turned off, and a password set-up first when
// none exists to be turned on; a new category's switch needs neither. A save
// whose move to another store fails is reported and the category stays
// where it was. It never closes itself: the delegate does. Main thread only.
class CreateCategoryViewController : public platform::UITableViewController,
                                     public ContextPickerControllerDelegate,
                                     public IconSelectorDelegate,
                                     public UltimImagePickerDelegate,
                                     public CategoryAuthenticationViewControllerDelegate,
                                     public CategoryEditorScene {
public:
    static constexpr const char* kDefaultIconName = "IconCategory_Box.png";
    static constexpr const char* kDefaultBackgroundName = "Tarsell_BKN_Landscape_ItemsBg.jpg";
    static constexpr const char* kPatternPreview = "Landscape_ItemsBg_SM.";
    static constexpr const char* kCategoryProtectionChangedNotification = "CategoryProtectionChanged";
    static constexpr double kPreferredWidth = 320;
    static constexpr double kPreferredHeight = 400;
    static constexpr float kBackgroundButtonWidth = 106;
    static constexpr float kIconButtonWidth = 60;

    // Registers the scene with the main storyboard.
    static void registerStoryboard();
    // The full picture of a miniature: its name with every "_SM" removed.
    static std::string getFileForMiniature(const std::string& miniature);
    static std::string getPatternPreview() { return kPatternPreview; }
    // The web image search's first text for the title being typed: "<title>
    // icon", or "" while the title is empty or the placeholder name.
    std::string googleInitialSearchCriteria() const;
    // The miniatures offered: "jpg" or "png" resources (any case) whose name holds the pattern, sorted.
    static std::vector<std::string> backgroundMiniatures();

    // ---- Set by the opener before the view loads ----
    void setCreationMode(bool creation) { creationMode_ = creation; }
    bool creationMode() const { return creationMode_; }
    void setCatIC(std::shared_ptr<CategoryInteractionController> category) { catIC_ = std::move(category); }
    const std::shared_ptr<CategoryInteractionController>& catIC() const { return catIC_; }
    void setDelegate(const std::shared_ptr<CreateCategoryViewControllerDelegate>& d) { delegate_ = d; }
    // The category list's set-up: creation without a category, else editing
    // it; the editor is closed when done (CategoryEditorOpener).
    void prepareForCategory(const std::shared_ptr<CategoryInteractionController>& category) override;
    // Keeps an object alive as long as the editor (the opener's delegate adapter).
    void setDelegateOwner(std::shared_ptr<void> owner) { delegateOwner_ = std::move(owner); }

    // ---- State ----
    const std::optional<std::string>& iconName() const { return iconName_; }
    const std::shared_ptr<platform::UIImage>& iconImage() const { return iconImage_; }
    const std::string& backgroundName() const { return backgroundName_; }
    const std::shared_ptr<ContextObject>& selectedContext() const { return selectedContext_; }
    const std::shared_ptr<platform::UITextField>& categoryName() const { return categoryName_; }
    const std::shared_ptr<platform::UITextField>& categoryDescription() const { return categoryDescription_; }
    const std::shared_ptr<platform::UISwitch>& categoryDoubleProtectionSwitch() const { return protectionSwitch_; }
    const std::shared_ptr<platform::UIButton>& categoryIcon() const { return categoryIcon_; }
    // Whether the "Synchronization" row is shown (not while the decoy safe is open).
    bool showsSynchronizationRow() const;

    void setIconNameOrImage(std::optional<std::string> name, std::shared_ptr<platform::UIImage> image);
    void setBackgroundName(const std::string& name);

    // ---- Actions ----
    void saveButtonPressed();
    void cancelButtonPressed();
    void categoryIconPressed();
    void categoryBackgroundPressed();
    void categoryDoubleProtectionStatusChanged();
    void showContextPicker();
    // Writes the editor's values, moves and commits; the completion runs only after a save that succeeded.
    void saveWithCompletion(std::function<void(const std::shared_ptr<CategoryInteractionController>&)> completion);

    void ContextPickerControllerDidSelectContext(ContextPickerController& picker,
                                                 const std::shared_ptr<ContextObject>& context) override;
    void iconViewFinishedSelecting(IconSelector& selector) override;
    // The picture picker's choice: a built-in icon, or a picture shaped as a category icon.
    void ultimateImagePickerSelectedImage(platform::UIViewController& picker, const std::shared_ptr<platform::UIImage>& image,
                                          const std::shared_ptr<platform::UIViewController>&) override;
    void ultimateImagePickerSelectedIconName(platform::UIViewController& picker, const std::string& name) override;
    void userDidAuthenticateSuccessfully(CategoryAuthenticationViewController& screen,
                                         const std::string& password) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    long numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

private:
    // Closes the screen shown over the editor (the picture picker, the
    // password screen), never the editor itself.
    void dismissShownScreen();
    enum class PendingProtection { None, TurnOff, TurnOn };

    void loadData();
    void buildControls();
    void resignFields();
    CategoryEditSave::Values currentValues() const;
    bool isCategoryPasswordSetup() const;
    void askCategoryPassword(int mode, PendingProtection pending);
    // Saves at once in edit mode (background, protection), with the HUD.
    void saveNow(std::function<void()> afterSave);
    void reportSaveFailure(const platform::Error& error);

    bool creationMode_ = false;
    std::shared_ptr<CategoryInteractionController> catIC_;
    std::weak_ptr<CreateCategoryViewControllerDelegate> delegate_;
    std::shared_ptr<void> delegateOwner_;
    std::optional<std::string> iconName_;
    std::shared_ptr<platform::UIImage> iconImage_;
    std::string backgroundName_;
    std::shared_ptr<ContextObject> selectedContext_;
    PendingProtection pending_ = PendingProtection::None;
    std::string helpText_;

    std::shared_ptr<platform::UITextField> categoryName_, categoryDescription_;
    std::shared_ptr<platform::UIButton> categoryIcon_;
    std::shared_ptr<platform::UIImageView> categoryBackground_;
    std::shared_ptr<platform::UISwitch> protectionSwitch_;
    std::weak_ptr<IconSelector> iconSelector_, backgroundSelector_;
};

}  // namespace kestrin
