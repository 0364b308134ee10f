/*
 * Builds the row in a static factory that sets the localised title and the disclosure indicator; a
 * directly constructed cell would have neither.
 */
#include "ui/auth/ChangeDecoyPasswordCell.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"

namespace kestrin {

std::shared_ptr<ChangeDecoyPasswordCell> ChangeDecoyPasswordCell::cell() {
    auto cell = std::make_shared<ChangeDecoyPasswordCell>();
    cell->textLabel()->setText(platform::NSLocalizedString(kTitle));
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

}  // namespace kestrin
