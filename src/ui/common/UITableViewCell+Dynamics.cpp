/*
 * Measures wrapped text to find a cell's height, without building the cell.
 */
#include "ui/common/UITableViewCell+Dynamics.h"

#include <algorithm>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIView.h"

namespace Dynamics {

double titleCellHeightWithFontStyleAndText(const std::string& textStyle, const std::string& text,
                                           const std::shared_ptr<platform::UIView>& view) {
    // A view 320 wide leaves 290 for text; the clamp stops a missing or narrow view from giving a
    // negative width.
    const double width = std::max(0.0, (view ? view->frame().size.width : 0) - 30);
    // The app's fonts follow the platform's text styles.
    const platform::UIFont font = platform::UIFont::preferredFontForTextStyle(textStyle);
    const platform::NSAttributes attributes{{platform::NSFontAttributeName, font}};
    // The height of 100000 leaves room for many lines, and the line fragment option makes the
    // measurement span several lines.
    const auto bounds = platform::UIStringDrawing::boundingRectWithSize(text, {width, 100000},
                                                       platform::NSStringDrawingUsesLineFragmentOrigin, attributes);
    // Text 17 high gives 41 and is raised to 44; text 60 high gives 84.
    return std::max(44.0, bounds.size.height + 24);
}

}  // namespace Dynamics
