/*
 * Builds a wrapping footer label and estimates the height it needs from the text alone, without
 * measuring fonts, so the height can be asked for before a view exists.
 */
#include "ui/common/MultilineFooter.h"

#include <algorithm>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"

namespace kestrin {

namespace {

constexpr double kLineHeight = 20;
constexpr double kPadding = 12;
// Lines wrap at about this many characters on a phone.
constexpr size_t kCharactersPerLine = 44;

size_t lineCount(const std::string& text) {
    size_t lines = 0;
    size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        const size_t length = (end == std::string::npos ? text.size() : end) - start;
        // Rounds up: a length of 44 takes one line and 45 takes two. The minimum of 1 keeps an
        // empty line, or an empty text, one line high.
        lines += std::max<size_t>(1, (length + kCharactersPerLine - 1) / kCharactersPerLine);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::shared_ptr<platform::UIView> MultilineFooter::view(const std::string& text) {
    auto footer = std::make_shared<platform::UITableViewHeaderFooterView>();
    auto label = footer->textLabel();
    label->setNumberOfLines(0);
    label->setText(text);
    return footer;
}

double MultilineFooter::height(const std::string& text) {
    return static_cast<double>(lineCount(text)) * kLineHeight + 2 * kPadding;
}

}  // namespace kestrin
