/*
 * Passes a row's values on to whichever outlets are connected, and scroll positions on to the
 * adjustable cell manager once one has been made or set.
 */
#include "ZMExtensions/ZMCellOutlets.h"

#include "ZMExtensions/ZMAdjustableCellManager.h"
#include "ZMExtensions/ZMRowObject.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"

namespace zm {

void ZMCellOutlets::didScrollToPosition(double position) {
    platform::assertMainQueue();
    if (manager_) manager_->didScrollToPosition(position);
}

void ZMCellOutlets::makeAdjustableCellManager(const std::shared_ptr<ZMAdjustableCellManagerProtocol>& cell) {
    if (!cell) return;  // only a cell held by a shared pointer can be a weak delegate
    // A repeated call replaces the earlier manager.
    manager_ = std::make_shared<ZMAdjustableCellManager>(cell);
}

void ZMCellOutlets::fillOutlets(const ZMRowObject& row) {
    if (titleLabel_) titleLabel_->setText(row.title);
    if (subTitleLabel_) subTitleLabel_->setText(row.subtitle);
    if (imageView_) imageView_->setImage(row.image);
    // Needs both a value and a connected bar; the value is set without animation.
    if (row.progressPct && progress_) progress_->setProgress(*row.progressPct, false);
}

}  // namespace zm
