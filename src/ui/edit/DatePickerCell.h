#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIPickerViewDataSource.h"
#include "platform/uikit/UIPickerViewDelegate.h"
#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

class DatePickerCellDelegate;

// The inline picker row that an editor opens under a date, time or expiry
// field: a date picker (date or time mode), or two wheels of month and year.
// Every pick goes to the delegate as a date; a month-year pick is the first
// of that month at 00:00, local time. Main thread only.
class DatePickerCell : public platform::UITableViewCell,
                       public platform::UIPickerViewDataSource,
                       public platform::UIPickerViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "datePickerCell";
    // The height of the row.
    static constexpr double kHeight = 216;
    // What the wheels are called for assistive use (they have no caption).
    static constexpr const char* kDateWheelLabel = "Date";
    static constexpr const char* kMonthYearWheelsLabel = "Month and year";

    // A cell with both pickers built and the wheels filled (use this, not the constructor).
    static std::shared_ptr<DatePickerCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    explicit DatePickerCell(const std::string& reuseIdentifier);

    // The date picker (owned by the content view) and the month-year wheels.
    std::shared_ptr<platform::UIDatePicker> picker() const { return picker_.lock(); }
    const std::shared_ptr<platform::UIPickerView>& monthPicker() const { return monthPicker_; }
    // The wheels' texts: months "01".."12", then the years around the current one.
    const std::vector<std::vector<std::string>>& pickerViewArray() const { return pickerViewArray_; }

    bool isMonthYearOnly() const { return isMonthYearOnly_; }
    // True shows the month-year wheels and hides the date picker; false the other way round.
    void setIsMonthYearOnly(bool monthYearOnly);
    void setDatePickerMode(platform::UIDatePickerMode mode);
    // Shows the date (now when none) in both pickers, without telling the
    // delegate. A year outside the wheel selects the current year.
    void setDate(const std::optional<platform::Date>& date);

    std::shared_ptr<DatePickerCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DatePickerCellDelegate>& delegate) { delegate_ = delegate; }

    // Builds the year list from today and reloads the wheels.
    void awakeFromNib() override;
    void layoutSubviews() override;

    long numberOfComponentsInPickerView(platform::UIPickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(platform::UIPickerView& pickerView, long component) override;
    std::optional<std::string> pickerViewTitleForRowForComponent(platform::UIPickerView& pickerView, long row,
                                                                 long component) override;
    void pickerViewDidSelectRowInComponent(platform::UIPickerView& pickerView, long row, long component) override;

private:
    void buildPickers();
    void datePickerChanged();

    std::weak_ptr<platform::UIDatePicker> picker_;
    std::shared_ptr<platform::UIPickerView> monthPicker_;
    std::vector<std::vector<std::string>> pickerViewArray_;
    bool isMonthYearOnly_ = false;
    std::weak_ptr<DatePickerCellDelegate> delegate_;
};

}  // namespace kestrin
