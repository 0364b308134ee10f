/*
 * Masks a label by UTF-16 length, so a character outside the basic plane, such as an emoji,
 * becomes two dots.
 */
#include "ui/common/UILabel+Utils.h"

#include "platform/foundation/UnicodeText.h"
#include "platform/uikit/UILabel.h"

namespace Utils {

void secureContent(const std::shared_ptr<platform::UILabel>& label) {
    if (!label || !label->text() || label->text()->empty()) return;
    std::string dots;
    for (size_t i = 0, n = platform::utf16Length(*label->text()); i < n; ++i) dots += "\u2022";
    label->setText(dots);
}

}  // namespace Utils
