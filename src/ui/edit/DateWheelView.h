#pragma once

#include "platform/uikit/UIDatePicker.h"

namespace kestrin {

// A date picker drawn as a person sees it: the picked date (or time) on a
// shaded band across the middle, the neighbouring steps above and below in
// grey, in the local time zone. Main thread only.
class DateWheelView : public platform::UIDatePicker {
public:
    using platform::UIDatePicker::UIDatePicker;

    void drawRect(const platform::CGRect& rect) override;
};

}  // namespace kestrin
