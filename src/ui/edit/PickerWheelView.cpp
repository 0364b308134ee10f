/*
 * Paints the whole picker in one pass, over what the superclass draws. It first settles the column
 * widths and one row height, from the delegate where its answers are usable and from defaults
 * otherwise. It then fills the middle band and writes the titles column by column, working outward
 * from each selected row. No layout is kept between calls, so every draw reads the selection, row
 * counts and titles again.
 */
#include "ui/edit/PickerWheelView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIPickerViewDelegate.h"

namespace kestrin {

namespace {

constexpr double kDefaultRowHeight = 32;

}  // namespace

void PickerWheelView::drawRect(const platform::CGRect& rect) {
    platform::UIPickerView::drawRect(rect);
    auto context = platform::UIGraphicsGetCurrentContext();
    const long components = numberOfComponents();
    if (!context || components <= 0) return;
    const auto area = bounds();
    auto wheels = delegate();

    std::vector<double> widths;
    double total = 0;
    for (long c = 0; c < components; ++c) {
        widths.push_back(wheels ? wheels->pickerViewWidthForComponent(*this, c) : 0);
        total += widths.back();
    }
    // The delegate's widths are taken all or none: one width of zero, or a total wider than the
    // view, discards them. Widths 100 and 0 in a 320-point view become 160 each.
    const bool given = total > 0 && total <= area.size.width &&
                       std::all_of(widths.begin(), widths.end(), [](double w) { return w > 0; });
    if (!given) {
        widths.assign(static_cast<size_t>(components), area.size.width / static_cast<double>(components));
        total = area.size.width;
    }
    // Column 0's height serves every column, so the single band lines up with all the selected
    // rows.
    double rowHeight = wheels ? wheels->pickerViewRowHeightForComponent(*this, 0) : kDefaultRowHeight;
    if (rowHeight <= 0) rowHeight = kDefaultRowHeight;
    const double middle = std::floor((area.size.height - rowHeight) / 2);

    context->setFillColor(platform::UIColor(0.92, 0.92, 0.94));
    context->fillRect({{0, middle}, {area.size.width, rowHeight}});

    // Counts the whole rows that fit above the band. With a height of 216 and rows of 32, middle
    // is 92 and around is 2, so up to five rows are drawn per column.
    const long around = static_cast<long>(std::floor(middle / rowHeight));
    // Columns narrower in total than the view are centred as a block: 220 points in 320 start at
    // 50.
    double x = (area.size.width - total) / 2;
    for (long c = 0; c < components; ++c) {
        const double width = widths[static_cast<size_t>(c)];
        const long selected = selectedRowInComponent(c);
        const long rows = numberOfRowsInComponent(c);
        // A negative selection draws no titles, but x still moves on, so later columns keep their
        // places.
        for (long offset = -around; selected >= 0 && offset <= around; ++offset) {
            const long row = selected + offset;
            if (row < 0 || row >= rows) continue;
            const std::string title = titleForRow(row, c);
            const auto font = platform::UIFont::systemFontOfSize(offset == 0 ? 21 : 17);
            const auto size = platform::UIStringDrawing::sizeWithFont(title, font);
            const platform::UIColor color = offset == 0 ? platform::UIColor::blackColor()
                                                        : platform::UIColor::colorWithWhite(0.55, 1);
            const double y = middle + static_cast<double>(offset) * rowHeight + (rowHeight - size.height) / 2;
            platform::UIStringDrawing::drawAtPoint(title, {x + (width - size.width) / 2, y},
                                                   {{platform::NSFontAttributeName, font},
                                                    {platform::NSForegroundColorAttributeName, color}});
        }
        x += width;
    }
}

}  // namespace kestrin
