#pragma once

#include "platform/uikit/UIPickerView.h"

namespace kestrin {

// A picker whose wheels are drawn as a person sees them: each column's
// selected row on a shaded band across the middle, the rows around it above
// and below in grey. Columns take the widths and the row height that the
// delegate gives (an equal share of the width when it gives none). Main
// thread only.
class PickerWheelView : public platform::UIPickerView {
public:
    using platform::UIPickerView::UIPickerView;

    void drawRect(const platform::CGRect& rect) override;
};

}  // namespace kestrin
