#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIPickerViewDataSource.h"
#include "platform/uikit/UIPickerViewDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace kestrin {

class DatePickerControllerDelegate;

// A stand-alone picker screen for a "Date", "Time" or "MonthYear" value, which
// it takes and reports as display texts: the locale's short date, its short
// time, or "MM/yyyy". Month and year turn on endless wheels (each column
// repeated 1000 times, the selection kept in the middle). The screen never
// closes itself. Portrait only. Main thread only.
class DatePickerController : public platform::UIViewController,
                             public platform::UIPickerViewDataSource,
                             public platform::UIPickerViewDelegate {
public:
    static constexpr long kWheelRepeats = 1000;
    static constexpr double kColumnWidth = 150;
    static constexpr double kRowHeight = 40;
    // Month m (1..12) sits on row m + 5987 (5988 is 499 turns of 12 months);
    // year y on row y + 99900 - the current year (99800 is 499 turns of 200
    // years, and the current year is 100th in the list).
    static constexpr long kMonthRowOffset = 5987;
    static constexpr long kYearRowOffset = 99900;

    // `pickerType` is "Date", "Time" or "MonthYear"; `currentValue` the text to show first.
    DatePickerController(std::string pickerType, std::string currentValue);

    const std::string& pickerType() const { return pickerType_; }
    std::string currentValue;

    const std::shared_ptr<platform::UIDatePicker>& datePicker() const { return datePicker_; }
    const std::shared_ptr<platform::UIPickerView>& myPickerView() const { return myPickerView_; }
    // Months and years for "MonthYear"; empty for the other kinds.
    const std::vector<std::vector<std::string>>& pickerViewArray() const { return pickerViewArray_; }

    std::shared_ptr<DatePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DatePickerControllerDelegate>& delegate) { delegate_ = delegate; }

    // True shows the date picker and hides the wheels; false the other way round.
    void setLayoutDatePicker(bool showsDatePicker);
    // Shows currentValue. A date or time that does not read shows now; a
    // month-year text without a month 1..12 or a year of the wheel shows the
    // current month or year in its place.
    void preselectValue();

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
    void dateChanged();
    bool isMonthYear() const;

    std::string pickerType_;
    std::shared_ptr<platform::UIDatePicker> datePicker_;
    std::shared_ptr<platform::UIPickerView> myPickerView_;
    std::vector<std::vector<std::string>> pickerViewArray_;
    std::weak_ptr<DatePickerControllerDelegate> delegate_;
};

}  // namespace kestrin
