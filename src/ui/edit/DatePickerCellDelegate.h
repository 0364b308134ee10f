#pragma once

#include "platform/foundation/Date.h"

namespace kestrin {

class DatePickerCell;

// Told of every date the user picks in an inline date picker row.
class DatePickerCellDelegate {
public:
    virtual ~DatePickerCellDelegate() = default;
    virtual void datePickerCellDidChangedToDate(DatePickerCell& cell, const platform::Date& date) = 0;
};

}  // namespace kestrin
