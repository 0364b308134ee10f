/*
 * Table cell for choosing a date, holding a full date wheel and a pair of month and year wheels in
 * the same place, one of them hidden. create() builds the cell, its wheels and then the month and
 * year columns. setDate positions both kinds of wheel whichever is showing, and a choice on either
 * one reaches the delegate as a date. The picker callbacks read their rows from pickerViewArray_,
 * which is filled in awakeFromNib.
 */
#include "ui/edit/DatePickerCell.h"
#include "ui/edit/DateWheelView.h"
#include "ui/edit/PickerWheelView.h"

#include "common/NSDate+Formatter.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "ui/edit/DatePickerCellDelegate.h"
#include "ui/edit/MonthYearColumns.h"

namespace kestrin {

// The wheels need shared pointers to the cell, which a constructor cannot provide, so they are
// built once make_shared has returned. awakeFromNib comes last because it reloads the month
// wheels, which must exist by then.
std::shared_ptr<DatePickerCell> DatePickerCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<DatePickerCell>(reuseIdentifier);
    cell->buildPickers();
    cell->awakeFromNib();
    return cell;
}

DatePickerCell::DatePickerCell(const std::string& reuseIdentifier)
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, reuseIdentifier) {
    setFrame({{0, 0}, {320, kHeight}});
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
}

void DatePickerCell::buildPickers() {
    auto content = contentView();
    auto datePicker = std::make_shared<DateWheelView>();
    datePicker->datePickerMode = platform::UIDatePickerMode::Date;
    // The wheel sits inside the cell and keeps this handler, so a strong pointer here would make
    // the cell keep itself alive.
    std::weak_ptr<DatePickerCell> weakSelf = sharedAs<DatePickerCell>();
    datePicker->addTarget(weakSelf, "dateChanged:", [weakSelf](platform::UIControl&) {
        if (auto self = weakSelf.lock()) self->datePickerChanged();
    }, platform::UIControlEventValueChanged);
    datePicker->setAccessibilityLabel(platform::NSLocalizedString(kDateWheelLabel));
    content->addSubview(datePicker);
    picker_ = datePicker;

    monthPicker_ = std::make_shared<PickerWheelView>();
    monthPicker_->setDataSource(sharedAs<platform::UIPickerViewDataSource>());
    monthPicker_->setDelegate(sharedAs<platform::UIPickerViewDelegate>());
    // The cell starts with the date wheel showing; setIsMonthYearOnly swaps the two.
    monthPicker_->setHidden(true);
    monthPicker_->setAccessibilityLabel(platform::NSLocalizedString(kMonthYearWheelsLabel));
    content->addSubview(monthPicker_);
}

void DatePickerCell::awakeFromNib() {
    platform::UITableViewCell::awakeFromNib();
    // The columns are computed once, around the current date, and not renewed when the cell is
    // used again.
    pickerViewArray_ = MonthYearColumns::columns(platform::Date::now());
    if (monthPicker_) monthPicker_->reloadAllComponents();
}

void DatePickerCell::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // Both wheels get the full area, hidden or not, so switching between them needs no new layout.
    if (auto datePicker = picker()) datePicker->setFrame(bounds);
    if (monthPicker_) monthPicker_->setFrame(bounds);
}

void DatePickerCell::setIsMonthYearOnly(bool monthYearOnly) {
    platform::assertMainQueue();
    isMonthYearOnly_ = monthYearOnly;
    if (auto datePicker = picker()) datePicker->setHidden(monthYearOnly);
    if (monthPicker_) monthPicker_->setHidden(!monthYearOnly);
}

void DatePickerCell::setDatePickerMode(platform::UIDatePickerMode mode) {
    if (auto datePicker = picker()) datePicker->datePickerMode = mode;
}

// No date means now.
void DatePickerCell::setDate(const std::optional<platform::Date>& date) {
    platform::assertMainQueue();
    const platform::Date now = platform::Date::now();
    const platform::Date shown = date.value_or(now);
    if (auto datePicker = picker()) datePicker->setDate(shown, false);
    if (!monthPicker_ || pickerViewArray_.size() < 2) return;
    // The year column is taken to start kYearsBefore years before the current one. If that were 10
    // and the current year 2027, the column would start at 2017, and March 2030 would select year
    // row 13 and month row 2.
    const long firstYear = MonthYearColumns::calendarYear(now) - MonthYearColumns::kYearsBefore;
    const long years = static_cast<long>(pickerViewArray_[1].size());
    long yearRow = MonthYearColumns::calendarYear(shown) - firstYear;
    // A year outside the column falls back to the current year's row, while the month still comes
    // from the given date.
    if (yearRow < 0 || yearRow >= years) yearRow = MonthYearColumns::kYearsBefore;
    monthPicker_->selectRow(MonthYearColumns::calendarMonth(shown) - 1, 0, false);
    monthPicker_->selectRow(yearRow, 1, false);
}

void DatePickerCell::datePickerChanged() {
    auto datePicker = picker();
    if (!datePicker) return;
    if (auto d = delegate()) d->datePickerCellDidChangedToDate(*this, datePicker->date());
}

long DatePickerCell::numberOfComponentsInPickerView(platform::UIPickerView&) {
    return static_cast<long>(pickerViewArray_.size());
}

long DatePickerCell::pickerViewNumberOfRowsInComponent(platform::UIPickerView&, long component) {
    // Checked while still signed, because a negative index cast to size_t would become a huge one.
    if (component < 0 || component >= static_cast<long>(pickerViewArray_.size())) return 0;
    return static_cast<long>(pickerViewArray_[static_cast<size_t>(component)].size());
}

std::optional<std::string> DatePickerCell::pickerViewTitleForRowForComponent(platform::UIPickerView&, long row,
                                                                            long component) {
    if (component < 0 || component >= static_cast<long>(pickerViewArray_.size())) return std::nullopt;
    const auto& column = pickerViewArray_[static_cast<size_t>(component)];
    if (row < 0 || row >= static_cast<long>(column.size())) return std::nullopt;
    return column[static_cast<size_t>(row)];
}

// The row and component passed in are ignored: they describe only the wheel that moved, and the
// date needs both, so the selection of each is read back.
void DatePickerCell::pickerViewDidSelectRowInComponent(platform::UIPickerView& pickerView, long, long) {
    platform::assertMainQueue();
    // "03/2027" reads as the first of March 2027 at midnight.
    const std::string text = pickerView.titleForRow(pickerView.selectedRowInComponent(0), 0) + "/" +
                             pickerView.titleForRow(pickerView.selectedRowInComponent(1), 1);
    const auto date = Formatter::parseDateString(text);
    // Text that does not parse is dropped and the delegate hears nothing.
    if (!date) return;
    if (auto d = delegate()) d->datePickerCellDidChangedToDate(*this, *date);
}

}  // namespace kestrin
