/*
 * Builds a view of fixed height around one inset, word-wrapped label, for section texts too long
 * for a single line.
 */
#include "ui/settings/SettingsSectionHeader.h"

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIView.h"
#include "settings/UIFont+kestrin.h"

namespace kestrin {

namespace {
constexpr double kInset = 15;
constexpr double kVerticalMargin = 8;
}  // namespace

std::shared_ptr<platform::UIView> SettingsSectionHeader::viewWithText(platform::UITableView& tableView,
                                                                      const std::string& text) {
    const double width = tableView.bounds().size.width;
    auto header = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kHeight));
    // The label keeps 15 points free on each side and 8 above and below, so a table 320 wide gives
    // it 290 by 60. The text is not measured: a longer one does not make the view taller.
    auto label = std::make_shared<platform::UILabel>(
        platform::CGRectMake(kInset, kVerticalMargin, width - 2 * kInset, kHeight - 2 * kVerticalMargin));
    label->setText(text);
    label->setFont(customFootnote());
    label->setTextColor(platform::UIColor::darkGrayColor());
    // Zero lifts the limit on the number of lines.
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    // The table can still be resized after the header is made (a split view's
    // column): the text keeps the table's width.
    label->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    header->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    header->addSubview(label);
    return header;
}

}  // namespace kestrin
