#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/edit/TemplateStructure.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIPickerViewDataSource.h"
#include "platform/uikit/UIPickerViewDelegate.h"
#include "platform/uikit/UIPopoverController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "ui/edit/ValuePickerControllerDelegate.h"

namespace kestrin {

class EditDefaultFieldControllerDelegate;
class ITEM_FIELD;
class ValuePickerController;

// The editor of one field definition of a template: name, type, order, mask,
// possible values, keyboard type and the main-information options. Save
// hands the values to the delegate, which applies them and closes the editor;
// the editor writes nothing itself. Main thread only.
class EditDefaultFieldController : public platform::UIViewController,
                                   public platform::UIPickerViewDataSource,
                                   public platform::UIPickerViewDelegate,
                                   public ValuePickerControllerDelegate {
public:
    // The field types offered, in this order.
    static const std::vector<std::string>& possibleFieldType();
    // The keyboard types offered, in this order.
    static const std::vector<std::string>& possibleKeyboardTypes();

    // `field` is null for a new field.
    explicit EditDefaultFieldController(std::shared_ptr<ITEM_FIELD> field);

    const std::shared_ptr<ITEM_FIELD>& field() const { return field_; }
    const std::string& selectedType() const { return selectedType_; }
    std::shared_ptr<EditDefaultFieldControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<EditDefaultFieldControllerDelegate>& delegate) { delegate_ = delegate; }

    // The controls (made when the view loads).
    std::shared_ptr<platform::UITextField> fieldTitle, fieldOrder, fieldMasking, fieldVals, keyboardType,
        mainInfoOrder;
    std::shared_ptr<platform::UISwitch> isMainInfo, mainInfoNeedLabel, mainInfoActionCopy, mainInfoActionShow,
        mainInfoActionOpenURL;
    std::shared_ptr<platform::UIView> mainInfoContainer;
    std::shared_ptr<platform::UIPickerView> typePicker;
    // The keyboard-type chooser while it is shown.
    std::shared_ptr<platform::UIPopoverController> popover;
    std::shared_ptr<ValuePickerController> valuePickerController;

    // The values of the controls as a field definition (a number that does not read is 0).
    TemplateStructure::FieldDefinition definition() const;

    void loadDataIntoGUI();
    void mainInfoChanged();
    // Shows the keyboard types in a popover anchored on the tapped control.
    void keyboardTypeTouched(const std::shared_ptr<platform::UIView>& sender);
    void saveTouched();
    void valueChangedTo(ValuePickerController& picker, const std::string& value) override;

    void loadView() override;
    void viewDidLoad() override;
    // The form lies below the navigation bar.
    void viewDidLayoutSubviews() override;

    long numberOfComponentsInPickerView(platform::UIPickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(platform::UIPickerView& pickerView, long component) override;
    std::optional<std::string> pickerViewTitleForRowForComponent(platform::UIPickerView& pickerView, long row,
                                                                 long component) override;
    void pickerViewDidSelectRowInComponent(platform::UIPickerView& pickerView, long row, long component) override;

private:
    void buildForm();

    std::shared_ptr<ITEM_FIELD> field_;
    std::string selectedType_;
    // The offered types, and the field's own type after them when it is none of them.
    std::vector<std::string> types_;
    std::weak_ptr<EditDefaultFieldControllerDelegate> delegate_;
    std::shared_ptr<platform::UIScrollView> scrollView_;
    std::shared_ptr<platform::UIButton> keyboardTypeButton_;
};

}  // namespace kestrin
