#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIPickerViewDataSource.h"
#include "platform/uikit/UIPickerViewDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace kestrin {

class ValuePickerControllerDelegate;

// A small screen with one wheel of texts (a keyboard type, for instance). Each
// pick goes to the delegate; the screen never closes itself. Portrait only.
// Main thread only.
class ValuePickerController : public platform::UIViewController,
                              public platform::UIPickerViewDataSource,
                              public platform::UIPickerViewDelegate {
public:
    static constexpr double kRowHeight = 40;

    static std::shared_ptr<ValuePickerController> initWitValueArray(std::vector<std::string> values);
    explicit ValuePickerController(std::vector<std::string> values);

    const std::vector<std::string>& valueArray() const { return valueArray_; }
    // The value to show selected first.
    std::string currentValue;
    // Selects the row of the first value equal to currentValue, without
    // animation; a value that is not offered leaves the selection alone.
    void preselectValue();

    const std::shared_ptr<platform::UIPickerView>& myPickerView() const { return myPickerView_; }
    std::shared_ptr<ValuePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ValuePickerControllerDelegate>& delegate) { delegate_ = delegate; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    long numberOfComponentsInPickerView(platform::UIPickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(platform::UIPickerView& pickerView, long component) override;
    std::optional<std::string> pickerViewTitleForRowForComponent(platform::UIPickerView& pickerView, long row,
                                                                 long component) override;
    void pickerViewDidSelectRowInComponent(platform::UIPickerView& pickerView, long row, long component) override;
    double pickerViewWidthForComponent(platform::UIPickerView& pickerView, long component) override;
    double pickerViewRowHeightForComponent(platform::UIPickerView& pickerView, long component) override;

private:
    std::vector<std::string> valueArray_;
    std::shared_ptr<platform::UIPickerView> myPickerView_;
    std::weak_ptr<ValuePickerControllerDelegate> delegate_;
};

}  // namespace kestrin
