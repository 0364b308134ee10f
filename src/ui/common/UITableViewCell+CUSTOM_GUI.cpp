/*
 * Changes how a cell looks and responds while it is disabled or its work is about to start. Both
 * functions deal with the accessory view: one disables it if it is a control, the other replaces
 * it with a spinner.
 */
#include "ui/common/UITableViewCell+CUSTOM_GUI.h"

#include "common/NSObject+block.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"

namespace CUSTOM_GUI {

void setDisable(const std::shared_ptr<platform::UITableViewCell>& cell, bool disable) {
    if (!cell) return;
    const double alpha = disable ? kDisabledCellAlpha : 1.0;
    // Labels not made yet are left unmade.
    if (cell->hasTextLabel()) cell->textLabel()->setAlpha(alpha);
    if (cell->hasDetailTextLabel()) cell->detailTextLabel()->setAlpha(alpha);
    cell->imageView()->setAlpha(alpha);
    cell->setUserInteractionEnabled(!disable);
    if (auto control = std::dynamic_pointer_cast<platform::UIControl>(cell->accessoryView()))
        control->setEnabled(!disable);
}

void animateThenExecuteBlock(const std::shared_ptr<platform::UITableViewCell>& cell, std::function<void()> work) {
    // Without a cell the work isn't run either.
    if (!cell) return;
    auto spinner = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::White);
    spinner->startAnimating();
    cell->setAccessoryView(spinner);
    // The function returns before the work runs, so whatever the work captures must live until
    // then. An empty function is not scheduled.
    if (work) (void)block::performBlockZM(std::move(work), 0);
}

}  // namespace CUSTOM_GUI
