/*
 * Turns a text into a picker selection and each pick back into a text. The type given at
 * construction decides which of two pickers laid over each other is visible: a date or time wheel,
 * read and written through one formatter, or two repeating wheels whose rows come from the column
 * texts. Both pickers are made in viewDidLoad, so code that moves them needs the view loaded
 * first. Picks go to the weakly held delegate; currentValue is read for the preselection and is
 * not updated by a pick.
 */
#include "ui/edit/DatePickerController.h"
#include "ui/edit/DateWheelView.h"
#include "ui/edit/PickerWheelView.h"

#include <cstdlib>

#include "items/FieldInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSDateFormatter.h"
#include "ui/edit/DatePickerControllerDelegate.h"
#include "ui/edit/MonthYearColumns.h"

namespace kestrin {

namespace {

// The display form of a date or time value.
platform::NSDateFormatter displayFormatter(const std::string& pickerType) {
    // One of the two styles is always None, so the text holds a date or a time but not both.
    // Parsing and formatting share this setup, so a reported text has the form that preselectValue
    // reads.
    platform::NSDateFormatter formatter;
    const bool time = pickerType == FieldInteractionController::kTimeType;
    formatter.setDateStyle(time ? platform::NSDateFormatter::Style::None : platform::NSDateFormatter::Style::Short);
    formatter.setTimeStyle(time ? platform::NSDateFormatter::Style::Short : platform::NSDateFormatter::Style::None);
    return formatter;
}

// The whole text as a decimal number, or nullopt.
std::optional<long> number(const std::string& text) {
    // strtol turns an empty text into 0 with nothing left over, which would pass the check below
    // as a real number.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Text left after the digits refuses the whole, so "12a" is no number. An overflowing number
    // comes back as the limit of long and is left to the caller's range checks.
    if (*end != '\0') return std::nullopt;
    return value;
}

}  // namespace

DatePickerController::DatePickerController(std::string pickerType, std::string currentValue)
    : currentValue(std::move(currentValue)), pickerType_(std::move(pickerType)) {
    // The columns are built once, from today's date. For the other types they stay empty, and the
    // wheels then have no components.
    if (isMonthYear()) pickerViewArray_ = MonthYearColumns::columns(platform::Date::now());
}

bool DatePickerController::isMonthYear() const { return pickerType_ == FieldInteractionController::kMonthYearType; }

void DatePickerController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    datePicker_ = std::make_shared<DateWheelView>();
    datePicker_->datePickerMode = pickerType_ == FieldInteractionController::kTimeType
                                      ? platform::UIDatePickerMode::Time
                                      : platform::UIDatePickerMode::Date;
    // The picker is owned by this controller and keeps the closure, so a strong pointer in it
    // would keep both alive for good.
    std::weak_ptr<DatePickerController> weakSelf = sharedAs<DatePickerController>();
    datePicker_->addTarget(weakSelf, "dateChanged:", [weakSelf](platform::UIControl&) {
        if (auto self = weakSelf.lock()) self->dateChanged();
    }, platform::UIControlEventValueChanged);
    view()->addSubview(datePicker_);
    myPickerView_ = std::make_shared<PickerWheelView>();
    myPickerView_->setDataSource(sharedAs<platform::UIPickerViewDataSource>());
    myPickerView_->setDelegate(sharedAs<platform::UIPickerViewDelegate>());
    view()->addSubview(myPickerView_);
    viewDidLayoutSubviews();
    setLayoutDatePicker(!isMonthYear());
    // This comes last because a row can be selected only when the wheels have their data source.
    preselectValue();
}

void DatePickerController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    const auto bounds = view()->bounds();
    if (datePicker_) datePicker_->setFrame(bounds);
    if (myPickerView_) myPickerView_->setFrame(bounds);
}

platform::UIInterfaceOrientationMask DatePickerController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

void DatePickerController::setLayoutDatePicker(bool showsDatePicker) {
    if (datePicker_) datePicker_->setHidden(!showsDatePicker);
    if (myPickerView_) myPickerView_->setHidden(showsDatePicker);
}

void DatePickerController::preselectValue() {
    platform::assertMainQueue();
    // Asking for the view loads it, and so makes the pickers used below, when this is called
    // before the screen is shown.
    view();
    const platform::Date now = platform::Date::now();
    if (!isMonthYear()) {
        datePicker_->setDate(displayFormatter(pickerType_).dateFromString(currentValue).value_or(now), false);
        return;
    }
    const long currentYear = MonthYearColumns::calendarYear(now);
    long month = MonthYearColumns::calendarMonth(now);
    long year = currentYear;
    // A text without a slash keeps today's month and year.
    if (const size_t slash = currentValue.find('/'); slash != std::string::npos) {
        const std::string yearText = currentValue.substr(slash + 1);
        const auto givenMonth = number(currentValue.substr(0, slash));
        // The year ends at a second slash, if there is one: "05/2024/1" gives 2024.
        const auto givenYear = number(yearText.substr(0, yearText.find('/')));
        // Month and year are judged apart, so "13/2024" falls back to the current month and can
        // still take 2024.
        if (givenMonth && *givenMonth >= 1 && *givenMonth <= 12) month = *givenMonth;
        const long firstYear = currentYear - MonthYearColumns::kYearsBefore;
        if (givenYear && *givenYear >= firstYear && *givenYear < firstYear + MonthYearColumns::kYearCount)
            year = *givenYear;
    }
    // Month 3 goes to row 5990, and 5990 modulo 12 is 2, the index of the third month.
    myPickerView_->selectRow(month + kMonthRowOffset, 0, false);
    // The current year lands on row 99900 and next year on 99901.
    myPickerView_->selectRow(year + kYearRowOffset - currentYear, 1, false);
}

void DatePickerController::dateChanged() {
    // In month-year mode the date picker is not in use and reports nothing.
    const std::string value = isMonthYear() ? std::string() : displayFormatter(pickerType_).stringFromDate(datePicker_->date());
    if (auto d = delegate()) d->dateChangedTo(*this, value);
}

long DatePickerController::numberOfComponentsInPickerView(platform::UIPickerView&) {
    return static_cast<long>(pickerViewArray_.size());
}

long DatePickerController::pickerViewNumberOfRowsInComponent(platform::UIPickerView&, long component) {
    if (component < 0 || component >= static_cast<long>(pickerViewArray_.size())) return 0;
    // Twelve months give 12000 rows, so a selection near row 6000 can turn a long way in both
    // directions.
    return kWheelRepeats * static_cast<long>(pickerViewArray_[static_cast<size_t>(component)].size());
}

std::optional<std::string> DatePickerController::pickerViewTitleForRowForComponent(platform::UIPickerView&, long row,
                                                                                  long component) {
    if (component < 0 || component >= static_cast<long>(pickerViewArray_.size()) || row < 0) return std::nullopt;
    const auto& column = pickerViewArray_[static_cast<size_t>(component)];
    if (column.empty()) return std::nullopt;
    // The remainder folds each repeat onto the same texts. Negative rows are refused above because
    // the cast would make them huge.
    return column[static_cast<size_t>(row) % column.size()];
}

// Reads the selected row of each wheel, not just the one that moved, since the delegate expects
// the full text. The titles are joined in component order, month first, as in "03/2024".
void DatePickerController::pickerViewDidSelectRowInComponent(platform::UIPickerView& pickerView, long, long) {
    platform::assertMainQueue();
    std::string value;
    for (long component = 0; component < pickerView.numberOfComponents(); ++component) {
        if (component > 0) value += "/";
        value += pickerView.titleForRow(pickerView.selectedRowInComponent(component), component);
    }
    if (auto d = delegate()) d->dateChangedTo(*this, value);
}

double DatePickerController::pickerViewWidthForComponent(platform::UIPickerView&, long) { return kColumnWidth; }

double DatePickerController::pickerViewRowHeightForComponent(platform::UIPickerView&, long) { return kRowHeight; }

}  // namespace kestrin
