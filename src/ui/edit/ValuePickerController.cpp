/*
 * Offers a list of strings on a one-component wheel and reports picks to a weakly held delegate.
 * Loading the view creates the wheel and makes the controller its data source and delegate, so
 * counts, titles and sizes are all answered from here. Rows are indexes into valueArray_:
 * preselectValue turns currentValue into a row, and a pick turns the selected row back into its
 * text. currentValue has to be set before preselectValue is called, and a pick does not update it.
 */
#include "ui/edit/ValuePickerController.h"
#include "ui/edit/PickerWheelView.h"

#include <algorithm>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "ui/edit/ValuePickerControllerDelegate.h"

namespace kestrin {

// Creates the controller under shared ownership, which viewDidLoad relies on when it hands the
// controller to the wheel through sharedAs.
std::shared_ptr<ValuePickerController> ValuePickerController::initWitValueArray(std::vector<std::string> values) {
    return std::make_shared<ValuePickerController>(std::move(values));
}

ValuePickerController::ValuePickerController(std::vector<std::string> values) : valueArray_(std::move(values)) {}

void ValuePickerController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    DDLogDebug("number of values {}", valueArray_.size());
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    myPickerView_ = std::make_shared<PickerWheelView>(view()->bounds());
    myPickerView_->setDataSource(sharedAs<platform::UIPickerViewDataSource>());
    myPickerView_->setDelegate(sharedAs<platform::UIPickerViewDelegate>());
    view()->addSubview(myPickerView_);
}

void ValuePickerController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    // The wheel is created with the bounds known at load time; each layout pass fits it to the
    // current ones.
    if (myPickerView_) myPickerView_->setFrame(view()->bounds());
}

platform::UIInterfaceOrientationMask ValuePickerController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

void ValuePickerController::preselectValue() {
    platform::assertMainQueue();
    view();  // the wheel exists once the view is loaded
    const auto found = std::find(valueArray_.begin(), valueArray_.end(), currentValue);
    if (found == valueArray_.end() || !myPickerView_) return;
    // The distance from the start is the row: for the values "a", "b", "b" and currentValue "b" it
    // is 1.
    myPickerView_->selectRow(found - valueArray_.begin(), 0, false);
}

long ValuePickerController::numberOfComponentsInPickerView(platform::UIPickerView&) {
    DDLogDebug("number of components {}", 1);
    return 1;
}

long ValuePickerController::pickerViewNumberOfRowsInComponent(platform::UIPickerView&, long component) {
    DDLogDebug("number of rows in component {}", component);
    return component == 0 ? static_cast<long>(valueArray_.size()) : 0;
}

std::optional<std::string> ValuePickerController::pickerViewTitleForRowForComponent(platform::UIPickerView&, long row,
                                                                                   long component) {
    // The range is checked while row is still signed; a negative row cast to size_t would become a
    // huge index.
    if (component != 0 || row < 0 || row >= static_cast<long>(valueArray_.size())) return std::nullopt;
    DDLogDebug("value {}", valueArray_[static_cast<size_t>(row)]);
    return valueArray_[static_cast<size_t>(row)];
}

void ValuePickerController::pickerViewDidSelectRowInComponent(platform::UIPickerView& pickerView, long, long) {
    platform::assertMainQueue();
    // One wheel: the joined selection is the picked value itself.
    const long row = pickerView.selectedRowInComponent(0);
    // A wheel without a selection reports -1, and an empty list has no valid row; in both cases
    // the delegate hears nothing.
    if (row < 0 || row >= static_cast<long>(valueArray_.size())) return;
    // The locked pointer keeps the delegate alive for the length of the call.
    if (auto d = delegate()) d->valueChangedTo(*this, valueArray_[static_cast<size_t>(row)]);
}

double ValuePickerController::pickerViewWidthForComponent(platform::UIPickerView&, long) {
    return view()->bounds().size.width;
}

double ValuePickerController::pickerViewRowHeightForComponent(platform::UIPickerView&, long) { return kRowHeight; }

}  // namespace kestrin
