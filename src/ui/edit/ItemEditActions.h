#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/UltimImagePickerDelegate.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIPopoverPresentationControllerDelegate.h"
#include "ui/edit/BackgroundSelectorDelegate.h"
#include "ui/edit/CategoryPickerTableViewControllerDelegate.h"
#include "ui/edit/ItemEditRow.h"
#include "ui/edit/ItemNewFieldChoiceTableViewControllerDelegate.h"

namespace platform {
class UIImage;
class UIPopoverPresentationController;
class UIView;
class UIViewController;
}  // namespace platform

namespace kestrin {

class FieldInteractionController;
class ItemEditTableViewController;

// The item editor's secondary work, beside its rows: the action rows (the
// icon row's title, "Edit Background" committed at once for an existing
// item, "Delete the item" after a confirmation), the choice of a new item's
// category, "Add field" with the field choice and the creation of a field of
// the user's own, and the password generator popover of a password row. It
// changes the editor's rows and table; the item model is written only for a
// background of an existing item (everything else waits for the editor's
// save). Main thread only.
class ItemEditActions : public ItemNewFieldChoiceTableViewControllerDelegate,
                        public BackgroundSelectorDelegate,
                        public CategoryPickerTableViewControllerDelegate,
                        public platform::UIPopoverPresentationControllerDelegate,
                        public UltimImagePickerDelegate,
                        public std::enable_shared_from_this<ItemEditActions> {
public:
    static constexpr const char* kDeleteCurrentItemNotification = "deleteCurrentItem";
    static constexpr double kGeneratorWidth = 320;
    static constexpr double kGeneratorHeight = 226;
    static constexpr double kBackgroundSelectorWidth = 450;
    static constexpr double kBackgroundSelectorHeight = 600;

    explicit ItemEditActions(std::weak_ptr<ItemEditTableViewController> editor) : editor_(std::move(editor)) {}

    // Gives the icon row its title ("Edit icon" when the item has an icon, else "Add icon").
    void titleActionRows(bool hasIcon);
    // A tap on a row this class handles (category, "Add field", action rows); NO for any other row.
    bool didSelectRowAtIndexPath(const ItemEditRow& row, const platform::NSIndexPath& path);

    // ---- Fields ----
    // Ends editing and pushes the field choice with the fields still available.
    void showFieldChoice();
    std::vector<std::string> availableSecondaryFields() const;
    // Inserts the row of a template or item field before the first added row
    // of a greater tag; removes "Add field" when nothing more is available.
    void insertNewFieldIC(FieldInteractionController& field);
    void itemNewFieldChoiceControllerDidSelectFieldName(const std::string& fieldName) override;
    bool doesAFieldAlreadyExistsForName(const std::string& name) override;
    void createNewItemFieldTableViewControllerDidCreateFieldWithName(CreateNewItemFieldTableViewController&,
                                                                     const std::string& name,
                                                                     const std::string& type) override;

    // ---- Action rows ----
    // Asks "Do you want to delete this item?"; "Delete" posts "deleteCurrentItem".
    void deleteButtonPressed();
    void promptBackgroundSelectorForCellAtIndexPath(const platform::NSIndexPath& path);
    void BackgroundSelectorImageFile(BackgroundSelector& selector, const std::string& fileName) override;
    void BackgroundSelectorReset(BackgroundSelector& selector) override;
    void BackgroundSelectorDismiss(BackgroundSelector& selector) override;

    // ---- Picture of the item ----
    // The picture picker (no icons, suggestions for the title, "No image") as a form sheet.
    void showPicturePicker();
    void ultimateImagePickerSelectedImage(platform::UIViewController& picker,
                                          const std::shared_ptr<platform::UIImage>& image,
                                          const std::shared_ptr<platform::UIViewController>&) override;

    // ---- Icon ----
    // A picture picked for the item's icon: kept under a fresh UUID name, so
    // that the save stores it as a new icon.
    void imagePickerSelectedImage(const std::shared_ptr<platform::UIImage>& image);
    // The icon to store at the save with the name it was picked under; none
    // (the picker's clear row) keeps the item's icon.
    void googleImageSaveDataImageAtURL(const std::shared_ptr<platform::UIImage>& image, const std::string& url);

    // ---- Category of a new item ----
    void chooseCategoryButtonPressed();
    void categoryPickerControllerDidSelectCategory(
        CategoryPickerTableViewController& picker, const std::shared_ptr<CategoryInteractionController>& category) override;
    void categoryPickerControllerDidSelectCategories(CategoryPickerTableViewController&,
                                                     const std::vector<std::string>&) override {}

    // ---- Password generator ----
    // The generator in a navigation controller, as a 320 x 226 popover with its
    // arrow to the right, pointing at the button; it stays a popover on a phone.
    void showPasswordOptionsWithControllerFromButton(const std::shared_ptr<platform::UIViewController>& controller,
                                                     const std::shared_ptr<platform::UIView>& button);
    void hidePasswordOptions();
    void releasePasswordGeneratorController();
    const std::shared_ptr<platform::UIPopoverPresentationController>& popoverPresentationController() const {
        return popover_;
    }
    platform::UIModalPresentationStyle adaptivePresentationStyleForPresentationController(
        platform::UIPresentationController&, const platform::UITraitCollection&) override {
        return platform::UIModalPresentationStyle::None;
    }

private:
    std::vector<std::string> storedCustomFieldNames() const;
    // Pops the navigation stack back to the editor.
    void popToEditor();

    std::weak_ptr<ItemEditTableViewController> editor_;
    std::shared_ptr<platform::UIPopoverPresentationController> popover_;
};

}  // namespace kestrin
