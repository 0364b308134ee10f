/*
 * Draws a date picker as a flat picture of a wheel, with the picked value on a shaded band and its
 * neighbours one step apart above and below. Each pass works from the control's current bounds,
 * date, mode, minute interval and limits, and keeps nothing for the next one.
 */
#include "ui/edit/DateWheelView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSDateFormatter.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIGraphics.h"

namespace kestrin {

namespace {

constexpr double kWheelRowHeight = 40;
constexpr double kDay = 24 * 3600;

}  // namespace

void DateWheelView::drawRect(const platform::CGRect& rect) {
    platform::UIDatePicker::drawRect(rect);
    auto context = platform::UIGraphicsGetCurrentContext();
    if (!context) return;
    const auto area = bounds();
    // The top edge of the band: a height of 216 gives (216 - 40) / 2 = 88.
    const double middle = std::floor((area.size.height - kWheelRowHeight) / 2);
    context->setFillColor(platform::UIColor(0.92, 0.92, 0.94));
    context->fillRect({{0, middle}, {area.size.width, kWheelRowHeight}});

    platform::NSDateFormatter formatter;
    double step = kDay;
    switch (datePickerMode) {
        case platform::UIDatePickerMode::Date:
            formatter.setDateFormat("EEE MMM d yyyy");
            break;
        case platform::UIDatePickerMode::Time:
        case platform::UIDatePickerMode::CountDownTimer:
            formatter.setDateFormat("h:mm a");
            // An interval below 1 counts as one minute; a step of 0 would repeat the same time on
            // each row.
            step = 60.0 * static_cast<double>(std::max(1L, minuteInterval));
            break;
        case platform::UIDatePickerMode::DateAndTime:
            formatter.setDateFormat("EEE MMM d   h:mm a");
            step = 60.0 * static_cast<double>(std::max(1L, minuteInterval));
            break;
    }
    // Whole rows that fit above the band: 88 / 40 gives 2, so offsets run from -2 to 2. A view
    // lower than one row gives -1, and the loop draws no text.
    const long around = static_cast<long>(std::floor(middle / kWheelRowHeight));
    for (long offset = -around; offset <= around; ++offset) {
        const platform::Date shown = date().dateByAddingTimeInterval(static_cast<double>(offset) * step);
        // A step outside the limits leaves its row blank, and the other rows keep their places.
        if ((minimumDate && shown < *minimumDate) || (maximumDate && shown > *maximumDate)) continue;
        const std::string title = formatter.stringFromDate(shown);
        const auto font = platform::UIFont::systemFontOfSize(offset == 0 ? 21 : 17);
        const auto size = platform::UIStringDrawing::sizeWithFont(title, font);
        const platform::UIColor color = offset == 0 ? platform::UIColor::blackColor()
                                                    : platform::UIColor::colorWithWhite(0.55, 1);
        // Centres the text in its row: with the band at 88, offset 1 starts at 128, and a text 20
        // high is drawn at 138.
        const double y = middle + static_cast<double>(offset) * kWheelRowHeight + (kWheelRowHeight - size.height) / 2;
        platform::UIStringDrawing::drawAtPoint(title, {(area.size.width - size.width) / 2, y},
                                               {{platform::NSFontAttributeName, font},
                                                {platform::NSForegroundColorAttributeName, color}});
    }
}

}  // namespace kestrin
