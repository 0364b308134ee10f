#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UITextViewDelegate.h"
#include "ui/edit/DatePickerCellDelegate.h"
#include "ui/edit/EditTableViewCellDelegate.h"
#include "ui/edit/ItemEditRowModel.h"

namespace platform {
class NotificationObserver;
class UIImage;
class UIImageView;
class UINavigationController;
class UITextField;
}  // namespace platform

namespace kestrin {

class ItemEditIconHeader;

class CategoryInteractionController;
class ItemEditActions;
class ItemInterationController;

// The item editor: the title and fields of an item (or of a new item filled
// in from a template) as a table of rows edited in place. The editor keeps
// its own rows and writes to the item model only on Done (ItemEditSave);
// Cancel writes nothing. Four ways in, all from "ItemStoryboard": an item
// from its detail ("editItemNavController", itemIC set), a new item from a
// template ("editItemNavController", templaceIC and creationContext), the
// quick web login ("ItemEditTableViewController", isSwiftMode) and a card
// scan ("ItemEditTableViewController", the scan images). Main thread only.
class ItemEditTableViewController : public platform::UITableViewController,
                                    public platform::UITextFieldDelegate,
                                    public platform::UITextViewDelegate,
                                    public EditTableViewCellDelegate,
                                    public DatePickerCellDelegate {
public:
    static constexpr const char* kNavigationIdentifier = "editItemNavController";
    static constexpr const char* kStoryboardIdentifier = "ItemEditTableViewController";
    static constexpr const char* kDatePickerCellIdentifier = "datePickerCell";
    static constexpr const char* kActionCellIdentifier = "actionCell";
    static constexpr double kEstimatedRowHeight = 44;
    static constexpr double kFieldRowHeight = 62;
    static constexpr double kDatePickerRowHeight = 216;

    // What the creation flow hands down: the category where creation began
    // and the controller handed on to the detail of the new item.
    struct CreationContext {
        std::shared_ptr<CategoryInteractionController> catIC;
        std::weak_ptr<platform::UIViewController> customPresentingController;
    };

    // Registers the two scenes of "ItemStoryboard" that show the editor.
    static void registerStoryboard();
    // A new editor scene from "ItemStoryboard"; null when it is not registered.
    static std::shared_ptr<ItemEditTableViewController> instantiateFromStoryboard();

    // The detail's "Edit": the editor of the item pushed, animated, on the
    // presenting controller's navigation stack. Null (nothing shown) without
    // an item or a navigation controller.
    static std::shared_ptr<ItemEditTableViewController> openEditorForItem(
        const std::shared_ptr<ItemInterationController>& itemIC,
        const std::shared_ptr<CategoryInteractionController>& presentingCatIC,
        const std::shared_ptr<platform::UIViewController>& presenter);

    // ---- Ways in ----
    void setItemIC(std::shared_ptr<ItemInterationController> item) { itemIC_ = std::move(item); }
    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }
    void setTemplaceIC(std::shared_ptr<ItemInterationController> templateIC) { templaceIC_ = std::move(templateIC); }
    const std::shared_ptr<ItemInterationController>& templaceIC() const { return templaceIC_; }
    void setIsSwiftMode(bool quick) { isSwiftMode_ = quick; }
    bool isSwiftMode() const { return isSwiftMode_; }
    void setScanFrontSide(std::shared_ptr<platform::UIImage> image) { scanFrontSide_ = std::move(image); }
    void setScanBackSide(std::shared_ptr<platform::UIImage> image) { scanBackSide_ = std::move(image); }
    void setCreationContext(CreationContext context) { creationContext_ = std::move(context); }
    const CreationContext& creationContext() const { return creationContext_; }
    void setCurrentlyPresentingCatIc(std::shared_ptr<CategoryInteractionController> c) { presentingCatIC_ = std::move(c); }
    const std::shared_ptr<CategoryInteractionController>& selectedCatIC() const { return selectedCatIC_; }
    void setSelectedCatIC(std::shared_ptr<CategoryInteractionController> c) { selectedCatIC_ = std::move(c); }
    bool canProposeCategoryChoice() const { return canProposeCategoryChoice_; }
    void setBackgroundNameForCreation(std::optional<std::string> name) { backgroundNameForCreation_ = std::move(name); }
    bool isCreationMode() const { return templaceIC_ != nullptr; }

    // ---- Row model ----
    const ItemEditRowModel& rowModel() const { return model_; }
    const std::string& mainTitle() const { return model_.mainTitle(); }
    // The icon a web-site proposal chose, saved with the item; none until then.
    const std::shared_ptr<platform::UIImage>& newIcon() const { return newIcon_; }
    const platform::Value& xibStructure() const { return xibStructure_; }
    const std::optional<platform::NSIndexPath>& currentEditingDatePickerIndex() const { return datePickerIndex_; }
    // The placeholder a field row shows.
    std::string placeholderForFieldName(const std::string& fieldName) const;
    // The title of a web address: its root domain's first label, capitalised;
    // the whole text when that label is shorter than 2 characters; "" for "".
    static std::string titleFromURL(const std::string& text);
    // The text a value shows as for its field type (dates in display form).
    static std::string adaptedDisplayValue(const std::string& text, const std::string& type);

    // ---- Operations of the cells and pickers ----
    void updateAllCardDataFromView() override;
    bool textFieldShouldReturnFromCell(platform::UITextField& textField) override;
    void updateItemTitleFromTemplateTitle(const std::string& title) override;
    void updateIconWithImageName(const std::string& name) override;
    // Stores a picked date in the field above the open picker.
    void datePickerCellDidChangedToDate(const platform::Date& date);
    void datePickerCellDidChangedToDate(DatePickerCell&, const platform::Date& date) override {
        datePickerCellDidChangedToDate(date);
    }
    // Opens the inline picker below a date field row, or closes it when it is open there.
    void toggleDatePickerBelow(const platform::NSIndexPath& dateFieldPath);

    // ---- Actions, added fields and the generator popover (ItemEditActions) ----
    const std::shared_ptr<ItemEditActions>& actions() const { return actions_; }
    ItemEditRowModel& mutableRowModel() { return model_; }
    // The row that takes the keyboard when the editor shows again.
    void setLastAddedIndexPath(platform::NSIndexPath path) { lastAddedIndexPath_ = path; }
    // An icon picked for the item and the name it was picked under; stored by the save.
    // None (the picker's "No image") takes the icon off the header.
    void setNewIcon(std::shared_ptr<platform::UIImage> image, std::optional<std::string> url) {
        iconCleared_ = image == nullptr;
        newIcon_ = std::move(image);
        newIconURL_ = std::move(url);
        refreshIconButton();
    }
    // The header shows the icon picked here, else the item's (or template's)
    // own, and goes away without one.
    void refreshIconButton();
    const std::shared_ptr<ItemEditIconHeader>& iconHeader() const { return iconHeader_; }
    void showPasswordOptionsWithControllerFromButton(const std::shared_ptr<platform::UIViewController>& controller,
                                                     const std::shared_ptr<platform::UIView>& button) override;
    void hidePasswordOptions() override;
    void releasePasswordGeneratorController() override;

    // ---- Done and Cancel ----
    // Saves and leaves: a new item's detail is pushed above the editor, an
    // edited item's detail comes back. Refused (message shown, the editor
    // stays) when nothing could be saved, as without the item's data key.
    void doneButtonPressed();
    void cancelButtonPressed();
    // The save alone; answers whether it succeeded (error filled otherwise).
    bool saveItem(platform::Error* error = nullptr);
    void openItemInReadMode();

    // ---- UIKit ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    bool textFieldShouldReturn(platform::UITextField& textField) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::UITextField& textField,
                                                                 platform::NSRange range,
                                                                 const std::string& replacement) override;
    void textViewDidChange(platform::UITextView& textView) override;

private:
    void loadData();
    void installBarButtons();
    void configureFieldCell(const std::shared_ptr<class EditTableViewCell>& cell, const ItemEditRow& row);
    std::shared_ptr<platform::UITableViewCell> dequeue(const std::string& identifier,
                                                       const platform::NSIndexPath& path);
    // The text a visible cell gives for its value, none when not shown.
    std::optional<std::string> visibleText(const platform::NSIndexPath& path);
    void readBackList(ItemEditRowModel::List list, bool urlSetsTitle);
    std::optional<platform::NSIndexPath> indexPathOfTextInput(const platform::UIView& input);
    void goToNextTextFieldFromIndexPath(const platform::NSIndexPath& path);
    bool focusValueAt(const platform::NSIndexPath& path);
    void dismissForLock();
    // The navigation bar opaque while the editor shows, as it was after.
    void holdOpaqueBar();
    void releaseOpaqueBar();
    std::shared_ptr<class EditTableViewCell> cellHoldingTextField(const platform::UITextField& textField);

    std::shared_ptr<ItemInterationController> itemIC_;
    std::shared_ptr<ItemInterationController> templaceIC_;
    bool isSwiftMode_ = false;
    std::shared_ptr<platform::UIImage> scanFrontSide_, scanBackSide_;
    CreationContext creationContext_;
    std::shared_ptr<CategoryInteractionController> presentingCatIC_;
    std::shared_ptr<CategoryInteractionController> selectedCatIC_;
    bool canProposeCategoryChoice_ = false;
    std::optional<std::string> backgroundNameForCreation_;
    std::shared_ptr<platform::UIImage> newIcon_;
    bool iconCleared_ = false;
    std::shared_ptr<ItemEditIconHeader> iconHeader_;
    std::optional<std::string> newIconURL_;
    ItemEditRowModel model_;
    platform::Value xibStructure_;
    std::optional<platform::NSIndexPath> datePickerIndex_;
    std::optional<platform::NSIndexPath> lastAddedIndexPath_;
    bool canSetTitleAsFirstResponder_ = false;
    std::shared_ptr<platform::UIImageView> backgroundImageView_;
    std::shared_ptr<platform::NotificationObserver> lockObserver_;
    std::shared_ptr<ItemEditActions> actions_;
    std::weak_ptr<platform::UINavigationController> barNavigation_;
    std::optional<bool> barWasTranslucent_;
};

}  // namespace kestrin
